#include "effects/pedals/scream/RU7.h"

#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "framework/processors/ProcessingMode.h"

#include <memory>

namespace Corvane
{
namespace
{
const ShockleyAntiparallelDiodesCurrentModel ru7ClipperDiodeModel({2.2282239999999998e-8, 17.691988579516337, 1.92e-7});
constexpr double couplingCutoff = 15.915494309189533;
constexpr double bias = 4.5;
} // namespace

RU7::RU7(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters),
      inputBuffer(sampleRate),
      clipper(ru7ClipperDiodeModel, 51000.0, 4700.0, 4.7e-8, 5.1e-11, sampleRate),
      toneLevelStage(std::make_unique<RU7ToneLevelCircuit>(sampleRate), 0.001f, 0.01f),
      outputBuffer(sampleRate),
      couplingHighPass(couplingCutoff, sampleRate)
{
    couplingHighPass.setState(bias, 0.0, true);
    const ParameterRange unit(0.0f, 1.0f);
    declareParameter(statusParameter, "Status", 1.0f, unit);
    declareParameter(driveParameter, "Drive", 0.0f, unit);
    declareParameter(toneParameter, "Tone", 0.5f, unit);
    declareParameter(levelParameter, "Level", 0.5f, unit);
    declareParameter(hotParameter, "Hot", 0.0f, unit);
    applyAll();
    applyClipperSettings();
}

void RU7::sampleRateChanged(float fs)
{
    inputBuffer.setSampleRate(fs);
    clipper.setSampleRate(fs);
    toneLevelStage.setSampleRate(fs);
    outputBuffer.setSampleRate(fs);
    couplingHighPass.setSampleRate(fs);
}

void RU7::onReset()
{
    inputBuffer.reset();
    clipper.reset();
    toneLevelStage.reset();
    outputBuffer.reset();
    couplingHighPass.setState(bias, 0.0, true);
}

void RU7::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case driveParameter:
        {
            const float u = value <= 0.5f ? (value + value) * 0.1f : (value - 0.5f) * 1.8f + 0.1f;
            feedbackResistance = 51000.0 + static_cast<double>(u) * 500000.0;
            break;
        }
        case toneParameter:
            toneLevelStage.setTarget(RU7ToneLevelCircuit::toneParameter, value);
            break;
        case levelParameter:
            toneLevelStage.setTarget(RU7ToneLevelCircuit::levelParameter, value);
            break;
        case hotParameter:
        {
            const bool on = value >= 0.5f;
            groundCapacitance = on ? 4.7e-7 : 4.7e-8;
            groundResistance = on ? 1000.0 : 4700.0;
            toneLevelStage.setTarget(RU7ToneLevelCircuit::hotParameter, value);
            break;
        }
        default:
            break;
    }
}

void RU7::applyClipperSettings() noexcept
{
    const double r1 = feedbackResistance;
    const double r2 = groundResistance;
    const double c1 = groundCapacitance;
    if (r1 != appliedFeedbackResistance)
        clipper.setFeedbackResistance(appliedFeedbackResistance = r1);
    if (c1 != appliedGroundCapacitance)
        clipper.setGroundCapacitance(appliedGroundCapacitance = c1);
    if (r2 != appliedGroundResistance)
        clipper.setGroundResistance(appliedGroundResistance = r2);
}

void RU7::processActiveMono(const double* input, double* output, int frames)
{
    applyClipperSettings();
    for (int i = 0; i < frames; ++i)
    {
        const double s1 = inputBuffer.process(input[i]);
        const double s2 = couplingHighPass.processSample(s1);
        const double s3 = clipper.processSample(s2);
        const double s4 = toneLevelStage.processSample(s3) + bias;
        output[i] = outputBuffer.process(s4);
    }
}
} // namespace Corvane
