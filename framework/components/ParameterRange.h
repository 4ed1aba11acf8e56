#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
// A parameter's range in real units and the taper between real and normalised values.
struct ParameterRange
{
    float min = 0.0f;
    float max = 1.0f;
    int32 curve = 0;
    float curveA = 0.0f;
    float curveB = 0.0f;
    // Carried unchanged; every declaration sets both.
    bool flag1 = true;
    bool flag2 = true;

    ParameterRange() = default;
    ParameterRange(float minimum, float maximum, int32 curveKind = 0, float a = 0.0f, float b = 0.0f,
                   bool f1 = true, bool f2 = true) noexcept
        : min(minimum), max(maximum), curve(curveKind), curveA(a), curveB(b), flag1(f1), flag2(f2)
    {
    }

    // At or above max gives exactly 1, at or below min exactly 0, whatever the curve.
    float realToNormalised(float real) const noexcept;
    // The normalised value is not clamped first.
    float normalisedToReal(float normalised) const noexcept;

    bool operator==(const ParameterRange& other) const noexcept = default;
};
} // namespace Corvane
