#include "effects/pedals/rattus/RattusDistortionCircuit.h"

#include "effects/pedals/rattus/RattusDistortionBlockSolver.h"
#include "effects/pedals/rattus/RattusDistortionDiodes.h"

namespace Corvane
{
namespace
{
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void solveBlock(RattusDistortionCircuit& circuit, const double* input, double* output, int count) noexcept
{
    RattusDistortionBlockSolver solver(circuit);
    for (int i = 0; i < count; ++i)
        output[i] = solver.process(input[i]);
    solver.store(circuit);
}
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
