#pragma once

#include "dsp/gate/Gate.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

namespace Corvane
{
/** The input path's noise gate: a mono gate processor with "Status",
    "Threshold", "Attack" and "Decay" parameters. Parameters are declared but
    not applied at construction, so the core keeps its own initial times and
    threshold until the application sets them. */
class NoiseGate : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        thresholdParameter,
        attackParameter,
        decayParameter,
        numParameters
    };

    NoiseGate(const String& name, float sampleRate);

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;

    const Gate<double>& getGate() const noexcept { return gate; }

private:
    Gate<double> gate;
};
} // namespace Corvane
