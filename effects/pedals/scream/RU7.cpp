#include "effects/pedals/scream/RU7.h"

#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "framework/processors/ProcessingMode.h"

#include <algorithm>
#include <cassert>
#include <memory>

namespace Corvane
{
namespace
{
const ShockleyAntiparallelDiodesCurrentModel ru7ClipperDiodeModel({2.2282239999999998e-8, 17.691988579516337, 1.92e-7});
constexpr double couplingCutoff = 15.915494309189533;
constexpr double bias = 4.5;

/** A wavefront over the pedal's three Newton solves: loop step t solves the
    input buffer for sample t, the clipper for sample t - 1 and the output buffer
    for sample t - 2. The three solves do not depend on each other, so their
    iterations run side by side in the processor instead of one after another;
    each stage still takes its samples in order and computes what it would one
    sample at a time. The wave fills and drains inside the block: no latency. */
struct Wavefront
{
    RU7InputBuffer& inputBuffer;
    OnePoleHighPassFilter& couplingHighPass;
    OpAmpDiodeClipper& clipper;
    RU7::ToneLevelStage& toneLevelStage;
    RU7OutputBuffer& outputBuffer;
    // Each stage's result waiting for the next stage's turn.
    double clipperInput = 0.0;
    double outputBufferInput = 0.0;
    // While the tone and level stage does not glide, its filter runs from plain
    // copies of its coefficients and state, the same operations in the same
    // order; a glide requested meanwhile hands the filter back at once.
    bool toneKernelRunning = false;

    /** The tone and level stage on the clipper's output, as its processSample. */
    [[gnu::always_inline]] double toneLevel(RU7ToneLevelCircuit::Kernel& tone, double x) noexcept
    {
        if (toneKernelRunning && !toneLevelStage.isGliding()) [[likely]]
            return tone.processSample(x);
        if (toneKernelRunning)
        {
            toneLevelStage.getFilter().storeKernel(tone);
            toneKernelRunning = false;
        }
        return toneLevelStage.RU7::ToneLevelStage::processSample(x);
    }

