/*
 * Passes each sample through the input filter and the gain, clipping and tone stages in that
 * order, then scales it by the level compensation. Knob changes reach the circuit through
 * parameterChanged, which turns a value into conductances, diode choices or a gain stored in the
 * stages and leaves the signal state alone. Blocks go to ZuzaOverdriveWavefront with this as the
 * only channel, while processActiveSample runs the chain one sample at a time.
 */
#include "effects/pedals/zuza/ZuzaOverdrive.h"

#include "effects/pedals/zuza/ZuzaOverdriveDiodes.h"
#include "effects/pedals/zuza/ZuzaOverdriveWavefront.h"
#include "framework/processors/ProcessingMode.h"

#include <cmath>

namespace Corvane
{
ZuzaOverdrive::ZuzaOverdrive(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters),
      inputFilter(5000.0, sampleRate),
      gainStage(sampleRate),
      clippingStage(sampleRate),
      toneStage(sampleRate)
{
    const ParameterRange unit(0.0f, 1.0f);
    declareParameter(statusParameter, "Status", 1.0f, unit);
    declareParameter(gainParameter, "Gain", 0.5f, unit);
    declareParameter(toneParameter, "Tone", 0.5f, unit);
    declareParameter(presenceParameter, "Presence", 0.0f, unit);
    declareParameter(volumeParameter, "Volume", 0.5f, unit);
    declareParameter(switch1Parameter, "Switch 1", 0.0f, unit);
    declareParameter(switch2Parameter, "Switch 2", 0.0f, unit);
    declareParameter(hiGainModeParameter, "HiGain Mode", 0.0f, unit);
    applyAll();
}

void ZuzaOverdrive::sampleRateChanged(float fs)
{
    inputFilter.setSampleRate(fs);
    gainStage.sampleRate = fs;
    // A plain store is enough for the clipping stage: it works out its capacitor conductances from
    // the rate on each sample and whenever circuit() is built.
    clippingStage.sampleRate = fs;
    toneStage.sampleRate = fs;
}

void ZuzaOverdrive::onReset()
{
    inputFilter.reset();
    gainStage.reset();
    clippingStage.reset();
    toneStage.reset();
}

void ZuzaOverdrive::updateGain()
{
    // More gain raises the feedback resistance and lowers the clipping stage's input resistance.
    // At g = 0.5 they are 51 kOhm, or 150 kOhm in HiGain mode, and 60 kOhm. The fixed parts keep
    // both divisors above zero at the ends of the knob.
    const double g = getParameterValue(gainParameter);
    const double base = getParameterValue(hiGainModeParameter) >= 0.5f ? 100000.0 : 1000.0;
    gainStage.feedbackConductance = 1.0 / (100.0 * 1000.0 * g + base);
    clippingStage.inputConductance = 1.0 / ((1.0 - g) * 100.0 * 1000.0 + 10000.0);
}

void ZuzaOverdrive::updateLevelCompensation()
{
    const bool s1 = getParameterValue(switch1Parameter) >= 0.5f;
    const bool s2 = getParameterValue(switch2Parameter) >= 0.5f;
    // The starting value is the case of both switches off. As factors, -1.4 dB is about 0.851, 1.8
    // dB about 1.230 and -1.3 dB about 0.861.
    float dB = -1.4f;
    if (s1 && !s2)
        dB = 1.8f;
    else if (s1 && s2)
        dB = 0.0f;
    else if (!s1 && s2)
        dB = -1.3f;
    levelCompensation = static_cast<double>(std::pow(10.0f, dB / 20.0f));
}

void ZuzaOverdrive::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case gainParameter:
        case hiGainModeParameter:
            updateGain();
            break;
        case toneParameter:
        {
            // The two halves of a 25 kOhm pot: a value of 0.25 gives 18751 and 6251 Ohm. The added
            // 1 Ohm keeps the conductances finite when a half reaches zero.
            const float upper = 25.0f * (1.0f - value);
            const float lower = 25.0f * value;
            toneStage.toneUpperConductance = 1.0 / (1000.0 * upper + 1.0);
            toneStage.toneLowerConductance = 1.0 / (1000.0 * lower + 1.0);
            break;
        }
        case presenceParameter:
        {
            const double p = value;
            // Two straight lines that meet at 0.1 in the middle of the knob and end at 1, so the
            // first half covers only a tenth of the resistance; p = 0.5 gives 5001 Ohm.
            const double taper = p <= 0.5 ? 2.0 * p * 0.1 : (p - 0.5) * 1.8 + 0.1;
            toneStage.presenceConductance = 1.0 / (taper * 50.0 * 1000.0 + 1.0);
            break;
        }
        case volumeParameter:
        {
            // The same kind of taper, here with 0.2 at the middle. There up is 80001 and low 20001
            // Ohm; with 333330 Ohm across it low becomes about 18869, for an output gain of about
            // 0.19.
            const float taper = value <= 0.5f ? 2.0f * value * 0.2f : (value - 0.5f) * 1.6f + 0.2f;
            const double t = taper;
            const double up = (1.0 - t) * 100.0 * 1000.0 + 1.0;
            const double low = t * 100.0 * 1000.0 + 1.0;
            const double parallel = low * 333330.0 / (low + 333330.0);
            toneStage.outputGain = parallel / (up + parallel);
            break;
        }
        case switch1Parameter:
            // Each branch sets both elements, so that one of them is a real model and the other a
            // null one; the clipping stage's solver relies on the null models to leave an element
            // out.
            if (value >= 0.5f)
            {
                clippingStage.diodePair = &ZuzaOverdriveDiodes::feedbackPair();
                clippingStage.clampDiode = &ZuzaOverdriveDiodes::nullDiode();
            }
            else
            {
                clippingStage.diodePair = &ZuzaOverdriveDiodes::nullPair();
                clippingStage.clampDiode = &ZuzaOverdriveDiodes::clamp();
            }
            updateLevelCompensation();
            break;
        case switch2Parameter:
            toneStage.diodePair = value >= 0.5f ? &ZuzaOverdriveDiodes::shuntPair() : &ZuzaOverdriveDiodes::nullPair();
            updateLevelCompensation();
            break;
        default:
            break;
    }
}

bool ZuzaOverdrive::runsActive() const noexcept
{
    return getInstalledFamily() == activeRoutines;
}

double ZuzaOverdrive::processActiveSample(double x) noexcept
{
    double y = inputFilter.processSample(x);
    if (!std::isfinite(y))
    {
        // A non-finite input would otherwise stay in the filter and mute the channel.
        inputFilter.reset();
        y = 0.0;
    }
    y = gainStage.process(y);
    y = clippingStage.process(y);
    y = toneStage.process(y);
    return y * levelCompensation;
}

void ZuzaOverdrive::processActiveMono(const double* input, double* output, int frames)
{
    // The wavefront takes an array of channels, so a single channel is passed as an array of one.
    ZuzaOverdrive* const self[] = {this};
    ZuzaOverdriveWavefront::run(self, 1, input, output, frames);
}
} // namespace Corvane
