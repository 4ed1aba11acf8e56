#include "effects/modulation/SineBlock.h"

#include "effects/modulation/Oscillator.h"

namespace Corvane
{
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx", "default")))
#endif
void SineBlock::fill(double* v, int n, double amplitude, double offset) noexcept
{
    for (int i = 0; i < n; ++i)
        v[i] = offset + amplitude * Oscillator<double>::sinOfTurns(v[i]);
}
} // namespace Corvane
