/*
 * Owns the coefficient and state memory that the 2x up- and downsampling routines work on, from
 * construction to destruction. The constructor interleaves the two chains and measures their
 * latency once; reset() only clears the history, so the filter itself stays usable.
 */
#include "dsp/oversampling/PolyphaseIIR2XResampler.h"

#include "core/memory/AlignedMemory.h"
#include "core/misc/Assert.h"
#include "dsp/oversampling/PolyphaseIIRDesign.h"

#include <cstring>

namespace Corvane
{

PolyphaseIIR2XResampler<double, 1>::PolyphaseIIR2XResampler(const double* chainA, const double* chainB, int32 sectionsPerChain)
    : latency(PolyphaseIIRDesign::computeStageLatency(chainA, chainB, sectionsPerChain)), sections(sectionsPerChain)
{
    CORVANE_ASSERT(sectionsPerChain >= 1);
    // Decided once per stage: a later allowWideVectors() call affects only stages built after it.
    useWideVectors = wideVectorsAllowed && __builtin_cpu_supports("avx");
    const auto pairs = static_cast<std::size_t>(2 * sections);
    // The cascades use aligned two-lane loads and stores, which fault on addresses that are not
    // multiples of 16.
    coefficients = allocateAligned<double>(pairs);
    leftInput = allocateAligned<double>(pairs);
    leftOutput = allocateAligned<double>(pairs);
    rightInput = allocateAligned<double>(pairs);
    rightOutput = allocateAligned<double>(pairs);
    // Two sections give { A0, B0, A1, B1 }, so the pair for section s starts at index 2s.
    for (int32 s = 0; s < sections; ++s)
    {
        coefficients[2 * s] = chainA[s];
        coefficients[2 * s + 1] = chainB[s];
    }
    reset();
}

PolyphaseIIR2XResampler<double, 1>::~PolyphaseIIR2XResampler()
{
    freeAligned(coefficients);
    freeAligned(leftInput);
    freeAligned(leftOutput);
    freeAligned(rightInput);
    freeAligned(rightOutput);
}

void PolyphaseIIR2XResampler<double, 1>::reset()
{
    // Inputs and outputs are cleared together because each section's previous input has to equal
    // the previous output of the section before it.
    const std::size_t bytes = static_cast<std::size_t>(2 * sections) * sizeof(double);
    std::memset(leftInput, 0, bytes);
    std::memset(leftOutput, 0, bytes);
    std::memset(rightInput, 0, bytes);
    std::memset(rightOutput, 0, bytes);
}

void PolyphaseIIR2XResampler<double, 1>::clearCoefficients()
{
    std::memset(coefficients, 0, static_cast<std::size_t>(2 * sections) * sizeof(double));
}

} // namespace Corvane
