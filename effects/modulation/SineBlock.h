#pragma once

namespace Corvane
{
/** Block sines of the chorus's oscillators: offset + amplitude x sin(2 pi p)
    over an array of phases in [0, 1), by the same polynomial as
    Oscillator::sinOfTurns. Built also for AVX (without FMA, so the values are
    the same bits) and chosen at load time. */
struct SineBlock
{
    static void fill(double* v, int n, double amplitude, double offset) noexcept;
};
} // namespace Corvane
