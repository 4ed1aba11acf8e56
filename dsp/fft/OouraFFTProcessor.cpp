/*
 * Computes a real FFT of size n as a complex one of n/2 points, with even samples as real parts
 * and odd ones as imaginary parts. Forward calls copy the input into work, transform it there, and
 * separate the half spectrum from the bit-reversed result; inverse calls merge a spectrum into
 * work in bit-reversed order, transform back and scale. Small sink and source types adapt both
 * steps to the spectrum layouts. Each transform overwrites work, so an object can run just one at
 * a time, and setSize must have built the tables first.
 */
#include "dsp/fft/OouraFFTProcessor.h"

#include "core/memory/AlignedMemory.h"

#include <cassert>
#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <numbers>
#include <type_traits>

namespace Corvane
{

namespace
{
using Vec = __m128d; // one complex value {re, im}

// Both need 16-byte alignment, which work and the twiddle tables have. Callers' arrays are reached
// by scalar or unaligned access instead.
inline Vec load(const double* p) noexcept { return _mm_load_pd(p); }
inline void store(double* p, Vec v) noexcept { _mm_store_pd(p, v); }
inline Vec add(Vec a, Vec b) noexcept { return _mm_add_pd(a, b); }
inline Vec sub(Vec a, Vec b) noexcept { return _mm_sub_pd(a, b); }
inline Vec swapParts(Vec v) noexcept { return _mm_shuffle_pd(v, v, 1); }

// (re, im) * i = (-im, re)
inline Vec timesI(Vec v) noexcept { return _mm_xor_pd(swapParts(v), _mm_set_pd(0.0, -0.0)); }
// (re, im) * -i = (im, -re)
inline Vec timesMinusI(Vec v) noexcept { return _mm_xor_pd(swapParts(v), _mm_set_pd(-0.0, 0.0)); }

// A twiddle is stored as {re, re} and {-im, im} so that a product costs one shuffle.
inline Vec times(Vec a, const double* re, const double* im) noexcept
{
    // With a = (3, 4) and the twiddle -i, re holds {0, 0} and im holds {1, -1}. The first product
    // is zero and the swapped one is (4 * 1, 3 * -1) = (4, -3), which is (3 + 4i) * -i.
    return _mm_add_pd(_mm_mul_pd(a, load(re)), _mm_mul_pd(swapParts(a), load(im)));
}

inline Vec timesConjugate(Vec a, const double* re, const double* im) noexcept
{
    // Subtracting the swapped product flips the sign of the twiddle's imaginary part, so the
    // inverse stages can use the forward tables unchanged.
    return _mm_sub_pd(_mm_mul_pd(a, load(re)), _mm_mul_pd(swapParts(a), load(im)));
}

// One radix-4 stage of quarter length q (at least 2) over all groups. The
// twiddles of the stage are three {re, re} arrays and three {-im, im} arrays,
// each of 2q doubles, for w^j, w^2j and w^3j.
void forwardStageSse(double* data, std::uint64_t points, std::uint64_t q, const double* w) noexcept
{
    const std::uint64_t length = 4 * q;
    for (std::uint64_t base = 0; base < points; base += length)
    {
        // The quarters lie 2q doubles apart, because each of their q points takes two doubles.
        double* x0 = data + 2 * base;
        double* x1 = x0 + 2 * q;
        double* x2 = x1 + 2 * q;
        double* x3 = x2 + 2 * q;
        for (std::uint64_t j = 0; j < q; ++j)
        {
            const Vec a = load(x0 + 2 * j);
            const Vec b = load(x1 + 2 * j);
            const Vec c = load(x2 + 2 * j);
            const Vec d = load(x3 + 2 * j);
            const Vec t0 = add(a, c);
            const Vec t1 = sub(a, c);
            const Vec t2 = add(b, d);
            const Vec t3 = sub(b, d);
            store(x0 + 2 * j, add(t0, t2));
            // The second quarter gets the terms for frequencies 2 mod 4, hence w^2j, and the third
            // those for 1 mod 4. Storing the middle two in this order leaves the finished
            // transform in plain bit-reversed order, so one bit-reversal table serves with or
            // without a radix-2 stage.
            store(x1 + 2 * j, times(sub(t0, t2), w + 4 * q + 2 * j, w + 6 * q + 2 * j));
            store(x2 + 2 * j, times(add(t1, timesMinusI(t3)), w + 2 * j, w + 2 * q + 2 * j));
            store(x3 + 2 * j, times(add(t1, timesI(t3)), w + 8 * q + 2 * j, w + 10 * q + 2 * j));
        }
    }
}

// Undoes forwardStageSse up to a factor of 4: the conjugate twiddles come first, then the
// butterfly, with x1 again paired with w^2j and x2 with w^j. Over all stages the factors multiply
// to the number of points, which scale takes out at the end.
void inverseStageSse(double* data, std::uint64_t points, std::uint64_t q, const double* w) noexcept
{
    const std::uint64_t length = 4 * q;
    for (std::uint64_t base = 0; base < points; base += length)
    {
        double* x0 = data + 2 * base;
        double* x1 = x0 + 2 * q;
        double* x2 = x1 + 2 * q;
        double* x3 = x2 + 2 * q;
        for (std::uint64_t j = 0; j < q; ++j)
        {
            const Vec a = load(x0 + 2 * j);
            const Vec b = timesConjugate(load(x1 + 2 * j), w + 4 * q + 2 * j, w + 6 * q + 2 * j);
            const Vec c = timesConjugate(load(x2 + 2 * j), w + 2 * j, w + 2 * q + 2 * j);
            const Vec d = timesConjugate(load(x3 + 2 * j), w + 8 * q + 2 * j, w + 10 * q + 2 * j);
            const Vec s0 = add(a, b);
            const Vec s1 = sub(a, b);
            const Vec s2 = add(c, d);
            const Vec s3 = sub(c, d);
            store(x0 + 2 * j, add(s0, s2));
            store(x2 + 2 * j, sub(s0, s2));
            store(x1 + 2 * j, add(s1, timesI(s3)));
            store(x3 + 2 * j, add(s1, timesMinusI(s3)));
        }
    }
}

// x0 is left as it stands, because with three empty quarters its sum is the point itself. The
// caller must therefore have zeroed the first quarter from live on. The other quarters are written
// in full, so what an earlier transform left there does not matter.
void forwardFirstQuarterSse(double* data, std::uint64_t q, std::uint64_t live, const double* w) noexcept
{
    double* x0 = data;
    double* x1 = x0 + 2 * q;
    double* x2 = x1 + 2 * q;
    double* x3 = x2 + 2 * q;
    std::uint64_t j = 0;
    for (; j < live; ++j)
    {
        const Vec a = load(x0 + 2 * j);
        store(x1 + 2 * j, times(a, w + 4 * q + 2 * j, w + 6 * q + 2 * j));
        store(x2 + 2 * j, times(a, w + 2 * j, w + 2 * q + 2 * j));
        store(x3 + 2 * j, times(a, w + 8 * q + 2 * j, w + 10 * q + 2 * j));
    }
    const Vec zero = _mm_setzero_pd();
    for (; j < q; ++j)
    {
        store(x1 + 2 * j, zero);
        store(x2 + 2 * j, zero);
        store(x3 + 2 * j, zero);
    }
}

// Works out just the first output of each butterfly, a + b + c + d; the other three belong to
// quarters that the caller does not want. data is not changed, so the caller can still compute
// leftover points from it afterwards.
void inverseFirstQuarterSse(const double* data, std::uint64_t q, std::uint64_t count, const double* w, double scale,
                            double* output) noexcept
{
    const double* x0 = data;
    const double* x1 = x0 + 2 * q;
    const double* x2 = x1 + 2 * q;
    const double* x3 = x2 + 2 * q;
    const Vec s = _mm_set1_pd(scale);
    for (std::uint64_t j = 0; j < count; ++j)
    {
        const Vec a = load(x0 + 2 * j);
        const Vec b = timesConjugate(load(x1 + 2 * j), w + 4 * q + 2 * j, w + 6 * q + 2 * j);
        const Vec c = timesConjugate(load(x2 + 2 * j), w + 2 * j, w + 2 * q + 2 * j);
        const Vec d = timesConjugate(load(x3 + 2 * j), w + 8 * q + 2 * j, w + 10 * q + 2 * j);
        // output is the caller's array and need not be 16-byte aligned, hence the unaligned store.
        _mm_storeu_pd(output + 2 * j, _mm_mul_pd(s, add(add(a, b), add(c, d))));
    }
}

// The same stages two points at a time, where the processor has AVX. The
// arithmetic is the same per lane, so both paths give the same results.
#define CORVANE_AVX __attribute__((target("avx")))
using Vec2 = __m256d;

// The permutation acts within each 128-bit half, so each of the two complex values swaps its own
// parts and they do not mix.
CORVANE_AVX inline Vec2 swapParts2(Vec2 v) noexcept { return _mm256_permute_pd(v, 0x5); }
CORVANE_AVX inline Vec2 timesI2(Vec2 v) noexcept { return _mm256_xor_pd(swapParts2(v), _mm256_set_pd(0.0, -0.0, 0.0, -0.0)); }
CORVANE_AVX inline Vec2 timesMinusI2(Vec2 v) noexcept { return _mm256_xor_pd(swapParts2(v), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
CORVANE_AVX inline Vec2 times2(Vec2 a, const double* re, const double* im) noexcept
{
    // These loads need 32-byte boundaries. Stage offsets are multiples of 12 doubles, and with an
    // even q each sub-array spans a multiple of 4 doubles, so every load from the 32-byte-aligned
    // table falls on one.
    return _mm256_add_pd(_mm256_mul_pd(a, _mm256_load_pd(re)), _mm256_mul_pd(swapParts2(a), _mm256_load_pd(im)));
}
CORVANE_AVX inline Vec2 timesConjugate2(Vec2 a, const double* re, const double* im) noexcept
{
    return _mm256_sub_pd(_mm256_mul_pd(a, _mm256_load_pd(re)), _mm256_mul_pd(swapParts2(a), _mm256_load_pd(im)));
}

// Needs an even q, as j moves on two points per step; forwardStagesFrom deals with q = 1 before it
// picks a kernel. Call it only when useAvx is set, since a processor without AVX cannot execute
// these instructions.
CORVANE_AVX void forwardStageAvx(double* data, std::uint64_t points, std::uint64_t q, const double* w) noexcept
{
    const std::uint64_t length = 4 * q;
    for (std::uint64_t base = 0; base < points; base += length)
    {
        double* x0 = data + 2 * base;
        double* x1 = x0 + 2 * q;
        double* x2 = x1 + 2 * q;
        double* x3 = x2 + 2 * q;
        for (std::uint64_t j = 0; j < q; j += 2)
        {
            const Vec2 a = _mm256_load_pd(x0 + 2 * j);
            const Vec2 b = _mm256_load_pd(x1 + 2 * j);
            const Vec2 c = _mm256_load_pd(x2 + 2 * j);
            const Vec2 d = _mm256_load_pd(x3 + 2 * j);
            const Vec2 t0 = _mm256_add_pd(a, c);
            const Vec2 t1 = _mm256_sub_pd(a, c);
            const Vec2 t2 = _mm256_add_pd(b, d);
            const Vec2 t3 = _mm256_sub_pd(b, d);
            _mm256_store_pd(x0 + 2 * j, _mm256_add_pd(t0, t2));
            _mm256_store_pd(x1 + 2 * j, times2(_mm256_sub_pd(t0, t2), w + 4 * q + 2 * j, w + 6 * q + 2 * j));
            _mm256_store_pd(x2 + 2 * j, times2(_mm256_add_pd(t1, timesMinusI2(t3)), w + 2 * j, w + 2 * q + 2 * j));
            _mm256_store_pd(x3 + 2 * j, times2(_mm256_add_pd(t1, timesI2(t3)), w + 8 * q + 2 * j, w + 10 * q + 2 * j));
        }
    }
}

// Each group arrives as four finished sub-transforms of q points and leaves as one of 4q points,
// which is why the inverse runs its stages from short to long.
CORVANE_AVX void inverseStageAvx(double* data, std::uint64_t points, std::uint64_t q, const double* w) noexcept
{
    const std::uint64_t length = 4 * q;
    for (std::uint64_t base = 0; base < points; base += length)
    {
        double* x0 = data + 2 * base;
        double* x1 = x0 + 2 * q;
        double* x2 = x1 + 2 * q;
        double* x3 = x2 + 2 * q;
        for (std::uint64_t j = 0; j < q; j += 2)
        {
            const Vec2 a = _mm256_load_pd(x0 + 2 * j);
            const Vec2 b = timesConjugate2(_mm256_load_pd(x1 + 2 * j), w + 4 * q + 2 * j, w + 6 * q + 2 * j);
            const Vec2 c = timesConjugate2(_mm256_load_pd(x2 + 2 * j), w + 2 * j, w + 2 * q + 2 * j);
            const Vec2 d = timesConjugate2(_mm256_load_pd(x3 + 2 * j), w + 8 * q + 2 * j, w + 10 * q + 2 * j);
            const Vec2 s0 = _mm256_add_pd(a, b);
            const Vec2 s1 = _mm256_sub_pd(a, b);
            const Vec2 s2 = _mm256_add_pd(c, d);
            const Vec2 s3 = _mm256_sub_pd(c, d);
            _mm256_store_pd(x0 + 2 * j, _mm256_add_pd(s0, s2));
            _mm256_store_pd(x2 + 2 * j, _mm256_sub_pd(s0, s2));
            _mm256_store_pd(x1 + 2 * j, _mm256_add_pd(s1, timesI2(s3)));
            _mm256_store_pd(x3 + 2 * j, _mm256_add_pd(s1, timesMinusI2(s3)));
        }
    }
}

// The longest forward stage when only the first of its four quarters holds
// anything: each butterfly reduces to the point times its three twiddles.
// Points from `live` on are zero. Adding the zero quarters would change
// nothing, so the results are those of the full stage.
CORVANE_AVX void forwardFirstQuarterAvx(double* data, std::uint64_t q, std::uint64_t live, const double* w) noexcept
{
    double* x0 = data;
    double* x1 = x0 + 2 * q;
    double* x2 = x1 + 2 * q;
    double* x3 = x2 + 2 * q;
    std::uint64_t j = 0;
    // The caller rounds live up to whole pairs, so this loop stops exactly where the zero fill
    // takes over.
    for (; j < live; j += 2)
    {
        const Vec2 a = _mm256_load_pd(x0 + 2 * j);
        _mm256_store_pd(x1 + 2 * j, times2(a, w + 4 * q + 2 * j, w + 6 * q + 2 * j));
        _mm256_store_pd(x2 + 2 * j, times2(a, w + 2 * j, w + 2 * q + 2 * j));
        _mm256_store_pd(x3 + 2 * j, times2(a, w + 8 * q + 2 * j, w + 10 * q + 2 * j));
    }
    const __m256d zero = _mm256_setzero_pd();
    for (; j < q; j += 2)
    {
        _mm256_store_pd(x1 + 2 * j, zero);
        _mm256_store_pd(x2 + 2 * j, zero);
        _mm256_store_pd(x3 + 2 * j, zero);
    }
}

// The first quarter of the last inverse stage, scaled, into output[0 .. 2 count).
CORVANE_AVX void inverseFirstQuarterAvx(const double* data, std::uint64_t q, std::uint64_t count, const double* w,
                                        double scale, double* output) noexcept
{
    const double* x0 = data;
    const double* x1 = x0 + 2 * q;
    const double* x2 = x1 + 2 * q;
    const double* x3 = x2 + 2 * q;
    const __m256d s = _mm256_set1_pd(scale);
    // An odd count would write one point beyond the 2 * count doubles of output, so the caller
    // passes whole pairs and finishes the rest itself.
    for (std::uint64_t j = 0; j < count; j += 2)
    {
        const Vec2 a = _mm256_load_pd(x0 + 2 * j);
        const Vec2 b = timesConjugate2(_mm256_load_pd(x1 + 2 * j), w + 4 * q + 2 * j, w + 6 * q + 2 * j);
        const Vec2 c = timesConjugate2(_mm256_load_pd(x2 + 2 * j), w + 2 * j, w + 2 * q + 2 * j);
        const Vec2 d = timesConjugate2(_mm256_load_pd(x3 + 2 * j), w + 8 * q + 2 * j, w + 10 * q + 2 * j);
        _mm256_storeu_pd(output + 2 * j,
                         _mm256_mul_pd(s, _mm256_add_pd(_mm256_add_pd(a, b), _mm256_add_pd(c, d))));
    }
}

// splitSpectrum and mergeSpectrum for split double spectra, bins k and k + 1
// (and their mirrors m - k, m - k - 1) per step, for 1 <= k < k + 1 < m / 2.
// The same arithmetic per lane as the one-bin forms. Return the first k left.
CORVANE_AVX inline Vec2 pairOf(Vec lo, Vec hi) noexcept
{
    // The cast leaves the upper half undefined; the insert then fills it with hi.
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
}

CORVANE_AVX std::uint64_t splitPairsAvx(const double* z, const std::uint32_t* rev, const double* tw,
                                        std::uint64_t points, double* real, double* imaginary) noexcept
{
    const Vec2 half = _mm256_set1_pd(0.5);
    const Vec2 conjugateMask = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    std::uint64_t k = 1;
    // With 16 points the steps start at k = 1, 3 and 5, which covers bins 1 to 6 and their mirrors
    // 15 to 10, and 7 is returned. The middle bin 8 is its own mirror, so it is left to the
    // one-bin loop together with bin 7.
    for (; k + 1 < points / 2; k += 2)
    {
        const std::uint64_t c = points - k;
        const Vec2 zk = pairOf(load(z + 2 * rev[k]), load(z + 2 * rev[k + 1]));
        // The mirrors are loaded in the order c, c - 1, so that each lane holds Z[m-k] against its
        // own Z[k].
        const Vec2 zc = _mm256_xor_pd(pairOf(load(z + 2 * rev[c]), load(z + 2 * rev[c - 1])), conjugateMask);
        const Vec2 e = _mm256_mul_pd(half, _mm256_add_pd(zk, zc));
        const Vec2 o = _mm256_mul_pd(half, timesMinusI2(_mm256_sub_pd(zk, zc)));
        // The table has four doubles per bin, re pair then im pair, so the next bin's pairs lie
        // four doubles further on.
        const Vec2 twRe = pairOf(load(tw + 4 * k), load(tw + 4 * k + 4));
        const Vec2 twIm = pairOf(load(tw + 4 * k + 2), load(tw + 4 * k + 6));
        const Vec2 p = _mm256_add_pd(_mm256_mul_pd(o, twRe), _mm256_mul_pd(swapParts2(o), twIm));
        const Vec2 a = _mm256_add_pd(e, p);
        const Vec2 b = _mm256_xor_pd(_mm256_sub_pd(e, p), conjugateMask);
        const Vec a0 = _mm256_castpd256_pd128(a), a1 = _mm256_extractf128_pd(a, 1);
        const Vec b0 = _mm256_castpd256_pd128(b), b1 = _mm256_extractf128_pd(b, 1);
        _mm_storeu_pd(real + k, _mm_unpacklo_pd(a0, a1));
        _mm_storeu_pd(imaginary + k, _mm_unpackhi_pd(a0, a1));
        // b holds the results for c and c - 1 in that order, while memory runs upwards from c - 1,
        // so the halves are exchanged on the way out.
        _mm_storeu_pd(real + c - 1, _mm_unpacklo_pd(b1, b0));
        _mm_storeu_pd(imaginary + c - 1, _mm_unpackhi_pd(b1, b0));
    }
    return k;
}

CORVANE_AVX std::uint64_t mergePairsAvx(double* z, const std::uint32_t* rev, const double* tw, std::uint64_t points,
                                        const double* real, const double* imaginary) noexcept
{
    const Vec2 half = _mm256_set1_pd(0.5);
    const Vec2 conjugateMask = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    std::uint64_t k = 1;
    for (; k + 1 < points / 2; k += 2)
    {
        const std::uint64_t c = points - k;
        const Vec reK = _mm_loadu_pd(real + k), imK = _mm_loadu_pd(imaginary + k);
        // This reads bins c - 1 and c. The high unpack below then yields bin c, the mirror of k,
        // and puts it in the lower lane beside k.
        const Vec reC = _mm_loadu_pd(real + c - 1), imC = _mm_loadu_pd(imaginary + c - 1);
        const Vec2 xk = pairOf(_mm_unpacklo_pd(reK, imK), _mm_unpackhi_pd(reK, imK));
        const Vec2 xc = _mm256_xor_pd(pairOf(_mm_unpackhi_pd(reC, imC), _mm_unpacklo_pd(reC, imC)), conjugateMask);
        const Vec2 e = _mm256_mul_pd(half, _mm256_add_pd(xk, xc));
        const Vec2 d = _mm256_mul_pd(half, _mm256_sub_pd(xk, xc));
        const Vec2 twRe = pairOf(load(tw + 4 * k), load(tw + 4 * k + 4));
        const Vec2 twIm = pairOf(load(tw + 4 * k + 2), load(tw + 4 * k + 6));
        const Vec2 o = _mm256_sub_pd(_mm256_mul_pd(d, twRe), _mm256_mul_pd(swapParts2(d), twIm));
        const Vec2 low = _mm256_add_pd(e, timesI2(o));
        const Vec2 high = _mm256_add_pd(_mm256_xor_pd(e, conjugateMask), timesI2(_mm256_xor_pd(o, conjugateMask)));
        // Neighbouring bins land far apart in bit-reversed order, so each point needs a 16-byte
        // store of its own.
        store(z + 2 * rev[k], _mm256_castpd256_pd128(low));
        store(z + 2 * rev[k + 1], _mm256_extractf128_pd(low, 1));
        store(z + 2 * rev[c], _mm256_castpd256_pd128(high));
        store(z + 2 * rev[c - 1], _mm256_extractf128_pd(high, 1));
    }
    return k;
}
#undef CORVANE_AVX

// Gives the exponent of a power of two: 1 gives 0 and 32 gives 5. A value in between is rounded
// up.
int log2Of(std::uint64_t n) noexcept
{
    int bits = 0;
    while ((std::uint64_t { 1 } << bits) < n)
        ++bits;
    return bits;
}

// Radix-4 stage lengths: 4^(s+1), times 2 when an odd power of two leaves a radix-2 stage.
inline std::uint64_t stageLength(int stage, bool hasRadix2) noexcept
{
    // 32 points have 5 bits, so radix-4 stages of length 8 and 32 sit on top of a radix-2 stage;
    // 16 points have 4 bits and stages of length 4 and 16. The last stage's length equals the
    // number of points.
    return (std::uint64_t { 4 } << (2 * stage)) << (hasRadix2 ? 1 : 0);
}

inline Vec conjugate(Vec v) noexcept { return _mm_xor_pd(v, _mm_set_pd(-0.0, 0.0)); }
inline double realOf(Vec v) noexcept { return _mm_cvtsd_f64(v); }
inline double imagOf(Vec v) noexcept { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

// Receives the bins from splitSpectrum for the split layout. Both arrays need half + 1 values, as
// edges also writes bin n/2. The transform itself runs in double, so float results are rounded
// just once, here.
template <typename T>
struct SplitSink
{
    T* real;
    T* imaginary;
    std::uint64_t half;

    void edges(double first, double last) const noexcept
    {
        real[0] = static_cast<T>(first);
        imaginary[0] = 0;
        real[half] = static_cast<T>(last);
        imaginary[half] = 0;
    }
    void put(std::uint64_t k, Vec x) const noexcept
    {
        real[k] = static_cast<T>(realOf(x));
        imaginary[k] = static_cast<T>(imagOf(x));
    }
};

// The package layout: the sine sums, i.e. the negated imaginary parts.
template <typename T>
struct InterleavedSink
{
    T* out;
    std::uint64_t half;

    void edges(double first, double last) const noexcept
    {
        out[0] = static_cast<T>(first);
        out[1] = 0;
        // The last bin takes indices n and n + 1, so a buffer transformed in place must hold n + 2
        // values although the signal fills only n.
        out[2 * half] = static_cast<T>(last);
        out[2 * half + 1] = 0;
    }
    void put(std::uint64_t k, Vec x) const noexcept
    {
        if constexpr (std::is_same_v<T, double>)
        {
            // Conjugating gives the layout's negated imaginary part, and one store writes both
            // parts without any need for alignment.
            _mm_storeu_pd(out + 2 * k, conjugate(x));
        }
        else
        {
            out[2 * k] = static_cast<T>(realOf(x));
            out[2 * k + 1] = static_cast<T>(-imagOf(x));
        }
    }
};

// Feeds mergeSpectrum from the split layout. For bins 0 and n/2 just the real parts are read: a
// real signal has no imaginary part there, so whatever the caller left in those two places is
// ignored.
template <typename T>
struct SplitSource
{
    const T* real;
    const T* imaginary;
    std::uint64_t half;

    double first() const noexcept { return real[0]; }
    double last() const noexcept { return real[half]; }
    Vec get(std::uint64_t k) const noexcept
    {
        return _mm_set_pd(static_cast<double>(imaginary[k]), static_cast<double>(real[k]));
    }
};

// Reads the layout that InterleavedSink<double> writes; conjugating a second time turns the stored
// -Im X[k] back into Im X[k].
struct InterleavedSource
{
    const double* in;
    std::uint64_t half;

    double first() const noexcept { return in[0]; }
    double last() const noexcept { return in[2 * half]; }
    Vec get(std::uint64_t k) const noexcept { return conjugate(_mm_loadu_pd(in + 2 * k)); }
};
} // namespace

OouraFFTProcessor::OouraFFTProcessor(std::uint64_t n)
{
    setSize(n);
}

OouraFFTProcessor::OouraFFTProcessor(const OouraFFTProcessor& other)
{
    // The tables follow from the size alone, so a copy builds its own instead of sharing pointers
    // that both destructors would free. An empty source is skipped, because setSize expects a
    // power of two of at least 2.
    if (other.size != 0)
        setSize(other.size);
}

OouraFFTProcessor& OouraFFTProcessor::operator=(const OouraFFTProcessor& other)
{
    // With equal sizes there is nothing to do: the tables would come out the same, and the
    // contents of work matter only within a single transform.
    if (this != &other && other.size != size)
    {
        if (other.size == 0)
        {
            release();
            size = 0;
            scale = 0.0f;
        }
        else
        {
            setSize(other.size);
        }
    }
    return *this;
}

OouraFFTProcessor::~OouraFFTProcessor()
{
    release();
}

// The pointers are nulled so that a later release, from setSize or the destructor, does not free
// them again. size is left alone, so a caller that keeps the object must set it to match.
void OouraFFTProcessor::release() noexcept
{
    freeAligned(bitReversal);
    freeAligned(stageTwiddles);
    freeAligned(splitTwiddles);
    freeAligned(work);
    bitReversal = nullptr;
    stageTwiddles = nullptr;
    splitTwiddles = nullptr;
    work = nullptr;
}

// Allocates and replaces the tables, so it must not overlap a transform on the same object. size
// is stored before buildTables, which reads it. scale is the reciprocal of the n/2 complex points
// and itself a power of two, so float holds it exactly: n = 1024 gives 1/512.
void OouraFFTProcessor::setSize(std::uint64_t n)
{
    if (n == size)
        return;
    assert(n >= 2 && (n & (n - 1)) == 0);

    release();
    size = n;
    scale = 2.0f / static_cast<float>(n);
    buildTables();
}

void OouraFFTProcessor::buildTables()
{
    const std::uint64_t points = size / 2;
    const int bits = log2Of(points);
    numRadix4Stages = bits / 2;
    // Chosen here along with the tables; the stage functions then just test the flag for each
    // stage.
    useAvx = wideVectorsAllowed && __builtin_cpu_supports("avx");
    hasRadix2Stage = (bits % 2) != 0;

    bitReversal = allocateAligned<std::uint32_t>(points);
    for (std::uint64_t k = 0; k < points; ++k)
    {
        // With 8 points there are 3 bits: k = 1 (001) maps to 4 (100), 3 (011) to 6 (110), and 2
        // to itself. The map is its own inverse, so one table serves the reads in splitSpectrum
        // and the writes in mergeSpectrum.
        std::uint64_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((k >> b) & 1u) << (bits - 1 - b);
        bitReversal[k] = static_cast<std::uint32_t>(reversed);
    }

    std::uint64_t twiddleDoubles = 0;
    for (int s = 0; s < numRadix4Stages; ++s)
    {
        stageOffset[s] = static_cast<int>(twiddleDoubles);
        // Three twiddle powers of four doubles each make 12 per j. For 32 points q is 2 and then
        // 8, so the stages start at 0 and 24 and the table holds 120 doubles.
        twiddleDoubles += 12 * (stageLength(s, hasRadix2Stage) / 4);
    }
    // Sizes 2 and 4 have no radix-4 stage; a count of one stands in for zero, for which
    // allocateAligned returns null.
    stageTwiddles = allocateAligned<double>(twiddleDoubles == 0 ? 1 : twiddleDoubles, 32);
    for (int s = 0; s < numRadix4Stages; ++s)
    {
        const std::uint64_t length = stageLength(s, hasRadix2Stage);
        const std::uint64_t q = length / 4;
        double* w = stageTwiddles + stageOffset[s];
        for (int p = 1; p <= 3; ++p)
        {
            // The powers follow one another: w^j at 0, w^2j at 4q and w^3j at 8q, each with its re
            // pairs first and its im pairs 2q doubles later. The stage kernels have these offsets
            // written out, so the two must change together.
            double* re = w + 4 * q * static_cast<std::uint64_t>(p - 1);
            double* im = re + 2 * q;
            for (std::uint64_t j = 0; j < q; ++j)
            {
                const double angle = -2.0 * std::numbers::pi * static_cast<double>(p * j) / static_cast<double>(length);
                re[2 * j] = re[2 * j + 1] = std::cos(angle);
                im[2 * j] = -std::sin(angle);
                im[2 * j + 1] = std::sin(angle);
            }
        }
    }

    // These are the W^k that join the even and odd samples, so their angle is taken over n, not
    // over the n/2 points. Entries up to the middle bin are enough, because splitSpectrum and
    // mergeSpectrum handle each k together with its mirror.
    const std::uint64_t quarter = points / 2;
    splitTwiddles = allocateAligned<double>(4 * (quarter + 1));
    for (std::uint64_t k = 0; k <= quarter; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
        splitTwiddles[4 * k] = splitTwiddles[4 * k + 1] = std::cos(angle);
        splitTwiddles[4 * k + 2] = -std::sin(angle);
        splitTwiddles[4 * k + 3] = std::sin(angle);
    }

    // Holds the n/2 complex points; the AVX kernels load and store them on 32-byte boundaries.
    work = allocateAligned<double>(size, 32);
}

// Takes natural order and leaves bit-reversed order. The stages must run from long to short, since
// each one splits its groups into the independent, shorter groups of the next. Starting below the
// longest stage assumes that the longer ones are already done, as they are after a first-quarter
// kernel.
void OouraFFTProcessor::forwardStagesFrom(int firstStage) noexcept
{
    const std::uint64_t points = size / 2;
    double* const data = work;

    for (int s = firstStage; s >= 0; --s)
    {
        const std::uint64_t length = stageLength(s, hasRadix2Stage);
        const std::uint64_t q = length / 4;
        const double* const w = stageTwiddles + stageOffset[s];
        if (q == 1)
        {
            // The shortest stage: every twiddle is 1.
            for (double* x = data; x < data + 2 * points; x += 8)
            {
                // Points 1, 2, 3, 4 give t0 = 4, t1 = -2, t2 = 6 and t3 = -2, so the four places
                // receive 10, -2, -2 + 2i and -2 - 2i, which are bins 0, 2, 1 and 3.
                const Vec t0 = add(load(x), load(x + 4));
                const Vec t1 = sub(load(x), load(x + 4));
                const Vec t2 = add(load(x + 2), load(x + 6));
                const Vec t3 = sub(load(x + 2), load(x + 6));
                store(x, add(t0, t2));
                store(x + 2, sub(t0, t2));
                store(x + 4, add(t1, timesMinusI(t3)));
                store(x + 6, add(t1, timesI(t3)));
            }
            continue;
        }
        if (useAvx)
            forwardStageAvx(data, points, q, w);
        else
            forwardStageSse(data, points, q, w);
    }

    if (hasRadix2Stage)
    {
        // Neighbouring points form two-point transforms, which need no twiddles. As the shortest
        // stage it comes last here and first in the inverse.
        for (std::uint64_t k = 0; k < points; k += 2)
        {
            const Vec a = load(data + 2 * k);
            const Vec b = load(data + 2 * k + 2);
            store(data + 2 * k, add(a, b));
            store(data + 2 * k + 2, sub(a, b));
        }
    }
}

// Runs forwardStagesFrom backwards, from bit-reversed to natural order and without scaling.
// endStage is exclusive: numRadix4Stages runs them all, and one less leaves the longest stage to
// performRealInverseTransformTruncated.
void OouraFFTProcessor::inverseStagesTo(int endStage) noexcept
{
    const std::uint64_t points = size / 2;
    double* const data = work;

    if (hasRadix2Stage)
    {
        for (std::uint64_t k = 0; k < points; k += 2)
        {
            const Vec a = load(data + 2 * k);
            const Vec b = load(data + 2 * k + 2);
            store(data + 2 * k, add(a, b));
            store(data + 2 * k + 2, sub(a, b));
        }
    }

    for (int s = 0; s < endStage; ++s)
    {
        const std::uint64_t length = stageLength(s, hasRadix2Stage);
        const std::uint64_t q = length / 4;
        const double* const w = stageTwiddles + stageOffset[s];
        if (q == 1)
        {
            for (double* x = data; x < data + 2 * points; x += 8)
            {
                // Bins 10, -2, -2 + 2i and -2 - 2i come back as 4, 8, 12 and 16, four times the
                // points 1 to 4. For these 4 points n is 8, and the scale of 2/8 removes the
                // factor.
                const Vec s0 = add(load(x), load(x + 2));
                const Vec s1 = sub(load(x), load(x + 2));
                const Vec s2 = add(load(x + 4), load(x + 6));
                const Vec s3 = sub(load(x + 4), load(x + 6));
                store(x, add(s0, s2));
                store(x + 4, sub(s0, s2));
                store(x + 2, add(s1, timesI(s3)));
                store(x + 6, add(s1, timesMinusI(s3)));
            }
            continue;
        }
        if (useAvx)
            inverseStageAvx(data, points, q, w);
        else
            inverseStageSse(data, points, q, w);
    }
}

// Separates the complex transform Z of the even/odd pairs into the half
// spectrum: X[k] = E + W^k O and X[m-k] = conj(E - W^k O), with
// E = (Z[k] + conj Z[m-k]) / 2, O = (Z[k] - conj Z[m-k]) / 2i, W = e^(-2 pi i/n).
template <typename Sink>
void OouraFFTProcessor::splitSpectrum(Sink&& sink) const
{
    const std::uint64_t points = size / 2;
    const double* const z = work;
    const std::uint32_t* const rev = bitReversal;
    const Vec half = _mm_set1_pd(0.5);

    // Z[0] holds the sum of the even samples in its real part and that of the odd samples in its
    // imaginary part. Their sum is bin 0 and their difference bin n/2, both real: samples 3 and 1
    // give 4 and 2.
    sink.edges(z[0] + z[1], z[0] - z[1]);
    std::uint64_t k = 1;
    // splitPairsAvx stores straight into two double arrays, so it fits this sink alone; the others
    // take their bins through put.
    if constexpr (std::is_same_v<std::decay_t<Sink>, SplitSink<double>>)
        if (useAvx)
            k = splitPairsAvx(z, rev, splitTwiddles, points, sink.real, sink.imaginary);
    // The middle bin is included. There k equals points - k, both puts address the same bin with
    // values that agree up to rounding, and the second one stands.
    for (; k <= points / 2; ++k)
    {
        const Vec zk = load(z + 2 * rev[k]);
        const Vec zc = conjugate(load(z + 2 * rev[points - k]));
        const Vec e = _mm_mul_pd(half, add(zk, zc));
        const Vec o = _mm_mul_pd(half, timesMinusI(sub(zk, zc)));
        const Vec p = times(o, splitTwiddles + 4 * k, splitTwiddles + 4 * k + 2);
        sink.put(k, add(e, p));
        sink.put(points - k, conjugate(sub(e, p)));
    }
}

// The reverse of splitSpectrum, writing Z in bit-reversed order for the
// decimation-in-time inverse: Z[k] = E + iO and Z[m-k] = conj E + i conj O,
// with E = (X[k] + conj X[m-k]) / 2 and O = (X[k] - conj X[m-k]) conj(W^k) / 2.
template <typename Source>
void OouraFFTProcessor::mergeSpectrum(Source&& source)
{
    const std::uint64_t points = size / 2;
    double* const z = work;
    const std::uint32_t* const rev = bitReversal;
    const Vec half = _mm_set1_pd(0.5);

    const double first = source.first();
    const double last = source.last();
    // Reverses the edges step: ends of 4 and 2 give back the point (3, 1). Point 0 is its own bit
    // reversal, so it needs no lookup.
    z[0] = 0.5 * (first + last);
    z[1] = 0.5 * (first - last);
    std::uint64_t k = 1;
    if constexpr (std::is_same_v<std::decay_t<Source>, SplitSource<double>>)
        if (useAvx)
            k = mergePairsAvx(z, rev, splitTwiddles, points, source.real, source.imaginary);
    for (; k <= points / 2; ++k)
    {
        const std::uint64_t c = points - k;
        const Vec xk = source.get(k);
        const Vec xc = conjugate(source.get(c));
        const Vec e = _mm_mul_pd(half, add(xk, xc));
        const Vec d = _mm_mul_pd(half, sub(xk, xc));
        const Vec o = timesConjugate(d, splitTwiddles + 4 * k, splitTwiddles + 4 * k + 2);
        // Results go only to work, and the source has been read in full before an output is
        // written. That is what allows the inverse to run within one buffer.
        store(z + 2 * rev[k], add(e, timesI(o)));
        store(z + 2 * rev[c], add(conjugate(e), timesI(conjugate(o))));
    }
}

template <typename T>
void OouraFFTProcessor::forward(const T* input)
{
    assert(size != 0);
    // Sample 2j becomes the real part of point j and sample 2j + 1 its imaginary part. Since the
    // whole input is copied before a sink writes, the output may share its storage.
    for (std::uint64_t j = 0; j < size; ++j)
        work[j] = static_cast<double>(input[j]);
    complexForward();
}

template <typename T>
void OouraFFTProcessor::inverse(T* output) const
{
    const double s = static_cast<double>(scale);
    // The points are back in natural order, so their real and imaginary parts read in sequence are
    // the even and odd samples.
    for (std::uint64_t j = 0; j < size; ++j)
        output[j] = static_cast<T>(s * work[j]);
}

void OouraFFTProcessor::performRealForwardTransform(const double* input, double* real, double* imaginary)
{
    forward(input);
    splitSpectrum(SplitSink<double> { real, imaginary, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInterleaved(const double* input, double* output)
{
    forward(input);
    splitSpectrum(InterleavedSink<double> { output, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInPlace(double* buffer)
{
    performRealForwardTransformInterleaved(buffer, buffer);
}

void OouraFFTProcessor::performRealForwardTransform(const float* input, float* real, float* imaginary)
{
    forward(input);
    splitSpectrum(SplitSink<float> { real, imaginary, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInterleaved(const float* input, float* output)
{
    forward(input);
    splitSpectrum(InterleavedSink<float> { output, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInPlace(float* buffer)
{
    performRealForwardTransformInterleaved(buffer, buffer);
}

void OouraFFTProcessor::performRealInverseTransform(double* output, const double* real, const double* imaginary)
{
    assert(size != 0);
    mergeSpectrum(SplitSource<double> { real, imaginary, size / 2 });
    complexInverse();
    inverse(output);
}

void OouraFFTProcessor::performRealInverseTransform(float* output, const float* real, const float* imaginary)
{
    assert(size != 0);
    mergeSpectrum(SplitSource<float> { real, imaginary, size / 2 });
    complexInverse();
    inverse(output);
}

// Expects the interleaved layout of n + 2 doubles. The signal replaces the first n, and the last
// two keep their spectrum values.
void OouraFFTProcessor::performRealInverseTransformInPlace(double* buffer)
{
    assert(size != 0);
    mergeSpectrum(InterleavedSource { buffer, size / 2 });
    complexInverse();
    inverse(buffer);
}

void OouraFFTProcessor::performRealForwardTransformZeroPadded(const double* input, std::uint64_t length, double* real,
                                                              double* imaginary)
{
    assert(size != 0 && length <= size);
    const std::uint64_t points = size / 2;
    const std::uint64_t q = points / 4;
    // length counts samples, two to a point, so the short path needs all the data within the first
    // quarter of the points. For n = 64 there are 32 points and q is 8, so up to 16 samples
    // qualify. Longer data and small transforms are padded with zeros and transformed in full.
    if (numRadix4Stages == 0 || q < 4 || length > points / 2)
    {
        for (std::uint64_t j = 0; j < length; ++j)
            work[j] = input[j];
        for (std::uint64_t j = length; j < size; ++j)
            work[j] = 0.0;
        complexForward();
    }
    else
    {
        // Whole pairs of points, so the wide kernel never runs past the data.
        const std::uint64_t live = std::min(q, ((length + 3) / 4) * 2);
        // With 5 samples live is 4: three points hold data, the third completed by a zero, and a
        // fourth makes up the pair.
        for (std::uint64_t j = 0; j < length; ++j)
            work[j] = input[j];
        // Zeros are needed only up to the end of the first quarter, as the kernels below write the
        // other three without reading them.
        for (std::uint64_t j = length; j < 2 * q; ++j)
            work[j] = 0.0;
        const int longest = numRadix4Stages - 1;
        const double* const w = stageTwiddles + stageOffset[longest];
        if (useAvx)
            forwardFirstQuarterAvx(work, q, live, w);
        else
            forwardFirstQuarterSse(work, q, live, w);
        forwardStagesFrom(longest - 1);
    }
    splitSpectrum(SplitSink<double> { real, imaginary, size / 2 });
}

void OouraFFTProcessor::performRealInverseTransformTruncated(double* output, std::uint64_t length, const double* real,
                                                             const double* imaginary)
{
    assert(size != 0 && length <= size);
    mergeSpectrum(SplitSource<double> { real, imaginary, size / 2 });
    const std::uint64_t points = size / 2;
    const std::uint64_t q = points / 4;
    const double s = static_cast<double>(scale);
    if (numRadix4Stages == 0 || q < 4 || length > points / 2)
    {
        complexInverse();
        for (std::uint64_t j = 0; j < length; ++j)
            output[j] = s * work[j];
        return;
    }
    const int longest = numRadix4Stages - 1;
    // Stops short of the longest stage, whose four quarters then hold finished sub-transforms. The
    // samples asked for all lie in its first quarter of outputs, so the rest of that stage is
    // never computed.
    inverseStagesTo(longest);
    const double* const w = stageTwiddles + stageOffset[longest];
    // Whole pairs of points go straight to the output; an odd tail goes
    // through the work buffer's unused second quarter.
    const std::uint64_t whole = (length / 4) * 2;
    // For a length of 10, whole is 4 points or 8 samples, and the last 2 samples are left to the
    // block below.
    if (useAvx)
        inverseFirstQuarterAvx(work, q, whole, w, s, output);
    else
        inverseFirstQuarterSse(work, q, whole, w, s, output);
    if (2 * whole < length)
    {
        // Points whole and whole + 1 are computed as in the kernels but into a local array, so
        // that nothing is written past output[length - 1]. Both lie inside the first quarter,
        // since whole is even and below the even q. One to three samples remain, so four places
        // suffice.
        double tail[4];
        const Vec a = load(work + 2 * whole);
        const Vec b = timesConjugate(load(work + 2 * q + 2 * whole), w + 4 * q + 2 * whole, w + 6 * q + 2 * whole);
        const Vec c = timesConjugate(load(work + 4 * q + 2 * whole), w + 2 * whole, w + 2 * q + 2 * whole);
        const Vec d = timesConjugate(load(work + 6 * q + 2 * whole), w + 8 * q + 2 * whole, w + 10 * q + 2 * whole);
        const Vec a1 = load(work + 2 * whole + 2);
        const Vec b1 = timesConjugate(load(work + 2 * q + 2 * whole + 2), w + 4 * q + 2 * whole + 2, w + 6 * q + 2 * whole + 2);
        const Vec c1 = timesConjugate(load(work + 4 * q + 2 * whole + 2), w + 2 * whole + 2, w + 2 * q + 2 * whole + 2);
        const Vec d1 = timesConjugate(load(work + 6 * q + 2 * whole + 2), w + 8 * q + 2 * whole + 2, w + 10 * q + 2 * whole + 2);
        const Vec sv = _mm_set1_pd(s);
        _mm_storeu_pd(tail, _mm_mul_pd(sv, add(add(a, b), add(c, d))));
        _mm_storeu_pd(tail + 2, _mm_mul_pd(sv, add(add(a1, b1), add(c1, d1))));
        for (std::uint64_t j = 2 * whole; j < length; ++j)
            output[j] = tail[j - 2 * whole];
    }
}

} // namespace Corvane
