/*
 * Sends each input sample through the circuit's Newton solve and straight on into the output
 * stage, one block at a time. parameterChanged and sampleRateChanged store circuit values between
 * blocks, and processActiveMono calls prepare before the solver loads them. The solver works on
 * its own copy of the node voltages and capacitor histories, which is written back when the block
 * ends. The loop exists once, in runBlockBody, and is built for two instruction sets behind the
 * name runBlock.
 */
#include "effects/pedals/rattus/RattusDistortion.h"

#include "core/misc/CpuClones.h"
#include "effects/pedals/rattus/RattusDistortionBlockSolver.h"
#include "effects/pedals/rattus/RattusDistortionTaper.h"
#include "framework/processors/ProcessingMode.h"

#include <memory>

namespace Corvane
{
namespace
{
// The circuit and the output stage in one loop: the output stage's recurrence
// does not feed the circuit's, so the processor works on both at once.
CORVANE_CLONE_BODY void runBlockBody(RattusDistortionCircuit& circuit, RattusDistortion::OutputStage& outputStage,
                                     const double* input, double* output, int frames) noexcept
{
    // Loads the circuit's state and coefficients at construction, so the linear part must already
    // be designed by then.
    RattusDistortionBlockSolver solver(circuit);
    for (int i = 0; i < frames; ++i)
        output[i] = outputStage.RattusDistortion::OutputStage::processSample(solver.process(input[i]));
    // Without this the next block would start from the voltages of the block before.
    solver.store(circuit);
}

#if CORVANE_CLONES_BY_LOADER
CORVANE_CLONES("arch=x86-64-v3")
void runBlock(RattusDistortionCircuit& circuit, RattusDistortion::OutputStage& outputStage, const double* input,
              double* output, int frames) noexcept
{
    runBlockBody(circuit, outputStage, input, output, frames);
}
#else
// Has the same body as runBlockBaseline and differs only in the target, so changes to the loop
// belong in runBlockBody.
CORVANE_CLONE_TARGET("arch=x86-64-v3")
void runBlockWide(RattusDistortionCircuit& circuit, RattusDistortion::OutputStage& outputStage, const double* input,
                  double* output, int frames) noexcept
{
    runBlockBody(circuit, outputStage, input, output, frames);
}

void runBlockBaseline(RattusDistortionCircuit& circuit, RattusDistortion::OutputStage& outputStage,
                      const double* input, double* output, int frames) noexcept
{
    runBlockBody(circuit, outputStage, input, output, frames);
}

// constinit makes the compiler reject any initialiser that would need code at start-up. The call
// syntax matches the plain function of the other branch.
constinit const CloneDispatch<void, RattusDistortionCircuit&, RattusDistortion::OutputStage&, const double*, double*,
                              int>
    runBlock(cpuRunsX86_64_v3, runBlockWide, runBlockBaseline);
#endif
} // namespace

RattusDistortion::RattusDistortion(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters),
      circuit(sampleRate),
      outputStage(std::make_unique<RattusDistortionOutputFilter>(sampleRate), 0.001f, 0.01f)
{
    const ParameterRange unit(0.0f, 1.0f);
    declareParameter(statusParameter, "Status", 1.0f, unit);
    declareParameter(distortionParameter, "Distortion", 0.5f, unit);
    declareParameter(filterParameter, "Filter", 0.5f, unit);
    declareParameter(volumeParameter, "Volume", 0.5f, unit);
    applyAll();
}

void RattusDistortion::sampleRateChanged(float fs)
{
    // Only the number is stored here; prepare runs ahead of the next block.
    circuit.sampleRate = fs;
    outputStage.setSampleRate(fs);
}

void RattusDistortion::onReset()
{
    circuit.reset();
    outputStage.reset();
}

void RattusDistortion::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case distortionParameter:
        {
            const float d100 = rattusTaper(value) * 100.0f;
            // The added 1 keeps the divisor off zero: a tapered value of 0 gives a conductance of
            // 1, and a tapered value of 1 gives 1/100001.
            circuit.feedbackConductance = 1.0 / (static_cast<double>(d100) * 1000.0 + 1.0);
            // The two halves meet at 0.5, where 2 * 0.5 is 1, so the gain has no jump there; it
            // reaches 2 at full setting.
            circuit.inputGain = value >= 0.5f ? static_cast<double>(2.0f * value) : 1.0;
            break;
        }
        case filterParameter:
        {
            const float f100 = rattusTaper(value) * 100.0f;
            // The fixed 1500 bounds the conductance at 1/1500 when the tapered value is 0.
            circuit.filterConductance = 1.0 / (static_cast<double>(f100) * 1000.0 + 1500.0);
            break;
        }
        case volumeParameter:
            outputStage.setTarget(0, value);
            break;
        default:
            break;
    }
}

void RattusDistortion::processActiveMono(const double* input, double* output, int frames)
{
    circuit.prepare();
    runBlock(circuit, outputStage, input, output, frames);
}
} // namespace Corvane