    // Inlined into each build of the block loop, so that the x86-64-v3 one runs it too.
    template <bool allStages>
    [[gnu::always_inline]] void step(RU7ToneLevelCircuit::Kernel& tone, const double* input, double* output, int t, int frames) noexcept
    {
        const bool inputStage = allStages || t < frames;
        const bool clipperStage = allStages || (t >= 1 && t <= frames);
        const bool outputStage = allStages || t >= 2;

        RU7InputBuffer::Sample a;
        OpAmpDiodeClipper::Sample b;
        RU7OutputBuffer::Sample c;
        double inputEmitter = 0.0, inputDelta = 0.0;
        OpAmpDiodeClipper::Iterate V { 0.0 };
        double outputEmitter = 0.0, outputDelta = 0.0;
        if (inputStage)
        {
            a = inputBuffer.beginSample(input[t]);
            inputEmitter = inputBuffer.startEmitter(a);
        }
        if (clipperStage)
        {
            b = clipper.beginSample(clipperInput);
            V = clipper.startIterate(b);
        }
        if (outputStage)
        {
            c = outputBuffer.beginSample(outputBufferInput);
            outputEmitter = outputBuffer.startEmitter(c);
        }

        bool inputDone = !inputStage, clipperDone = !clipperStage, outputDone = !outputStage;
        // Every stage allows itself the same number of steps, counted from the
        // same start, so one counter serves all three.
        static_assert(RU7InputBuffer::maxSteps == OpAmpDiodeClipper::maxEvaluations &&
                      RU7InputBuffer::maxSteps == RU7OutputBuffer::maxSteps);
        // The first steps: the buffers' from their start exponents, side by
        // side in one register when both have a sample.
        double inputExp = 0.0, outputExp = 0.0;
        if constexpr (allStages)
        {
            junctionExp2(inputBuffer.startExponent(), outputBuffer.startExponent(), inputExp, outputExp);
        }
        else
        {
            if (inputStage)
                inputExp = junctionExp(inputBuffer.startExponent());
            if (outputStage)
                outputExp = junctionExp(outputBuffer.startExponent());
        }
        if (inputStage)
        {
            inputDelta = inputBuffer.newtonStepFrom(a, inputEmitter, inputExp);
            inputEmitter -= inputDelta;
            inputDone = RU7InputBuffer::converged(inputDelta);
        }
        if (clipperStage)
            clipperDone = OpAmpDiodeClipper::converged(clipper.newtonStep(b, V));
        if (outputStage)
        {
            outputDelta = outputBuffer.newtonStepFrom(c, outputEmitter, outputExp);
            outputEmitter -= outputDelta;
            outputDone = RU7OutputBuffer::converged(outputDelta);
        }
        for (int n = 1; n < RU7InputBuffer::maxSteps && !(inputDone && clipperDone && outputDone); ++n)
        {
            if (!inputDone)
            {
                inputDelta = inputBuffer.newtonStep(a, inputEmitter);
                inputEmitter -= inputDelta;
                inputDone = RU7InputBuffer::converged(inputDelta);
            }
            if (!clipperDone)
                clipperDone = OpAmpDiodeClipper::converged(clipper.newtonStep(b, V));
            if (!outputDone)
            {
                outputDelta = outputBuffer.newtonStep(c, outputEmitter);
                outputEmitter -= outputDelta;
                outputDone = RU7OutputBuffer::converged(outputDelta);
            }
        }

        if (outputStage)
            output[t - 2] = outputBuffer.finishSample(c, outputEmitter, outputDelta);
        if (clipperStage)
            outputBufferInput = toneLevel(tone, clipper.finishSample(b, V.V)) + bias;
        if (inputStage)
            clipperInput = couplingHighPass.processSample(inputBuffer.finishSample(a, inputEmitter, inputDelta));
    }
};

// Filling and draining steps check which stages have a sample; the steps in
// between have all three. Built twice, plain and for x86-64-v3, whose
// three-operand forms save most of the register copies. Multiply-adds stay
// unfused there, so both builds compute exactly what the stages' single-sample
// entry points do.
[[gnu::always_inline]] inline void runWavefront(Wavefront& wave, const double* input, double* output, int frames) noexcept
{
    // A local copy, which the compiler knows no output store to touch.
    RU7ToneLevelCircuit::Kernel tone;
    if (wave.toneKernelRunning)
        tone = wave.toneLevelStage.getFilter().loadKernel();
    int t = 0;
    for (; t < std::min(2, frames + 2); ++t)
        wave.step<false>(tone, input, output, t, frames);
    for (; t < frames; ++t)
        wave.step<true>(tone, input, output, t, frames);
    for (; t < frames + 2; ++t)
        wave.step<false>(tone, input, output, t, frames);
    if (wave.toneKernelRunning)
        wave.toneLevelStage.getFilter().storeKernel(tone);
}

void runWavefrontBaseline(Wavefront& wave, const double* input, double* output, int frames) noexcept
{
    runWavefront(wave, input, output, frames);
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target("arch=x86-64-v3"), optimize("fp-contract=off")))
void runWavefrontAvx2(Wavefront& wave, const double* input, double* output, int frames) noexcept
{
    runWavefront(wave, input, output, frames);
}
constexpr bool avx2Built = true;
#else
void runWavefrontAvx2(Wavefront& wave, const double* input, double* output, int frames) noexcept
{
    runWavefront(wave, input, output, frames);
}
constexpr bool avx2Built = false;
#endif

const PedalIsa widestBuild = widestPedalIsa();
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
    processActiveMonoIn(widestBuild, input, output, frames);
}

void RU7::processActiveMonoIn(PedalIsa isa, const double* input, double* output, int frames) noexcept
{
    assert(pedalIsaSupported(isa));
    applyClipperSettings();
    Wavefront wave { inputBuffer, couplingHighPass, clipper, toneLevelStage, outputBuffer };
    wave.toneKernelRunning = !toneLevelStage.isGliding();
    if (avx2Built && isa != PedalIsa::baseline)
        runWavefrontAvx2(wave, input, output, frames);
    else
        runWavefrontBaseline(wave, input, output, frames);
}
} // namespace Corvane
