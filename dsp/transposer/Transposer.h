#pragma once

#include "dsp/delay/DelayLine.h"
#include "dsp/transposer/PhaseLockedVocoder.h"
#include "dsp/transposer/RollersPitchShifter.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

namespace Corvane
{
/** Shifts the pitch of one channel by up to an octave either way, in
    semitone steps or continuously, with one of four engines chosen by the
    "Algorithm" metadata: three phase-locked vocoders of growing frame length
    or the frame-free filter-bank shifter.

    The reported latency is the delay of the chosen engine, and the pass-
    through (no shift, or Status off) is delayed by the same amount, so what
    the host compensates stays true whatever the knobs do. Parameter and
    metadata changes must be serialised with processing by the owner (the
    synchronised stereo wrapper does). */
class Transposer : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        shiftParameter,
        semitoneModeParameter,
        numParameters
    };

    enum Routine
    {
        copyRoutine,
        lowVocoderRoutine,
        mediumVocoderRoutine,
        highVocoderRoutine,
        filterBankRoutine
    };

    static constexpr int32 numAlgorithms = 4;
    static constexpr int32 numBands = 196;
    static constexpr int32 sectionsPerBand = 4;
    static constexpr float minimumBandwidth = 37.0f;

    Transposer(const String& name, float sampleRate);

    void parameterChanged(int index, float value) override;
    Result validateMetadata(const String& key, const Variant& value) override;
    void metadataChanged(const String& key, const Variant& value) override;
    void sampleRateChanged(float fs) override;
    void blockSizeChanged(int32 n) override;
    void onReset() override;
    float getProcessingLatency() const override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;

    Routine getRoutine() const noexcept { return routine; }
    /** The engine that runs whenever a shift is engaged. */
    Routine getEngine() const noexcept { return engine; }
    float getRatio() const noexcept { return ratio; }
    const PhaseLockedVocoder<double>& getVocoder(int32 index) const noexcept { return *vocoders[index]; }
    const RollersPitchShifter& getFilterBankShifter() const noexcept { return filterBank; }

    /** The "Algorithm" texts the transposer understands, by index: the short,
        medium and long vocoders, then the filter-bank shifter (the default).
        An index outside 0..numAlgorithms - 1 gives the empty text. */
    static const String& getAlgorithmName(int32 index);

    /** Semitones for the normalised Shift and Semitone Mode values. */
    static float semitonesFor(float shift, float semitoneMode) noexcept;

private:
    void selectProcessRoutine();
    void updatePitchRatio();
    void updateCopyDelay();
    int32 latencyOf(Routine r) const noexcept;
    void runFilterBank(const double* input, double* output, int frames) noexcept;

    PhaseLockedVocoder<double> lowVocoder;
    PhaseLockedVocoder<double> mediumVocoder;
    PhaseLockedVocoder<double> highVocoder;
    PhaseLockedVocoder<double>* vocoders[3];
    RollersPitchShifter filterBank;
    TemporaryBufferHolder<float, 2, StandardAllocator> scratch;
    DelayLine<double> copyDelay;
    Routine routine = copyRoutine;
    Routine engine = filterBankRoutine;
    // Whether the current "Algorithm" text names one of the engines; an unknown
    // name leaves the running routine as it is.
    bool algorithmKnown = true;
    float ratio = 1.0f;
};
} // namespace Corvane
