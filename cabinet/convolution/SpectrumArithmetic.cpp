/*
 * Computes acc + a x b bin by bin on complex spectra held as separate real and imaginary arrays,
 * eight bins per step where the processor has AVX2 and FMA, else in a plain loop. Each call picks
 * its loop from a cached processor check and an atomic switch, so the choice can change between
 * calls but not within one. multiplyAccumulate passes the accumulator as the output too, so both
 * loops must read a step's inputs before they write its results.
 */
#include "cabinet/convolution/SpectrumArithmetic.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CORVANE_SPECTRUM_X86 1
#endif

namespace Corvane
{
namespace
{
// Four floats per step: compilers turn these into SSE on every x86-64.
void multiplyAddPlain(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* accRe,
                      const float* accIm, float* outRe, float* outIm, std::int32_t count) noexcept
{
    for (std::int32_t k = 0; k < count; ++k)
    {
        const float re = accRe[k] + (aRe[k] * bRe[k] - aIm[k] * bIm[k]);
        const float im = accIm[k] + (aRe[k] * bIm[k] + aIm[k] * bRe[k]);
        outRe[k] = re;
        outIm[k] = im;
    }
}

#ifdef CORVANE_SPECTRUM_X86
__attribute__((target("avx2,fma"))) void multiplyAddWide(const float* aRe, const float* aIm, const float* bRe,
                                                          const float* bIm, const float* accRe, const float* accIm,
                                                          float* outRe, float* outIm, std::int32_t count) noexcept
{
    // Steps by whole groups of eight with no tail loop: a count of 12 would read and write 16
    // floats.
    for (std::int32_t k = 0; k < count; k += 8)
    {
        const __m256 ar = _mm256_loadu_ps(aRe + k);
        const __m256 ai = _mm256_loadu_ps(aIm + k);
        const __m256 br = _mm256_loadu_ps(bRe + k);
        const __m256 bi = _mm256_loadu_ps(bIm + k);
        __m256 re = _mm256_fmadd_ps(ar, br, _mm256_loadu_ps(accRe + k));
        __m256 im = _mm256_fmadd_ps(ar, bi, _mm256_loadu_ps(accIm + k));
        // Subtracts ai * bi, the minus sign that i squared brings to the real part.
        re = _mm256_fnmadd_ps(ai, bi, re);
        im = _mm256_fmadd_ps(ai, br, im);
        _mm256_storeu_ps(outRe + k, re);
        _mm256_storeu_ps(outIm + k, im);
    }
}

std::atomic<bool> wideVectorsAllowed { true };

bool hasWideVectors() noexcept
{
    // The static is set on the first call, so later calls skip the processor query.
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    // Relaxed order is enough, as the flag guards no other data.
    return wide && wideVectorsAllowed.load(std::memory_order_relaxed);
}
#endif
} // namespace

void SpectrumArithmetic::allowWideVectors(bool allowed) noexcept
{
#ifdef CORVANE_SPECTRUM_X86
    wideVectorsAllowed.store(allowed, std::memory_order_relaxed);
#else
    (void) allowed;
#endif
}

void SpectrumArithmetic::multiplyAccumulate(const float* aRe, const float* aIm, const float* bRe, const float* bIm,
                                            float* accRe, float* accIm, std::int32_t count) noexcept
{
    multiplyAdd(aRe, aIm, bRe, bIm, accRe, accIm, accRe, accIm, count);
}

void SpectrumArithmetic::multiplyAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm,
                                     const float* accRe, const float* accIm, float* outRe, float* outIm,
                                     std::int32_t count) noexcept
{
#ifdef CORVANE_SPECTRUM_X86
    if (hasWideVectors())
    {
        multiplyAddWide(aRe, aIm, bRe, bIm, accRe, accIm, outRe, outIm, count);
        return;
    }
#endif
    multiplyAddPlain(aRe, aIm, bRe, bIm, accRe, accIm, outRe, outIm, count);
}

} // namespace Corvane
