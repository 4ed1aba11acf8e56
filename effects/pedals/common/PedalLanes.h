#pragma once

#include <immintrin.h>

// The lane helpers are always inlined, so the vector ABI of their signatures never
// reaches a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Corvane
{
/** Four circuit solves side by side, one per lane: GCC lowers it to two SSE2 pairs on
    the baseline target and to one AVX register where the target has it. Wide marks code
    built for processors with AVX2 and FMA. */
typedef double PedalLanes __attribute__((vector_size(32)));

/** All bits set in a lane where a comparison holds. */
typedef long long PedalLaneMask __attribute__((vector_size(32)));

__attribute__((always_inline)) inline PedalLanes splatPedalLanes(double x) noexcept
{
    return PedalLanes {x, x, x, x};
}

/** a b + c; fused (one rounding) in the wide build. */
template <bool Wide>
__attribute__((always_inline)) inline PedalLanes mulAdd(PedalLanes a, PedalLanes b, PedalLanes c) noexcept
{
    if constexpr (Wide)
    {
        return (PedalLanes) __builtin_ia32_vfmaddpd256((__v4df) a, (__v4df) b, (__v4df) c);
    }
    else
    {
        return a * b + c;
    }
}

/** The four lanes of a comparison as bits 0..3. */
template <bool Wide>
__attribute__((always_inline)) inline int pedalLaneBits(PedalLaneMask m) noexcept
{
    const PedalLanes d = (PedalLanes) m;
    if constexpr (Wide)
    {
        return __builtin_ia32_movmskpd256((__v4df) d);
    }
    else
    {
        return __builtin_ia32_movmskpd((__v2df) __builtin_shufflevector(d, d, 0, 1))
               | (__builtin_ia32_movmskpd((__v2df) __builtin_shufflevector(d, d, 2, 3)) << 2);
    }
}

__attribute__((always_inline)) inline PedalLanes absPedalLanes(PedalLanes x) noexcept
{
    return (PedalLanes) ((PedalLaneMask) x & ~(PedalLaneMask) splatPedalLanes(-0.0));
}

/** Lanes of a where the mask is set, of b elsewhere. */
__attribute__((always_inline)) inline PedalLanes selectPedalLanes(PedalLaneMask m, PedalLanes a, PedalLanes b) noexcept
{
    return (PedalLanes) (((PedalLaneMask) a & m) | ((PedalLaneMask) b & ~m));
}

/** e^x in every lane, for the diode laws' Newton iterations: four of them cost less than
    one library call does, and they inline into the iteration. x = n ln 2 + r with |r| <= ln 2 / 2
    (ln 2 split in two parts, so r is exact to rounding for every n), e^r by its Taylor
    polynomial to degree 12 (truncation below 2e-16 relative), scaled by 2^n through the
    exponent bits. Relative error within 4e-16 where the result is a normal number; above
    709.78 the result is +inf, below -708 it is 0 (std::exp gives a subnormal there); NaN stays NaN. */
template <bool Wide>
__attribute__((always_inline)) inline PedalLanes expPedalLanes(PedalLanes x) noexcept
{
    // 1.5 2^52 rounds to an integer on addition; the 1022 puts n + 1022 in the low bits.
    const PedalLanes shifter = splatPedalLanes(6755399441055744.0 + 1022.0);
    const PedalLanes t = mulAdd<Wide>(x, splatPedalLanes(1.4426950408889634), shifter);
    const PedalLanes n = t - shifter;
    // ln 2 = ln2High + ln2Low, ln2High with 32 significant bits so n ln2High is exact.
    const PedalLanes rHigh = mulAdd<Wide>(n, splatPedalLanes(-0.6931471803691238), x);
    const PedalLanes r = mulAdd<Wide>(n, splatPedalLanes(-1.9082149292705877e-10), rHigh);

    // 2 r^k / k!, evaluated in pairs (Estrin) so the polynomial's chain stays short; the
    // factor 2 comes back out of the scale 2^(n - 1), which keeps n = 1024 in range.
    const PedalLanes r2 = r * r;
    const PedalLanes r4 = r2 * r2;
    const PedalLanes r8 = r4 * r4;
    const PedalLanes p01 = mulAdd<Wide>(r, splatPedalLanes(2.0), splatPedalLanes(2.0));
    const PedalLanes p23 = mulAdd<Wide>(r, splatPedalLanes(2.0 / 6.0), splatPedalLanes(2.0 / 2.0));
    const PedalLanes p45 = mulAdd<Wide>(r, splatPedalLanes(2.0 / 120.0), splatPedalLanes(2.0 / 24.0));
    const PedalLanes p67 = mulAdd<Wide>(r, splatPedalLanes(2.0 / 5040.0), splatPedalLanes(2.0 / 720.0));
    const PedalLanes p89 = mulAdd<Wide>(r, splatPedalLanes(2.0 / 362880.0), splatPedalLanes(2.0 / 40320.0));
    const PedalLanes p1011 = mulAdd<Wide>(r, splatPedalLanes(2.0 / 39916800.0), splatPedalLanes(2.0 / 3628800.0));
    const PedalLanes p12 = splatPedalLanes(2.0 / 479001600.0);
    const PedalLanes q0 = mulAdd<Wide>(r2, p23, p01);
    const PedalLanes q1 = mulAdd<Wide>(r2, p67, p45);
    const PedalLanes q2 = mulAdd<Wide>(r2, p1011, p89);
    const PedalLanes s0 = mulAdd<Wide>(r4, q1, q0);
    const PedalLanes s1 = mulAdd<Wide>(r4, p12, q2);
    const PedalLanes p = mulAdd<Wide>(r8, s1, s0);

    const PedalLanes scale = (PedalLanes) ((PedalLaneMask) t << 52);
    PedalLanes e = p * scale;
    e = selectPedalLanes(x > splatPedalLanes(709.782712893384), splatPedalLanes(__builtin_inf()), e);
    return selectPedalLanes(x < splatPedalLanes(-708.0), splatPedalLanes(0.0), e);
}
} // namespace Corvane
