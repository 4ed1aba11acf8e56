/*
 * Wires the declared parameters to a Gate core and runs mono audio through it sample by sample.
 * Threshold and time changes go straight into the core, and resets and rate changes are forwarded
 * to it. The gain lives in the core, so it carries over from one block to the next.
 */
#include "dsp/gate/NoiseGate.h"

#include "framework/processors/ProcessingMode.h"

namespace Corvane
{
NoiseGate::NoiseGate(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(thresholdParameter, "Threshold", 0.4f, ParameterRange(-90.0f, 0.0f));
    declareParameter(attackParameter, "Attack", 0.1f, ParameterRange(0.01f, 50.0f));
    declareParameter(decayParameter, "Decay", 0.25f, ParameterRange(1.0f, 200.0f));
}

void NoiseGate::sampleRateChanged(float fs)
{
    gate.setSampleRate(fs);
}

void NoiseGate::onReset()
{
    gate.reset();
}

void NoiseGate::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case thresholdParameter:
            // The real value is read back by index; the value argument is used for Status alone.
            gate.setThreshold(getParameterRealValue(index));
            break;
        case attackParameter:
            gate.setAttackTime(getParameterRealValue(index));
            break;
        case decayParameter:
            gate.setReleaseTime(getParameterRealValue(index));
            break;
        default:
            break;
    }
}

void NoiseGate::processActiveMono(const double* input, double* output, int frames)
{
    // The same sample serves as key and signal, so the gate opens without look-ahead.
    for (int i = 0; i < frames; ++i)
        output[i] = gate.processSample(input[i]);
}
} // namespace Corvane
