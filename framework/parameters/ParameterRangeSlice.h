#pragma once

#include "core/misc/IntTypes.h"
#include "core/text/String.h"

namespace Corvane
{
// One part of a parameter's position range, with the values at its two ends and the
// taper between them. Subclasses print a number or a fixed label.
template <typename T>
class ParameterRangeSlice
{
public:
    ParameterRangeSlice(T positionStart_, T positionEnd_, T valueStart_, T valueEnd_, int32 curveType_,
                        float curveParameter1_, float curveParameter2_, bool startValueIncluded_,
                        bool endValueIncluded_)
        : positionStart(positionStart_),
          positionEnd(positionEnd_),
          valueStart(valueStart_),
          valueEnd(valueEnd_),
          curveType(curveType_),
          curveParameter1(curveParameter1_),
          curveParameter2(curveParameter2_),
          startValueIncluded(startValueIncluded_),
          endValueIncluded(endValueIncluded_)
    {
    }

    virtual ~ParameterRangeSlice() = default;

    // Compares the ten range fields only; a NaN makes slices unequal.
    virtual bool operator==(const ParameterRangeSlice& other) const
    {
        return positionStart == other.positionStart && positionEnd == other.positionEnd
               && endIncluded == other.endIncluded && valueStart == other.valueStart
               && valueEnd == other.valueEnd && curveType == other.curveType
               && curveParameter1 == other.curveParameter1 && curveParameter2 == other.curveParameter2
               && startValueIncluded == other.startValueIncluded && endValueIncluded == other.endValueIncluded;
    }

    virtual bool operator!=(const ParameterRangeSlice& other) const { return ! operator==(other); }
    virtual String toText(T position) const = 0;
    virtual String toTextWithUnit(T position) const { return toText(position); }

    bool holdsPosition(T x) const noexcept
    {
        return (positionStart <= x && x < positionEnd) || (x == positionEnd && endIncluded);
    }

    // A typed value on an end counts only when that end is included.
    bool holdsValue(T v) const noexcept
    {
        if (v == valueStart)
            return startValueIncluded;
        if (v == valueEnd)
            return endValueIncluded;
        return (valueStart < v && v < valueEnd) || (valueEnd < v && v < valueStart);
    }

    T positionStart;
    T positionEnd;
    bool endIncluded = false;
    T valueStart;
    T valueEnd;
    int32 curveType;
    float curveParameter1;
    float curveParameter2;
    bool startValueIncluded;
    bool endValueIncluded;
};
} // namespace Corvane
