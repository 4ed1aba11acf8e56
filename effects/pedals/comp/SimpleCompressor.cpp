/*
 * Runs a mono signal through the compressor with the signal as its own key, then scales it by a
 * linear makeup gain. parameterChanged converts control values into what the audio loop needs, a
 * slope from the ratio and a factor from the dB gain, so processActiveMono does no conversion
 * itself. Reset clears the envelope but leaves the settings.
 */
#include "effects/pedals/comp/SimpleCompressor.h"

#include "framework/processors/ProcessingMode.h"

#include <cmath>

namespace Corvane
{
SimpleCompressor::SimpleCompressor(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    compressor.setSampleRate(sampleRate);
    compressor.setThreshold(0.0);
    compressor.setAttackAndReleaseTimes(10.0, 100.0);
    compressor.setSlope(0.25);
    compressor.reset();

    // The third argument is a position from 0 to 1, not a real value: the 0.5 for Ratio lies
    // outside its range of 1 to 4. The real value comes from getParameterRealValue.
    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(thresholdParameter, "Threshold", 1.0f, ParameterRange(-24.0f, 6.0f));
    declareParameter(ratioParameter, "Ratio", 0.5f, ParameterRange(1.0f, 4.0f));
    declareParameter(attackParameter, "Attack", 1.0f, ParameterRange(1.0f, 20.0f));
    declareParameter(releaseParameter, "Release", 1.0f, ParameterRange(50.0f, 500.0f));
    declareParameter(makeupGainParameter, "Makeup Gain", 0.5f, ParameterRange(-18.0f, 18.0f));
    applyAll();
}

void SimpleCompressor::sampleRateChanged(float fs)
{
    compressor.setSampleRate(fs);
}

void SimpleCompressor::onReset()
{
    compressor.reset();
}

void SimpleCompressor::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case thresholdParameter:
            compressor.setThreshold(getParameterRealValue(index));
            break;
        case ratioParameter:
            // The slope is output dB per input dB above the threshold, so ratios 1 to 4 give 1
            // down to 0.25 and the divisor stays clear of 0.
            compressor.setSlope(1.0f / getParameterRealValue(index));
            break;
        case attackParameter:
            compressor.setAttackTime(getParameterRealValue(index));
            break;
        case releaseParameter:
            compressor.setReleaseTime(getParameterRealValue(index));
            break;
        // Stored as a factor: 6 dB gives 10^0.3, about 1.995.
        case makeupGainParameter:
            // The exponent is formed in double and rounded once; a float product rounds twice.
            makeupGain = static_cast<double>(
                std::pow(10.0f, static_cast<float>(static_cast<double>(getParameterRealValue(index)) * 0.05)));
            break;
        default:
            break;
    }
}

void SimpleCompressor::processActiveMono(const double* input, double* output, int frames)
{
    // Read once per block, so a makeup change takes effect at a block boundary.
    const double makeup = makeupGain;
    for (int i = 0; i < frames; ++i)
    {
        const double y = compressor.processSampleSideChain(input[i], input[i]) * makeup;
        // A non-finite input sample is dropped rather than passed to the amplifier.
        output[i] = std::isfinite(y) ? y : 0.0;
    }
}
} // namespace Corvane
