/*
 * Turns the drive position and two switch positions into the coefficients of a second-order analog
 * transfer function, then has the base class derive the digital ones.
 */
#include "amp/model/BrelanzaTollanOverdriveInterstage12Crunch.h"

#include <algorithm>

namespace Corvane
{
BrelanzaTollanOverdriveInterstage12Crunch::BrelanzaTollanOverdriveInterstage12Crunch(float sampleRate)
    : ParametricIIRFilter(sampleRate)
{
    // At 0.5 both switches already count as on, because updateCoefficients tests them with >= 0.5.
    parameters[driveParameter] = parameters[briteParameter] = parameters[boostParameter] = 0.5f;
    updateCoefficients();
}

void BrelanzaTollanOverdriveInterstage12Crunch::updateCoefficients()
{
    const float w = parameters[driveParameter];
    // Two straight lines meet at 0.1: w = 0.25 gives 0.05, and w = 1 gives 1.0, which the clamp
    // cuts to 0.995. Neither l nor u can therefore fall below about 2500.
    const float taper = w <= 0.5f ? (2.0f * w) * 0.1f : (w - 0.5f) * 1.8f + 0.1f;
    const double p = static_cast<double>(std::max(std::min(taper, 0.995f), 0.005f));
    const double l = 500000.0 * p;
    const double u = 500000.0 * (1.0 - p);
    // The off value is tiny but not zero, so the s squared terms survive and the filter stays
    // second order.
    const double e = parameters[briteParameter] >= 0.5f ? 4.7e-10 : 1e-15;
    const bool boost = parameters[boostParameter] >= 0.5f;
    const double f = boost ? 1.0 : 470000.0;
    const double g = boost ? 1e7 : 39000.0;

    constexpr double K1 = 179769633422.132;
    constexpr double K2 = 382488.573611161;
    constexpr double K3 = 31023.2774679862;
    constexpr double K4 = 0.0660069719317371;
    constexpr double K5 = 11.3482342363358;
    constexpr double K6 = 2.41451787125192e-5;
    const double S = l + u + g;
    const double P = f * g + u * g + u * f + l * g + l * f;
    const double Q = l * f * g + l * u * g + l * u * f;

    analogDenominator[0] = K1 * S + K2 * P;
    analogDenominator[1] = K3 * S + K4 * P + K5 * (l * g + l * u) + K1 * e * P + K6 * Q;
    analogDenominator[2] = K3 * e * P + K5 * e * Q;
    analogNumerator[0] = K2 * l * g;
    analogNumerator[1] = (K4 + K1 * e) * l * g;
    analogNumerator[2] = K3 * e * l * g;
    updateDigitalCoefficients();
}
} // namespace Corvane
