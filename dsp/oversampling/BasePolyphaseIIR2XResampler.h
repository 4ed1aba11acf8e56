#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{

/** Interface of the oversampler's 2x stages. */
template <typename T>
class BasePolyphaseIIR2XResampler
{
public:
    virtual ~BasePolyphaseIIR2XResampler() = default;

    /** Clears the filter states of both channels. */
    virtual void reset() = 0;
    virtual void clearCoefficients() = 0;
    virtual void setBlockSize(int32 blockSize) = 0;
};

} // namespace Corvane
