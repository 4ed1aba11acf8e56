#pragma once

#include "core/misc/IntTypes.h"

#include <emmintrin.h>

namespace Corvane
{

/** The section states of one channel of a 2x stage, held in registers for a
    block: both chains advance together as the two lanes of one vector. Each
    section is y = (x - y1) c + x1; a section's previous input is the
    previous output of the section before it, so only section 0 keeps its
    own. Running sample by sample through all sections lets the sections'
    recurrences overlap, and gives exactly the result of running section by
    section over the block. Sections is the count, or 0 for any count, with
    the states left in memory. */
template <int Sections>
class AllPassPairCascade
{
public:
    AllPassPairCascade(const double* coefficients, double* inputStates, double* outputStates, int32) noexcept
        : coefficients(coefficients), inputStates(inputStates), outputStates(outputStates)
    {
        firstInput = _mm_load_pd(inputStates);
        for (int s = 0; s < Sections; ++s)
            outputs[s] = _mm_load_pd(outputStates + 2 * s);
    }

    ~AllPassPairCascade()
    {
        _mm_store_pd(inputStates, firstInput);
        for (int s = 0; s < Sections; ++s)
        {
            _mm_store_pd(outputStates + 2 * s, outputs[s]);
            if (s + 1 < Sections)
                _mm_store_pd(inputStates + 2 * (s + 1), outputs[s]);
        }
    }

    __m128d lastOutput() const noexcept { return outputs[Sections - 1]; }

    __m128d step(__m128d x) noexcept
    {
        __m128d previousInput = firstInput;
        firstInput = x;
        for (int s = 0; s < Sections; ++s)
        {
            const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(x, outputs[s]), _mm_load_pd(coefficients + 2 * s)), previousInput);
            previousInput = outputs[s];
            outputs[s] = y;
            x = y;
        }
        return x;
    }

private:
    const double* coefficients;
    double* inputStates;
    double* outputStates;
    __m128d firstInput;
    __m128d outputs[Sections];
};

template <>
class AllPassPairCascade<0>
{
public:
    AllPassPairCascade(const double* coefficients, double* inputStates, double* outputStates, int32 sections) noexcept
        : coefficients(coefficients), inputStates(inputStates), outputStates(outputStates), sections(sections)
    {
    }

    __m128d lastOutput() const noexcept { return _mm_load_pd(outputStates + 2 * (sections - 1)); }

    __m128d step(__m128d x) noexcept
    {
        for (int32 s = 0; s < sections; ++s)
        {
            const __m128d x1 = _mm_load_pd(inputStates + 2 * s);
            const __m128d y1 = _mm_load_pd(outputStates + 2 * s);
            const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(x, y1), _mm_load_pd(coefficients + 2 * s)), x1);
            _mm_store_pd(inputStates + 2 * s, x);
            _mm_store_pd(outputStates + 2 * s, y);
            x = y;
        }
        return x;
    }

private:
    const double* coefficients;
    double* inputStates;
    double* outputStates;
    int32 sections;
};

/** Calls body with the cascade built for the given section count. */
template <typename Body>
void withAllPassPairCascade(const double* coefficients, double* inputStates, double* outputStates, int32 sections, Body&& body)
{
    switch (sections)
    {
        case 1: { AllPassPairCascade<1> c(coefficients, inputStates, outputStates, sections); body(c); break; }
        case 2: { AllPassPairCascade<2> c(coefficients, inputStates, outputStates, sections); body(c); break; }
        case 3: { AllPassPairCascade<3> c(coefficients, inputStates, outputStates, sections); body(c); break; }
        case 4: { AllPassPairCascade<4> c(coefficients, inputStates, outputStates, sections); body(c); break; }
        case 6: { AllPassPairCascade<6> c(coefficients, inputStates, outputStates, sections); body(c); break; }
        case 8: { AllPassPairCascade<8> c(coefficients, inputStates, outputStates, sections); body(c); break; }
        default: { AllPassPairCascade<0> c(coefficients, inputStates, outputStates, sections); body(c); break; }
    }
}

/** Calls body with two cascades of the same coefficients, one per channel, so
    that a stereo block runs both channels' recurrences side by side. */
template <typename Body>
void withAllPassPairCascades(const double* coefficients, double* leftInput, double* leftOutput, double* rightInput,
                             double* rightOutput, int32 sections, Body&& body)
{
    switch (sections)
    {
        case 1: { AllPassPairCascade<1> l(coefficients, leftInput, leftOutput, sections), r(coefficients, rightInput, rightOutput, sections); body(l, r); break; }
        case 2: { AllPassPairCascade<2> l(coefficients, leftInput, leftOutput, sections), r(coefficients, rightInput, rightOutput, sections); body(l, r); break; }
        case 4: { AllPassPairCascade<4> l(coefficients, leftInput, leftOutput, sections), r(coefficients, rightInput, rightOutput, sections); body(l, r); break; }
        case 8: { AllPassPairCascade<8> l(coefficients, leftInput, leftOutput, sections), r(coefficients, rightInput, rightOutput, sections); body(l, r); break; }
        default: { AllPassPairCascade<0> l(coefficients, leftInput, leftOutput, sections), r(coefficients, rightInput, rightOutput, sections); body(l, r); break; }
    }
}

} // namespace Corvane
