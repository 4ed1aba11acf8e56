/*
 * Solves a block of samples in a fixed order: the linear part is checked against the current
 * component values, a block solver is built from the circuit, it takes the samples one by one, and
 * its state is stored back. The loop body is built for x86-64-v3 as well as plainly, and the
 * loader or a dispatch object chooses between the builds. A single sample runs as a block of one.
 */
#include "effects/pedals/rattus/RattusDistortionCircuit.h"

#include "core/misc/CpuClones.h"
#include "effects/pedals/rattus/RattusDistortionBlockSolver.h"
#include "effects/pedals/rattus/RattusDistortionDiodes.h"

namespace Corvane
{
namespace
{
CORVANE_CLONE_BODY void solveBlockBody(RattusDistortionCircuit& circuit, const double* input, double* output,
                                       int count) noexcept
{
    RattusDistortionBlockSolver solver(circuit);
    for (int i = 0; i < count; ++i)
        output[i] = solver.process(input[i]);
    // The solver's state reaches the circuit only here, so leaving the loop without this call
    // would lose the block's history.
    solver.store(circuit);
}

#if CORVANE_CLONES_BY_LOADER
CORVANE_CLONES("arch=x86-64-v3")
void solveBlock(RattusDistortionCircuit& circuit, const double* input, double* output, int count) noexcept
{
    solveBlockBody(circuit, input, output, count);
}
#else
CORVANE_CLONE_TARGET("arch=x86-64-v3")
void solveBlockWide(RattusDistortionCircuit& circuit, const double* input, double* output, int count) noexcept
{
    solveBlockBody(circuit, input, output, count);
}

void solveBlockBaseline(RattusDistortionCircuit& circuit, const double* input, double* output, int count) noexcept
{
    solveBlockBody(circuit, input, output, count);
}

constinit const CloneDispatch<void, RattusDistortionCircuit&, const double*, double*, int>
    solveBlock(cpuRunsX86_64_v3, solveBlockWide, solveBlockBaseline);
#endif
} // namespace

RattusDistortionCircuit::RattusDistortionCircuit(double fs) noexcept
    : railDiode(&RattusDistortionDiodes::rail()), diodePair(&RattusDistortionDiodes::clipperPair()), sampleRate(fs)
{
}

void RattusDistortionCircuit::reset() noexcept
{
    for (int k = 0; k < 6; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyFeedback = historyGroundA = historyGroundB = historyFilter = 0.0;
    // The carried base was formed from the voltages and histories just zeroed. The linear part
    // depends on component values and the rate alone, so it stays.
    carriedBaseValid = false;
}

double RattusDistortionCircuit::process(double x) noexcept
{
    double y;
    processBlock(&x, &y, 1);
    return y;
}

void RattusDistortionCircuit::processBlock(const double* input, double* output, int count) noexcept
{
    prepare();
    solveBlock(*this, input, output, count);
}

void RattusDistortionCircuit::prepare() noexcept
{
    // One snapshot serves both the comparison and the design, so a knob moving in between cannot
    // split them. The order must match the fields of Values.
    const RattusDistortionLinearPart::Values values {feedbackConductance, groundConductanceA,  groundConductanceB,
                                                     outputConductance,   clipConductance,     filterConductance,
                                                     groundCapacitanceA,  groundCapacitanceB,  feedbackCapacitance,
                                                     filterCapacitance,   sampleRate};
    if (!linearPart.isDesignedFor(values))
    {
        linearPart.design(values);
        carriedBaseValid = false;
    }
}
} // namespace Corvane
