/*
 * Joins two stages that each keep their own state: the circuit, which takes Distortion and Filter,
 * and the output stage, which takes Volume. Both must be given the same sample rate and be reset
 * together.
 */
#pragma once

#include "effects/pedals/common/FilterParameterChangeSmoother.h"
#include "effects/pedals/rattus/RattusDistortionCircuit.h"
#include "effects/pedals/rattus/RattusDistortionOutputFilter.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

namespace Corvane
{
/** The "Rattus" distortion pedal: the solved circuit, then the output high-pass
    whose "Volume" glides. Samples are volts. */
class RattusDistortion : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    // Used as indices for declaring and dispatching parameters; numParameters is the count passed
    // to the base class, so new entries go before it.
    enum Parameters
    {
        statusParameter,
        distortionParameter,
        filterParameter,
        volumeParameter,
        numParameters
    };

    using OutputStage = FilterParameterChangeSmoother<double, RattusDistortionOutputFilter>;

    RattusDistortion(const String& name, float sampleRate);

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;

    const RattusDistortionCircuit& getCircuit() const noexcept { return circuit; }
    // Returned without const, so a caller can change the stage's targets and state, unlike the
    // circuit above.
    OutputStage& getOutputStage() noexcept { return outputStage; }

private:
    RattusDistortionCircuit circuit;
    OutputStage outputStage;
};
} // namespace Corvane
