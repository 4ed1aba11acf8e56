#pragma once

#include "effects/pedals/common/PedalIsa.h"

#include <immintrin.h>

// The lane helpers are always inlined, so the vector ABI of their signatures never
// reaches a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Corvane
{
/** W circuit solves side by side, one per lane: four lanes are two SSE2 pairs on the
    baseline target or one AVX register, eight lanes one AVX-512 register. */
template <int W>
struct PedalVectors;

template <>
struct PedalVectors<4>
{
    typedef double Lanes __attribute__((vector_size(32)));
    /** All bits set in a lane where a comparison holds. */
    using Mask = decltype(Lanes {} < Lanes {});
};

template <>
struct PedalVectors<8>
{
    typedef double Lanes __attribute__((vector_size(64)));
    using Mask = decltype(Lanes {} < Lanes {});
};

template <typename V>
__attribute__((always_inline)) inline V splatPedalLanes(double x) noexcept
{
    V v;
    for (int l = 0; l < static_cast<int>(sizeof(V) / sizeof(double)); ++l)
        v[l] = x;
    return v;
}

/** a b + c; fused (one rounding) where the instruction set has it. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline V mulAdd(V a, V b, V c) noexcept
{
    if constexpr (I == PedalIsa::avx512)
        return (V) __builtin_ia32_vfmaddpd512_mask((__v8df) a, (__v8df) b, (__v8df) c, (__mmask8) -1, 4);
    else if constexpr (I == PedalIsa::avx2)
        return (V) __builtin_ia32_vfmaddpd256((__v4df) a, (__v4df) b, (__v4df) c);
    else
        return a * b + c;
}

/** The lanes of a comparison as bits 0..W-1. */
template <PedalIsa I, typename M>
__attribute__((always_inline)) inline int pedalLaneBits(M m) noexcept
{
    if constexpr (sizeof(M) == 64)
    {
        return __builtin_ia32_cvtq2mask512((__v8di) m);
    }
    else if constexpr (I == PedalIsa::baseline)
    {
        return __builtin_ia32_movmskpd((__v2df) __builtin_shufflevector(m, m, 0, 1))
               | (__builtin_ia32_movmskpd((__v2df) __builtin_shufflevector(m, m, 2, 3)) << 2);
    }
    else
    {
        return __builtin_ia32_movmskpd256((__v4df) m);
    }
}

/** Lanes where a < b, and where a <= b; never where either is NaN. GCC 12 would build the
    eight-lane comparisons lane by lane, so those go through an AVX-512 mask. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline auto pedalLess(V a, V b) noexcept
{
    using M = decltype(a < b);
    if constexpr (sizeof(V) == 64)
        return (M) __builtin_ia32_cvtmask2q512(__builtin_ia32_cmppd512_mask((__v8df) a, (__v8df) b, _CMP_LT_OQ, (__mmask8) -1, 4));
    else
        return a < b;
}

template <PedalIsa I, typename V>
__attribute__((always_inline)) inline auto pedalAtMost(V a, V b) noexcept
{
    using M = decltype(a < b);
    if constexpr (sizeof(V) == 64)
        return (M) __builtin_ia32_cvtmask2q512(__builtin_ia32_cmppd512_mask((__v8df) a, (__v8df) b, _CMP_LE_OQ, (__mmask8) -1, 4));
    else
        return a <= b;
}

template <typename V>
__attribute__((always_inline)) inline V absPedalLanes(V x) noexcept
{
    using M = decltype(x < x);
    return (V) ((M) x & ~(M) splatPedalLanes<V>(-0.0));
}

/** Lanes of a where the mask is set, of b elsewhere. */
template <typename V, typename M>
__attribute__((always_inline)) inline V selectPedalLanes(M m, V a, V b) noexcept
{
    return (V) (((M) a & m) | ((M) b & ~m));
}

/** e^x in every lane, for the diode laws' Newton iterations: a lane costs far less than a
    library call, and it inlines into the iteration. x = n ln 2 + r with |r| <= ln 2 / 2
    (ln 2 split in two parts, so r is exact to rounding for every n), e^r by its Taylor
    polynomial to degree 12 (truncation below 2e-16 relative), scaled by 2^n through the
    exponent bits. Relative error within 1e-15 where the result is a normal number; above
    709.78 the result is +inf, below -708 it is 0 (std::exp gives a subnormal there); NaN stays NaN. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline V expPedalLanes(V x) noexcept
{
    using M = decltype(x < x);
    const auto c = [](double v) __attribute__((always_inline)) { return splatPedalLanes<V>(v); };
    // 1.5 2^52 rounds to an integer on addition; the 1022 puts n + 1022 in the low bits.
    const V shifter = c(6755399441055744.0 + 1022.0);
    const V t = mulAdd<I>(x, c(1.4426950408889634), shifter);
    const V n = t - shifter;
    // ln 2 = ln2High + ln2Low, ln2High with 32 significant bits so n ln2High is exact.
    const V rHigh = mulAdd<I>(n, c(-0.6931471803691238), x);
    const V r = mulAdd<I>(n, c(-1.9082149292705877e-10), rHigh);

    // 2 r^k / k!, evaluated in pairs (Estrin) so the polynomial's chain stays short; the
    // factor 2 comes back out of the scale 2^(n - 1), which keeps n = 1024 in range.
    const V r2 = r * r;
    const V r4 = r2 * r2;
    const V r8 = r4 * r4;
    const V p01 = mulAdd<I>(r, c(2.0), c(2.0));
    const V p23 = mulAdd<I>(r, c(2.0 / 6.0), c(2.0 / 2.0));
    const V p45 = mulAdd<I>(r, c(2.0 / 120.0), c(2.0 / 24.0));
    const V p67 = mulAdd<I>(r, c(2.0 / 5040.0), c(2.0 / 720.0));
    const V p89 = mulAdd<I>(r, c(2.0 / 362880.0), c(2.0 / 40320.0));
    const V p1011 = mulAdd<I>(r, c(2.0 / 39916800.0), c(2.0 / 3628800.0));
    const V q0 = mulAdd<I>(r2, p23, p01);
    const V q1 = mulAdd<I>(r2, p67, p45);
    const V q2 = mulAdd<I>(r2, p1011, p89);
    const V s0 = mulAdd<I>(r4, q1, q0);
    const V s1 = mulAdd<I>(r4, c(2.0 / 479001600.0), q2);
    const V p = mulAdd<I>(r8, s1, s0);

    const V scale = (V) ((M) t << 52);
    V e = p * scale;
    e = selectPedalLanes(pedalLess<I>(c(709.782712893384), x), c(__builtin_inf()), e);
    return selectPedalLanes(pedalLess<I>(x, c(-708.0)), c(0.0), e);
}
} // namespace Corvane
