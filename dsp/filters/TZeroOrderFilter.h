#pragma once

#include "dsp/filters/TBaseFilter.h"

namespace Corvane
{

/** Gain-only section: the cascade of a filter without poles. */
template <typename T>
class TZeroOrderFilter : public TBaseFilter<T>
{
public:
    TZeroOrderFilter() : TBaseFilter<T>(0, 0) {}

    T getPeakGain() const override { return this->digitalNumerator[0]; }
    T processSample(T x) override { return this->digitalNumerator[0] * x; }
};

} // namespace Corvane
