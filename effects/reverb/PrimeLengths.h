#pragma once

#include "core/misc/IntTypes.h"

#include <array>

namespace Corvane
{
/** The reverbs' delay lengths: runs of primes above a point that a control
    chooses, so no two lines share a factor and their echoes never line up. */
struct PrimeLengths
{
    static constexpr int tableSize = 1000;

    static const std::array<int32, tableSize>& primes() noexcept;

    /** Index of the smallest prime above trunc(2 v x base), in single precision. */
    static int firstIndex(float v, int32 base) noexcept;

    /** The j-th length: prime[first + j x step] scaled by rate / 44100 and truncated. */
    static int32 length(int first, int j, int32 step, float rate) noexcept;
};
} // namespace Corvane
