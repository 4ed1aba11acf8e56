#pragma once

#include "dsp/tuner/Tuner.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

namespace Corvane
{
/** The input path's tuner: follows the pitch of the first input channel and
    passes the audio through, or silences it while "Mute" is on. The tuner
    views read the needle, the note and the reference pitch from the message
    thread. */
class GuitarTuner : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        muteParameter,
        sensitivityParameter,
        numParameters
    };

    /** What the views show. A frequency of 0 means no pitch: silence, noise,
        or nothing analysed yet. */
    struct TuningInfo
    {
        double position = 0.0;
        double frequency = 0.0;
        int32 noteIndex = 0;
        int32 pitchClass = 0;

        bool hasPitch() const noexcept { return frequency > 0.0; }
    };

    GuitarTuner(const String& name, float sampleRate);

    /** The needle, smoothed by one step per call (one call per view refresh). */
    double getTuningPosition();
    void getTuningInfo(TuningInfo& info) const;
    double getReferenceFrequency() const;
    /** A4 in Hz; values that are not positive and finite are ignored. */
    void setReferenceFrequency(double a4);

    const Tuner<double>& getTuner() const noexcept { return core; }
    double getNeedleCoefficient() const noexcept { return needleCoefficient; }

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveStereo;
    using ProgrammableSpecializedAudioProcessor<double>::processMutedMono;
    using ProgrammableSpecializedAudioProcessor<double>::processMutedStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override;
    void processMutedMono(const double* input, double* output, int frames) override;
    void processMutedStereo(const double* input0, const double* input1, double* output0, double* output1,
                            int frames) override;

private:
    void setNeedleFrequency(double hz);
    void updateProcessingMode();

    Tuner<double> core;
    double needleCoefficient = 0.0;
    double needleComplement = 1.0;
    double needleState = 0.0;
    float needleRate;
    double referenceScale = 0.5;
};
} // namespace Corvane
