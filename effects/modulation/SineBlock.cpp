/*
 * Replaces the phases in v with scaled and shifted sines. Both build variants define the name
 * fillAnyIsa, either a cloned function or a dispatch object given cpuRunsAvx, so fill() reads the
 * same in each.
 */
#include "effects/modulation/SineBlock.h"

#include "core/misc/CpuClones.h"
#include "effects/modulation/Oscillator.h"

namespace Corvane
{
namespace
{
CORVANE_CLONE_BODY void fillBody(double* v, int n, double amplitude, double offset) noexcept
{
    // Each phase is read before its slot is overwritten, so v is input and output at once.
    for (int i = 0; i < n; ++i)
        v[i] = offset + amplitude * Oscillator<double>::sinOfTurns(v[i]);
}

#if CORVANE_CLONES_BY_LOADER
CORVANE_CLONES("avx") void fillAnyIsa(double* v, int n, double amplitude, double offset) noexcept
{
    fillBody(v, n, amplitude, offset);
}
#else
CORVANE_CLONE_TARGET("avx") void fillAvx(double* v, int n, double amplitude, double offset) noexcept
{
    fillBody(v, n, amplitude, offset);
}

void fillBaseline(double* v, int n, double amplitude, double offset) noexcept { fillBody(v, n, amplitude, offset); }

constinit const CloneDispatch<void, double*, int, double, double> fillAnyIsa(cpuRunsAvx, fillAvx, fillBaseline);
#endif
} // namespace

void SineBlock::fill(double* v, int n, double amplitude, double offset) noexcept { fillAnyIsa(v, n, amplitude, offset); }
} // namespace Corvane
