#pragma once

#include "effects/pedals/common/PedalIsa.h"

#include <immintrin.h>
#include <type_traits>

// The lane helpers are always inlined, so the vector ABI of their signatures never
// reaches a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Corvane
{
/** Whether the lane helpers may name the wide instruction sets' builtins. clang
    checks a builtin's target in the function that names it, before inlining, so
    with clang the helpers take portable forms instead, which give the same bits
    (fma for the fused product, lane tests for the comparisons and masks). */
#if defined(__clang__)
inline constexpr bool pedalLanesNameBuiltins = false;
#else
inline constexpr bool pedalLanesNameBuiltins = true;
#endif

/** W circuit solves side by side, one per lane: four lanes are one AVX register, eight
    lanes one AVX-512 register (the baseline target takes PedalLanePairs instead). */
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

/** Lanes as two halves, each a register of the build or a pair again: GCC 12 keeps a vector
    wider than the build's registers in memory and works on it piece by piece, but keeps the
    halves of a pair in registers. Arithmetic, bitwise and comparison operators work half by
    half, as they do lane by lane on a vector. */
template <typename H>
struct PedalLanePair
{
    H low, high;

    using Element = std::remove_cvref_t<decltype(H {}[0])>;
    static constexpr int halfLanes = static_cast<int>(sizeof(H) / sizeof(Element));
    typedef Element AnyElement __attribute__((may_alias));

    /** A lane for setting up and reading back; the hot loops use pedalLane and setPedalLane. */
    Element& operator[](int l) noexcept { return reinterpret_cast<AnyElement*>(this)[l]; }
    Element operator[](int l) const noexcept { return reinterpret_cast<const AnyElement*>(this)[l]; }
};

template <typename V>
inline constexpr bool isPedalLanePair = false;
template <typename H>
inline constexpr bool isPedalLanePair<PedalLanePair<H>> = true;

#define CORVANE_PEDAL_PAIR_OPERATOR(op)                                                                  \
    template <typename H>                                                                                \
    __attribute__((always_inline)) inline auto operator op(PedalLanePair<H> a, PedalLanePair<H> b) noexcept \
    {                                                                                                    \
        using R = decltype(a.low op b.low);                                                             \
        return PedalLanePair<R> {a.low op b.low, a.high op b.high};                                      \
    }
CORVANE_PEDAL_PAIR_OPERATOR(+)
CORVANE_PEDAL_PAIR_OPERATOR(-)
CORVANE_PEDAL_PAIR_OPERATOR(*)
CORVANE_PEDAL_PAIR_OPERATOR(/)
CORVANE_PEDAL_PAIR_OPERATOR(&)
CORVANE_PEDAL_PAIR_OPERATOR(|)
CORVANE_PEDAL_PAIR_OPERATOR(<)
CORVANE_PEDAL_PAIR_OPERATOR(<=)
#undef CORVANE_PEDAL_PAIR_OPERATOR

template <typename H>
__attribute__((always_inline)) inline PedalLanePair<H> operator~(PedalLanePair<H> a) noexcept
{
    return {~a.low, ~a.high};
}

template <typename H>
__attribute__((always_inline)) inline PedalLanePair<H>& operator+=(PedalLanePair<H>& a, PedalLanePair<H> b) noexcept
{
    return a = a + b;
}

template <typename H>
__attribute__((always_inline)) inline PedalLanePair<H>& operator&=(PedalLanePair<H>& a, PedalLanePair<H> b) noexcept
{
    return a = a & b;
}

template <typename H>
__attribute__((always_inline)) inline PedalLanePair<H>& operator|=(PedalLanePair<H>& a, PedalLanePair<H> b) noexcept
{
    return a = a | b;
}

/** Four and eight lanes as two and four SSE2 pairs. */
typedef double PedalLanes2 __attribute__((vector_size(16)));
using PedalPairOf2 = PedalLanePair<PedalLanes2>;
using PedalQuadOf2 = PedalLanePair<PedalPairOf2>;

/** The mask type of a lane type: all bits set in a lane where a comparison holds. */
template <typename V>
using PedalMask = decltype(V {} < V {});

template <typename V>
__attribute__((always_inline)) inline V splatPedalLanes(double x) noexcept
{
    if constexpr (isPedalLanePair<V>)
    {
        using H = decltype(V {}.low);
        return V {splatPedalLanes<H>(x), splatPedalLanes<H>(x)};
    }
    else
    {
        V v;
        for (int l = 0; l < static_cast<int>(sizeof(V) / sizeof(double)); ++l)
            v[l] = x;
        return v;
    }
}

/** Lane l of v, and v with lane l set, for a constant l: these keep a pair in registers. */
template <typename V>
__attribute__((always_inline)) inline auto pedalLane(const V& v, int l) noexcept
{
    if constexpr (isPedalLanePair<V>)
        return l < V::halfLanes ? pedalLane(v.low, l) : pedalLane(v.high, l - V::halfLanes);
    else
        return v[l];
}

template <typename V, typename E>
__attribute__((always_inline)) inline void setPedalLane(V& v, int l, E x) noexcept
{
    if constexpr (isPedalLanePair<V>)
    {
        if (l < V::halfLanes)
            setPedalLane(v.low, l, x);
        else
            setPedalLane(v.high, l - V::halfLanes, x);
    }
    else
        v[l] = x;
}

/** Bytes of the widest register of a build; wider vectors go through it in pieces. */
template <PedalIsa I>
inline constexpr int pedalRegisterBytes = I == PedalIsa::avx512 ? 64 : I == PedalIsa::avx2 ? 32 : 16;

template <typename V>
__attribute__((always_inline)) inline auto lowPedalHalf(V v) noexcept
{
    if constexpr (sizeof(V) == 64)
        return __builtin_shufflevector(v, v, 0, 1, 2, 3);
    else
        return __builtin_shufflevector(v, v, 0, 1);
}

template <typename V>
__attribute__((always_inline)) inline auto highPedalHalf(V v) noexcept
{
    if constexpr (sizeof(V) == 64)
        return __builtin_shufflevector(v, v, 4, 5, 6, 7);
    else
        return __builtin_shufflevector(v, v, 2, 3);
}

template <typename H>
__attribute__((always_inline)) inline auto joinPedalHalves(H low, H high) noexcept
{
    if constexpr (sizeof(H) == 32)
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    else
        return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}

/** a b + c; fused (one rounding) where the instruction set has it. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline V mulAdd(V a, V b, V c) noexcept
{
    if constexpr (isPedalLanePair<V>)
        return V {mulAdd<I>(a.low, b.low, c.low), mulAdd<I>(a.high, b.high, c.high)};
    else if constexpr (I == PedalIsa::baseline)
        return a * b + c;
    else if constexpr (sizeof(V) > pedalRegisterBytes<I>)
        return (V) joinPedalHalves(mulAdd<I>(lowPedalHalf(a), lowPedalHalf(b), lowPedalHalf(c)),
                                   mulAdd<I>(highPedalHalf(a), highPedalHalf(b), highPedalHalf(c)));
    else if constexpr (!pedalLanesNameBuiltins)
    {
        V r;
        for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(double)); ++i)
            r[i] = __builtin_fma(a[i], b[i], c[i]);
        return r;
    }
    else if constexpr (I == PedalIsa::avx512)
        return (V) __builtin_ia32_vfmaddpd512_mask((__v8df) a, (__v8df) b, (__v8df) c, (__mmask8) -1, 4);
    else
        return (V) __builtin_ia32_vfmaddpd256((__v4df) a, (__v4df) b, (__v4df) c);
}

/** The lanes of a comparison as bits 0..W-1. */
template <PedalIsa I, typename M>
__attribute__((always_inline)) inline int pedalLaneBits(M m) noexcept
{
    if constexpr (isPedalLanePair<M>)
        return pedalLaneBits<I>(m.low) | (pedalLaneBits<I>(m.high) << M::halfLanes);
    else if constexpr (sizeof(M) > pedalRegisterBytes<I>)
        return pedalLaneBits<I>(lowPedalHalf(m)) | (pedalLaneBits<I>(highPedalHalf(m)) << (sizeof(M) / 16));
    else if constexpr (!pedalLanesNameBuiltins && sizeof(M) > 16)
    {
        int bits = 0;
        for (int i = 0; i < static_cast<int>(sizeof(M) / sizeof(m[0])); ++i)
            bits |= (m[i] < 0 ? 1 : 0) << i;
        return bits;
    }
    else if constexpr (sizeof(M) == 64)
        return __builtin_ia32_cvtq2mask512((__v8di) m);
    else if constexpr (sizeof(M) == 32)
        return __builtin_ia32_movmskpd256((__v4df) m);
    else
        return __builtin_ia32_movmskpd((__v2df) m);
}

/** Lanes where a < b, and where a <= b; never where either is NaN. GCC 12 would build
    comparisons wider than a register lane by lane, so those go register by register, and
    eight-lane ones on AVX-512 through a mask. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline auto pedalLess(V a, V b) noexcept
{
    using M = decltype(a < b);
    if constexpr (isPedalLanePair<V>)
        return M {pedalLess<I>(a.low, b.low), pedalLess<I>(a.high, b.high)};
    else if constexpr (sizeof(V) > pedalRegisterBytes<I>)
        return (M) joinPedalHalves(pedalLess<I>(lowPedalHalf(a), lowPedalHalf(b)),
                                   pedalLess<I>(highPedalHalf(a), highPedalHalf(b)));
    else if constexpr (sizeof(V) == 64 && pedalLanesNameBuiltins)
        return (M) __builtin_ia32_cvtmask2q512(__builtin_ia32_cmppd512_mask((__v8df) a, (__v8df) b, _CMP_LT_OQ, (__mmask8) -1, 4));
    else
        return a < b;
}

template <PedalIsa I, typename V>
__attribute__((always_inline)) inline auto pedalAtMost(V a, V b) noexcept
{
    using M = decltype(a < b);
    if constexpr (isPedalLanePair<V>)
        return M {pedalAtMost<I>(a.low, b.low), pedalAtMost<I>(a.high, b.high)};
    else if constexpr (sizeof(V) > pedalRegisterBytes<I>)
        return (M) joinPedalHalves(pedalAtMost<I>(lowPedalHalf(a), lowPedalHalf(b)),
                                   pedalAtMost<I>(highPedalHalf(a), highPedalHalf(b)));
    else if constexpr (sizeof(V) == 64 && pedalLanesNameBuiltins)
        return (M) __builtin_ia32_cvtmask2q512(__builtin_ia32_cmppd512_mask((__v8df) a, (__v8df) b, _CMP_LE_OQ, (__mmask8) -1, 4));
    else
        return a <= b;
}

/** Whether a <= b in every lane (never where either is NaN); on AVX-512 straight from the
    comparison's mask register. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline bool pedalAllAtMost(V a, V b) noexcept
{
    if constexpr (!isPedalLanePair<V> && sizeof(V) == 64 && I == PedalIsa::avx512 && pedalLanesNameBuiltins)
        return __builtin_ia32_cmppd512_mask((__v8df) a, (__v8df) b, _CMP_LE_OQ, (__mmask8) -1, 4) == 0xff;
    else
        return pedalLaneBits<I>(~pedalAtMost<I>(a, b)) == 0;
}

template <typename V>
__attribute__((always_inline)) inline V absPedalLanes(V x) noexcept
{
    if constexpr (isPedalLanePair<V>)
        return V {absPedalLanes(x.low), absPedalLanes(x.high)};
    else
    {
        using M = decltype(x < x);
        return (V) ((M) x & ~(M) splatPedalLanes<V>(-0.0));
    }
}

/** Lanes of a where the mask is set, of b elsewhere. */
template <typename V, typename M>
__attribute__((always_inline)) inline V selectPedalLanes(M m, V a, V b) noexcept
{
    if constexpr (isPedalLanePair<V>)
        return V {selectPedalLanes(m.low, a.low, b.low), selectPedalLanes(m.high, a.high, b.high)};
    else
        return (V) (((M) a & m) | ((M) b & ~m));
}

/** The power of two whose biased exponent sits in the low bits of t's lanes. */
template <typename V>
__attribute__((always_inline)) inline V pedalExponentScale(V t) noexcept
{
    if constexpr (isPedalLanePair<V>)
        return V {pedalExponentScale(t.low), pedalExponentScale(t.high)};
    else
    {
        using M = decltype(t < t);
        return (V) ((M) t << 52);
    }
}

/** x = n ln 2 + r with |r| <= ln 2 / 2, for the lane exponentials: t holds n + bias in its
    low bits (1.5 2^52 rounds to an integer on addition); ln 2 is split in two parts, the
    first with 32 significant bits so n times it is exact, so r is exact to rounding for
    every n. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline V reducePedalExp(V x, double bias, V& t) noexcept
{
    const V shifter = splatPedalLanes<V>(6755399441055744.0 + bias);
    t = mulAdd<I>(x, splatPedalLanes<V>(1.4426950408889634), shifter);
    const V n = t - shifter;
    const V rHigh = mulAdd<I>(n, splatPedalLanes<V>(-0.6931471803691238), x);
    return mulAdd<I>(n, splatPedalLanes<V>(-1.9082149292705877e-10), rHigh);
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
    const auto c = [](double v) __attribute__((always_inline)) { return splatPedalLanes<V>(v); };
    // n + 1022 in the low bits of t.
    V t;
    const V r = reducePedalExp<I>(x, 1022.0, t);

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

    const V scale = pedalExponentScale(t);
    V e = p * scale;
    e = selectPedalLanes(pedalLess<I>(c(709.782712893384), x), c(__builtin_inf()), e);
    return selectPedalLanes(pedalLess<I>(x, c(-708.0)), c(0.0), e);
}

/** e^x and e^-x in every lane from one range reduction, for |x| <= 708 in every lane (both
    results then normal numbers; the caller checks): x = n ln 2 + r as expPedalLanes reduces
    it, e^r = E(r^2) + r O(r^2) from the same degree-12 Taylor polynomial split into its even
    and odd parts, each by Estrin in r^2, so e^-r = E - r O and the scales are 2^n and 2^-n.
    Relative error within 1e-15 in both. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline void expPairPedalLanesInRange(V x, V& plus, V& minus) noexcept
{
    const auto c = [](double v) __attribute__((always_inline)) { return splatPedalLanes<V>(v); };
    // n + 1023 in the low bits of t, 1023 - n in those of the mirrored shifter minus t.
    V t;
    const V r = reducePedalExp<I>(x, 1023.0, t);

    const V s = r * r;
    const V s2 = s * s;
    const V s4 = s2 * s2;
    const V e01 = mulAdd<I>(s, c(1.0 / 2.0), c(1.0));
    const V e23 = mulAdd<I>(s, c(1.0 / 720.0), c(1.0 / 24.0));
    const V e45 = mulAdd<I>(s, c(1.0 / 3628800.0), c(1.0 / 40320.0));
    const V o01 = mulAdd<I>(s, c(1.0 / 6.0), c(1.0));
    const V o23 = mulAdd<I>(s, c(1.0 / 5040.0), c(1.0 / 120.0));
    const V o45 = mulAdd<I>(s, c(1.0 / 39916800.0), c(1.0 / 362880.0));
    const V e0 = mulAdd<I>(s2, e23, e01);
    const V e1 = mulAdd<I>(s2, c(1.0 / 479001600.0), e45);
    const V o0 = mulAdd<I>(s2, o23, o01);
    const V even = mulAdd<I>(s4, e1, e0);
    const V odd = mulAdd<I>(s4, o45, o0);

    plus = mulAdd<I>(r, odd, even) * pedalExponentScale(t);
    minus = mulAdd<I>(V {} - r, odd, even) * pedalExponentScale(c(2.0 * (6755399441055744.0 + 1023.0)) - t);
}

/** e^x and e^-x in every lane, each as expPedalLanes gives it where that is a normal number
    (within 1e-15 relative), and exactly its +inf, 0 and NaN elsewhere: one shared reduction
    in the lanes whose |x| is within 708, two separate exponentials in the others. */
template <PedalIsa I, typename V>
__attribute__((always_inline)) inline void expPairPedalLanes(V x, V& plus, V& minus) noexcept
{
    expPairPedalLanesInRange<I>(x, plus, minus);
    const auto paired = pedalAtMost<I>(absPedalLanes(x), splatPedalLanes<V>(708.0));
    if (pedalLaneBits<I>(~paired) != 0) [[unlikely]]
    {
        plus = selectPedalLanes(paired, plus, expPedalLanes<I>(x));
        minus = selectPedalLanes(paired, minus, expPedalLanes<I>(V {} - x));
    }
}
} // namespace Corvane
