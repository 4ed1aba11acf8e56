#pragma once

#include "dsp/filters/MatchedBiquad.h"
#include "effects/modulation/PitchModulator.h"
#include "effects/modulation/SmoothedLFO.h"
#include "effects/pedals/common/RelaxedValue.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>

namespace Corvane
{
/** The "Chorus" rack effect: 2, 4 or 8 swept 30 ms voices, each with its own
    tremolo, spread between the sides, shaped by a high-pass and a low-pass and
    mixed with the dry signal. The sweep runs free or locked to the tempo.

    The parameter handler only records what it was asked; the audio thread
    applies it at the start of the next block, so the voices' LFOs, phases and
    filter coefficients are only ever touched by the thread that runs them. */
class MultiChorus : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        voicesParameter,
        waveformParameter,
        depthParameter,
        rateParameter,
        tempoParameter,
        diffusionParameter,
        spreadParameter,
        tremoloParameter,
        hpfFrequencyParameter,
        lpfFrequencyParameter,
        bpmSyncParameter,
        dryParameter,
        wetParameter,
        numParameters
    };

    static constexpr int maxVoices = 8;
    static constexpr float voiceDelayMs = 30.0f;

    MultiChorus(const String& name, float sampleRate);

    void parameterChanged(int index, float value) override;
    void sampleRateChanged(float rate) override;
    void onReset() override;
    void onTempoChanged(float bpm) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveMonoToStereo(const double* input, double* left, double* right, int frames) override;
    void processActiveStereo(const double* inputLeft, const double* inputRight, double* left, double* right,
                             int frames) override;

    /** The sweep rate in Hz of a tempo control value at the current tempo;
        fractional, so slow divisions keep moving. */
    double computeSyncedRate(float normalisedTempo) const noexcept;

    int getVoiceCount() const noexcept { return voiceCount; }
    double getVoiceGain() const noexcept { return voiceGain; }
    const PitchModulator<double>& getVoice(int k) const noexcept { return voices[k]; }
    const SmoothedLFO& getTremolo(int k) const noexcept { return tremolos[k]; }
    const MatchedBiquad& getHighPass(int channel) const noexcept { return highPassFilters[channel]; }
    const MatchedBiquad& getLowPass(int channel) const noexcept { return lowPassFilters[channel]; }

private:
    static constexpr int chunk = 128;

    void applyPendingChanges() noexcept;
    void setRate(double hz) noexcept;
    void spreadVoicePhases() noexcept;
    void designFilters() noexcept;
    void advanceIdleVoices(int frames) noexcept;
    void nextTremoloValues(int first, int last, double (*values)[chunk], int frames) noexcept;
    void renderVoice(int k, const double* x, const double* tremolo, double gain, double* y, int frames) noexcept;
    void addVoices(int first, int last, const double* x, double* left, double* right, double gain, double a,
                   int frames) noexcept;

    void holdTremolo(int k, int frames) noexcept;

    PitchModulator<double> voices[maxVoices];
    SmoothedLFO tremolos[maxVoices];
    MatchedBiquad highPassFilters[2];
    MatchedBiquad lowPassFilters[2];

    // Owned by the audio thread (and by rate changes and resets, which the host
    // never runs alongside processing).
    int voiceCount = 2;
    int appliedVoiceCount = 0;
    double voiceGain = 1.0;
    double appliedRate = -1.0;
    double appliedDepth = -1.0;
    double appliedTremolo = -1.0;
    float appliedHighPass = -1.0f;
    float appliedLowPass = -1.0f;
    unsigned appliedWaveformRequest = 0;

    // Written by the parameter handler, read whole by the audio thread.
    RelaxedValue<int> requestedVoiceCount { 2 };
    RelaxedValue<int> requestedWaveform { Oscillator<double>::Sine };
    std::atomic<unsigned> waveformRequests { 0 };
    RelaxedValue<double> requestedRate { 1.0 };
    RelaxedValue<double> requestedDepth { 0.0 };
    RelaxedValue<double> requestedTremolo { 0.0 };
    RelaxedValue<float> requestedHighPass { 5.0f };
    RelaxedValue<float> requestedLowPass { 24000.0f };
    RelaxedValue<double> spread { 0.0 };
    RelaxedValue<double> diffusion { 0.0 };
    RelaxedValue<double> dryGain { 1.0 };
    RelaxedValue<double> wetGain { 0.5 };
    RelaxedValue<bool> bpmSync { false };
};
} // namespace Corvane
