/*
 * Sets the analog second-order polynomials from the tapered knob position and has the base class
 * turn them into digital coefficients.
 */
#include "effects/pedals/rattus/RattusDistortionOutputFilter.h"

#include "effects/pedals/rattus/RattusDistortionTaper.h"

#include <algorithm>

namespace Corvane
{
RattusDistortionOutputFilter::RattusDistortionOutputFilter(float sampleRate)
    : ParametricIIRFilter<double, 2, 1, TDFII, 0>(sampleRate)
{
    parameters[0] = 0.5f;
    updateCoefficients();
}

void RattusDistortionOutputFilter::updateCoefficients()
{
    const float t = std::clamp(rattusTaper(parameters[0]), 0.005f, 0.995f);
    const double c = t;
    const double u = (1.0 - c) * 100000.0;
    const double w = c * 100000.0;
    analogDenominator[0] = 201.2002002;
    // Since u + w = 100000 at any position, this stays near 24.56 and the poles do not move. Only
    // analogNumerator[2] follows the knob: position 0.5 gives c = 0.1 and w = 10000.
    analogDenominator[1] = u * 0.0002012002002 + (w * 0.0002012002002 + 4.43640445866404);
    analogDenominator[2] = u * 4.42640444866404e-6 + (w * 4.42640444866404e-6 + 0.000220000222200002);
    analogNumerator[0] = 0.0;
    analogNumerator[1] = 0.0;
    analogNumerator[2] = 4.40000444400004e-6 * w * 0.82;
    updateDigitalCoefficients();
}
} // namespace Corvane
