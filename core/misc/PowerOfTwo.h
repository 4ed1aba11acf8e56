#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{

/** Sizes of transforms and scratch buffers, which come in powers of two. */
class PowerOfTwo
{
public:
    /** The smallest power of two not below n, at most 2^30 (1 for n <= 1). */
    static constexpr int32 atLeast(int32 n) noexcept
    {
        int32 p = 1;
        while (p < n && p < (1 << 30))
            p <<= 1;
        return p;
    }
};

} // namespace Corvane
