#pragma once

#include "core/misc/IntTypes.h"
#include "dsp/transposer/FilterBank.h"
#include "dsp/transposer/FrequencyShifter.h"

namespace Corvane
{
/** The filter-bank shifter's inner loops: every group's band-pass cascades
    of both banks, its oscillators and its frequency tracking, for n samples.
    lanes8 holds per sample the real part four times, then the imaginary part
    four times; lanes16 each of them eight times. The moved bands are added
    into laneSum4 (four lanes per sample) and, for the kernel that runs two
    groups at once, laneSum8 (eight lanes per sample). One kernel per
    instruction set; the caller picks the widest the processor runs. */
namespace FilterBankKernels
{
constexpr int32 maximumSections = 8;

void runGroupsPortable(FilterBank& realBank, FilterBank& imagBank, FrequencyShifter* const* shifters,
                       const float* gains, const float* lanes8, float* laneSum4, int32 n) noexcept;

/** Needs AVX2 and FMA. */
void runGroupsWide(FilterBank& realBank, FilterBank& imagBank, FrequencyShifter* const* shifters,
                   const float* gains, const float* lanes8, float* laneSum4, int32 n) noexcept;

/** Needs AVX-512F and VL, and four sections per band. */
void runGroupsWide32(FilterBank& realBank, FilterBank& imagBank, FrequencyShifter* const* shifters,
                     const float* gains, const float* lanes8, const float* lanes16, float* laneSum4,
                     float* laneSum8, int32 n) noexcept;
} // namespace FilterBankKernels
} // namespace Corvane
