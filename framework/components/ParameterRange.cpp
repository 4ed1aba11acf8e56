/*
 * Converts between real and normalised values by combining a linear position between min and max
 * with a taper.
 */
#include "framework/components/ParameterRange.h"

#include "framework/parameters/Taper.h"

namespace Corvane
{
float ParameterRange::realToNormalised(float real) const noexcept
{
    // An ordinary number in a range whose min equals max returns from these tests, before the
    // division by zero.
    if (real >= max)
        return 1.0f;
    if (real <= min)
        return 0.0f;
    return taperToNormalised((real - min) / (max - min), curve, curveA, curveB);
}

float ParameterRange::normalisedToReal(float normalised) const noexcept
{
    return min + taperFromNormalised(normalised, curve, curveA, curveB) * (max - min);
}
} // namespace Corvane
