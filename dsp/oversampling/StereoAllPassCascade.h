/*
 * Doubles or halves the sample rate of a stereo block with two all-pass chains, A and B, per
 * channel. State loads the stored section states, step() pushes one vector through the cascade,
 * and store() writes the states back so the next block continues without a break. upsample() feeds
 * each input sample to both chains and interleaves their outputs; downsample() gives chain A the
 * even samples and chain B the odd ones, then averages the two.
 */
#pragma once

#include "core/misc/IntTypes.h"

#include <immintrin.h>

// Both channels of a 2x stage in one four-lane vector {left A, left B, right A,
// right B}, for processors with AVX. Per lane the arithmetic is that of
// AllPassPairCascade, so the results are the same.
#define CORVANE_STEREO_AVX __attribute__((target("avx")))

namespace Corvane::StereoAllPassCascade
{

CORVANE_STEREO_AVX inline __m256d join(const double* left, const double* right) noexcept
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(left)), _mm_loadu_pd(right), 1);
}

CORVANE_STEREO_AVX inline void split(__m256d v, double* left, double* right) noexcept
{
    _mm_storeu_pd(left, _mm256_castpd256_pd128(v));
    _mm_storeu_pd(right, _mm256_extractf128_pd(v, 1));
}

/** The section states of both channels, in registers for one block. */
template <int Sections>
struct State
{
    CORVANE_STEREO_AVX State(const double* coefficients, double* leftInput, double* leftOutput, double* rightInput,
                             double* rightOutput) noexcept
        : leftInput(leftInput), leftOutput(leftOutput), rightInput(rightInput), rightOutput(rightOutput)
    {
        for (int s = 0; s < Sections; ++s)
        {
            // Both channels share the coefficients, so the same pair {A, B} fills the low and the
            // high half.
            c[s] = join(coefficients + 2 * s, coefficients + 2 * s);
            y[s] = join(leftOutput + 2 * s, rightOutput + 2 * s);
        }
        // Only the first section needs its own previous input. For a later section it equals the
        // previous output of the section before, which y already holds.
        first = join(leftInput, rightInput);
    }

    CORVANE_STEREO_AVX void store() noexcept
    {
        split(first, leftInput, rightInput);
        for (int s = 0; s < Sections; ++s)
        {
            split(y[s], leftOutput + 2 * s, rightOutput + 2 * s);
            // The constructor reads back only the first input pair; these copies keep the rest of
            // the input arrays in step with the outputs.
            if (s + 1 < Sections)
                split(y[s], leftInput + 2 * (s + 1), rightInput + 2 * (s + 1));
        }
    }

    CORVANE_STEREO_AVX __m256d step(__m256d x) noexcept
    {
        __m256d previousInput = first;
        first = x;
        for (int s = 0; s < Sections; ++s)
        {
            // First-order all-pass: out = c (x - previous out) + previous x. With c = 0.5 and
            // cleared states, the inputs 1, 0 give 0.5, then (0 - 0.5) * 0.5 + 1 = 0.75.
            const __m256d out = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x, y[s]), c[s]), previousInput);
            // The old y[s] is the next section's previous input, so it must be saved before it is
            // overwritten.
            previousInput = y[s];
            y[s] = out;
            x = out;
        }
        return x;
    }

    double* leftInput;
    double* leftOutput;
    double* rightInput;
    double* rightOutput;
    __m256d c[Sections];
    __m256d y[Sections];
    __m256d first;
};

template <int Sections>
CORVANE_STEREO_AVX void upsample(const double* coefficients, double* leftInput, double* leftOutput, double* rightInput,
                                 double* rightOutput, const double* inL, const double* inR, double* outL, double* outR,
                                 int32 n) noexcept
{
    // Writes 2n samples per channel. The output must not share memory with the input: in place,
    // the first step would already overwrite inL[1].
    State<Sections> state(coefficients, leftInput, leftOutput, rightInput, rightOutput);
    for (int32 k = 0; k < n; ++k)
        split(state.step(_mm256_set_pd(inR[k], inR[k], inL[k], inL[k])), outL + 2 * k, outR + 2 * k);
    state.store();
}

template <int Sections>
CORVANE_STEREO_AVX void downsample(const double* coefficients, double* leftInput, double* leftOutput,
                                   double* rightInput, double* rightOutput, const double* inL, const double* inR,
                                   double* outL, double* outR, int32 n) noexcept
{
    State<Sections> state(coefficients, leftInput, leftOutput, rightInput, rightOutput);
    const __m128d half = _mm_set1_pd(0.5);
    // Taken before the first step, which replaces y: the last section still holds chain B's final
    // output of the previous block.
    const __m256d last = state.y[Sections - 1];
    // Chain B's outputs for the odd samples just before this block, {left, right}.
    __m128d previousB = _mm_unpackhi_pd(_mm256_castpd256_pd128(last), _mm256_extractf128_pd(last, 1));
    for (int32 k = 0; k < n; ++k)
    {
        const __m256d y = state.step(join(inL + 2 * k, inR + 2 * k));
        const __m128d lo = _mm256_castpd256_pd128(y);
        const __m128d hi = _mm256_extractf128_pd(y, 1);
        const __m128d a = _mm_unpacklo_pd(lo, hi);
        // Chain B enters one high-rate sample late, so out[k] = 0.5 A[k] + 0.5 B[k - 1]; previousB
        // carries that delay across block borders.
        const __m128d out = _mm_add_pd(_mm_mul_pd(half, a), _mm_mul_pd(half, previousB));
        _mm_store_sd(outL + k, out);
        _mm_storeh_pd(outR + k, out);
        previousB = _mm_unpackhi_pd(lo, hi);
    }
    state.store();
}

} // namespace Corvane::StereoAllPassCascade

#undef CORVANE_STEREO_AVX
