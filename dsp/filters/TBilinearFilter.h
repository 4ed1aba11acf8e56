/*
 * Fixes the section order at one; by default the history then holds one past sample.
 */
#pragma once

#include "dsp/filters/TBaseFilter.h"

namespace Corvane
{

/** First-order section base. */
template <typename T>
class TBilinearFilter : public TBaseFilter<T>
{
public:
    explicit TBilinearFilter(int32 pastSamples = -1) : TBaseFilter<T>(1, pastSamples) {}
};

} // namespace Corvane
