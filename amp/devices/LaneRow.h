#pragma once

#include <cstring>
#include <immintrin.h>

// The lane helpers are always inlined, so the vector ABI of their signatures never
// reaches a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Corvane
{
/** One value per lane for four devices or sub-circuits side by side; aligned so that a
    row loads as two SSE pairs or one AVX vector. */
template <typename T>
struct alignas(32) LaneRow
{
    static constexpr int lanes = 4;
    T v[lanes];

    T& operator[](int i) noexcept { return v[i]; }
    const T& operator[](int i) const noexcept { return v[i]; }
};

/** Whether the wide builds may name AVX builtins here. clang checks a builtin's
    target in the function that names it, before inlining, so with clang the
    wide builds take the baseline forms, which give the same bits. */
#if defined(__clang__)
inline constexpr bool laneHelpersNameAvx = false;
#else
inline constexpr bool laneHelpersNameAvx = true;
#endif

/** Four lanes in registers: GCC lowers it to two SSE2 pairs on the baseline target and
    to one AVX register where the target has it. */
typedef double LaneVector __attribute__((vector_size(32)));

__attribute__((always_inline)) inline LaneVector loadLanes(const LaneRow<double>& row) noexcept
{
    LaneVector v;
    std::memcpy(&v, row.v, sizeof(v));
    return v;
}

__attribute__((always_inline)) inline void storeLanes(LaneRow<double>& row, LaneVector v) noexcept
{
    std::memcpy(row.v, &v, sizeof(v));
}

__attribute__((always_inline)) inline LaneVector splatLanes(double x) noexcept
{
    return LaneVector { x, x, x, x };
}

/** Square root of every lane; the argument must not be negative. Wide is for code that runs
    only on processors with AVX (the solvers' AVX2 build). */
template <bool Wide = false>
__attribute__((always_inline)) inline LaneVector sqrtLanes(LaneVector x) noexcept
{
    if constexpr (Wide && laneHelpersNameAvx)
    {
        return (LaneVector) __builtin_ia32_sqrtpd256((__v4df) x);
    }
    else
    {
        const __m128d lo = _mm_sqrt_pd(__builtin_shufflevector(x, x, 0, 1));
        const __m128d hi = _mm_sqrt_pd(__builtin_shufflevector(x, x, 2, 3));
        return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
    }
}

/** Result of comparing two lane vectors: all bits set in a lane where the comparison holds. */
typedef long long LaneMask __attribute__((vector_size(32)));

/** The four lanes of a comparison as bits 0..3. */
template <bool Wide = false>
__attribute__((always_inline)) inline int laneBits(LaneMask m) noexcept
{
    if constexpr (Wide && laneHelpersNameAvx)
    {
        return __builtin_ia32_movmskpd256((__v4df) m);
    }
    else
    {
        const LaneVector d = (LaneVector) m;
        return _mm_movemask_pd(__builtin_shufflevector(d, d, 0, 1))
               | (_mm_movemask_pd(__builtin_shufflevector(d, d, 2, 3)) << 2);
    }
}

__attribute__((always_inline)) inline LaneVector absLanes(LaneVector x) noexcept
{
    // Clear the sign bits.
    const LaneMask magnitude = ~(LaneMask) splatLanes(-0.0);
    return (LaneVector) ((LaneMask) x & magnitude);
}
} // namespace Corvane
