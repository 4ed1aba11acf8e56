#pragma once

#include "framework/parameters/GenericParameter.h"

namespace Corvane
{
// A generic parameter built in one step from a range, a curve, a number of decimals
// and a unit: what value labels and sliders use to show and accept a control's value.
template <typename T>
class ParameterTextToValueMapper : public GenericParameter<T>
{
public:
    ParameterTextToValueMapper(T minimum, T maximum, int32 curveType, int decimals, const String& unit)
        : GenericParameter<T>("ParameterTextToValueMapper", T(0.5), makeRange(minimum, maximum, curveType), unit,
                              String("%.") + String(decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals), "%i") + "f")
    {
    }

private:
    static typename GenericParameter<T>::ValueRange makeRange(T minimum, T maximum, int32 curveType)
    {
        typename GenericParameter<T>::ValueRange range;
        range.valueStart = minimum;
        range.valueEnd = maximum;
        range.curveType = curveType;
        if (curveType >= 1 && curveType <= 4)
        {
            range.curveParameter1 = 9.0f;
            range.curveParameter2 = 0.0f;
        }
        else if (curveType == 5 || curveType == 6)
        {
            range.curveParameter1 = 0.5f;
            range.curveParameter2 = 0.1f;
        }
        return range;
    }
};
} // namespace Corvane
