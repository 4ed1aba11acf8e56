#pragma once

#include "framework/parameters/ParameterRangeSlice.h"

namespace Corvane
{
// A slice that shows a fixed label wherever the position lies in it.
template <typename T>
class LabeledParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    LabeledParameterRangeSlice(T positionStart, T positionEnd, const String& label_)
        : ParameterRangeSlice<T>(positionStart, positionEnd, T(0), T(1), 0, 0.0f, 0.0f, true, true), label(label_)
    {
    }

    String toText(T) const override { return label; }

    String label;
};
} // namespace Corvane
