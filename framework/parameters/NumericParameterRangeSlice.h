/*
 * Formats a position as text by running it through the slice's taper into its value range and
 * printing the result, with the unit appended on request.
 */
#pragma once

#include "framework/parameters/ParameterRangeSlice.h"
#include "framework/parameters/Taper.h"

namespace Corvane
{
// A slice that prints its value as a number with a printf format and a unit.
template <typename T>
class NumericParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    NumericParameterRangeSlice(T positionStart, T positionEnd, T valueStart, T valueEnd, int32 curveType,
                               float curveParameter1, float curveParameter2, bool startValueIncluded,
                               bool endValueIncluded, const String& unit_, const String& format_)
        : ParameterRangeSlice<T>(positionStart, positionEnd, valueStart, valueEnd, curveType, curveParameter1,
                                 curveParameter2, startValueIncluded, endValueIncluded),
          unit(unit_),
          format(format_)
    {
    }

    ~NumericParameterRangeSlice() override = default;

    T valueAt(T x) const
    {
        // The same mapping as GenericParameter::normalisedToValue, so that the printed number
        // agrees with the value; change both together.
        const T t = (x - this->positionStart) / (this->positionEnd - this->positionStart);
        return (this->valueEnd - this->valueStart)
                   * taperFromNormalised(t, this->curveType, T(this->curveParameter1), T(this->curveParameter2))
               + this->valueStart;
    }

    String toText(T x) const override
    {
        // The format receives a double, so it needs one floating-point conversion such as %.1f; a
        // null format prints six decimals.
        return String(static_cast<double>(valueAt(x)), format.isNull() ? "%f" : format.toUTF8());
    }

    String toTextWithUnit(T x) const override
    {
        // The trim also removes the joining space that is left over when the unit is empty.
        return unit.isNull() ? toText(x).trim(' ') : (toText(x) + " " + unit).trim(' ');
    }

    String unit;
    String format;
};
} // namespace Corvane
