/*
 * Control changes come in by parameter index and end up in the compressor's settings or in
 * makeupGain, which the audio loop then reads.
 */
#pragma once

#include "effects/pedals/comp/Compressor.h"
#include "effects/pedals/common/RelaxedValue.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

namespace Corvane
{
/** The "Comp" pedal: the compressor keyed by its own input, then a makeup gain. */
class SimpleCompressor : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    // These values are the indices used both to declare the parameters and to dispatch their
    // changes. numParameters must stay last, since it is the count handed to the base class.
    enum Parameters
    {
        statusParameter,
        thresholdParameter,
        ratioParameter,
        attackParameter,
        releaseParameter,
        makeupGainParameter,
        numParameters
    };

    SimpleCompressor(const String& name, float sampleRate);

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;

    const Compressor<double>& getCompressor() const noexcept { return compressor; }
    double getMakeupGain() const noexcept { return makeupGain; }

private:
    Compressor<double> compressor;
    // A linear factor, not dB; 1.0 leaves the level unchanged.
    RelaxedValue<double> makeupGain { 1.0 };
};
} // namespace Corvane
