/*
 * Turns the knob positions into the coefficients of a fourth-order analog transfer function, then
 * has the base class derive the digital ones. The constructor stores the parameters first because
 * updateCoefficients reads them at once. Index n of the analog arrays belongs to the n-th power of
 * s.
 */
#include "effects/pedals/scream/RU7ToneLevelCircuit.h"

namespace Corvane
{
namespace
{
// Pot positions stay off the ends, so neither half of a pot is ever 0 Ohm.
float limitPosition(float v) noexcept
{
    // NaN fails both comparisons below and would come back unchanged, so it is caught here and
    // becomes the upper limit.
    if (v != v)
        return 0.995f;
    return v < 0.005f ? 0.005f : (v > 0.995f ? 0.995f : v);
}
} // namespace

RU7ToneLevelCircuit::RU7ToneLevelCircuit(float sampleRate) : ParametricIIRFilter<double, 4, 3, TDFII, 0>(sampleRate)
{
    parameters[toneParameter] = 0.5f;
    parameters[levelParameter] = 0.5f;
    parameters[hotParameter] = 0.5f;
    updateCoefficients();
}

void RU7ToneLevelCircuit::updateCoefficients()
{
    const double t = limitPosition(parameters[toneParameter]);
    const double l = limitPosition(parameters[levelParameter]);
    const double Ch = parameters[hotParameter] >= 0.5f ? 1.4985507246376813e-07 : 2.2e-7;
    const double R1 = 1000.0, R2 = 10000.0, R3 = 510000.0, R4 = 220.0, Rf = 1000.0;
    const double C1 = 2.2e-7, C2 = 1e-6, C3 = 1e-7;
    // The halves of a pot sum to the whole: at t = 0.25 Ra is 5000 and Rb 15000, so T stays 20000
    // and P is 7.94e7.
    const double Ra = 20000.0 * t, Rb = 20000.0 * (1.0 - t);
    const double Rc = 100000.0 * l, Rd = 100000.0 * (1.0 - l);

    const double S = R1 + R2;
    const double T = Ra + Rb;
    const double P = Ra * Rb + R4 * T;
    const double Q = C2 * (Rc + Rd) + C3 * (Rc + R3);
    const double L = Rc * Rd + R3 * (Rc + Rd);
    const double R12 = R1 * R2;
    const double C23 = C2 * C3;

    analogDenominator[0] = S * T;
    analogDenominator[1] = S * T * Q + R12 * (Ch * T + C1 * Rb) + C1 * S * P;
    analogDenominator[2] = T * (C23 * S * L + Ch * R12 * Q) + C1 * P * (S * Q + Ch * R12) + C1 * R12 * Rb * Q;
    analogDenominator[3] = T * C23 * Ch * R12 * L + C1 * P * (C23 * S * L + Ch * R12 * Q) + C1 * C23 * R12 * Rb * L;
    analogDenominator[4] = C1 * C23 * Ch * R12 * L * P;
    // With the two lowest terms zero the filter passes no DC, and with the highest one zero its
    // gain falls off towards high frequencies.
    analogNumerator[0] = 0.0;
    analogNumerator[1] = 0.0;
    analogNumerator[2] = C23 * R2 * R3 * Rc * T;
    analogNumerator[3] = C1 * C23 * R2 * R3 * Rc * (P + Rf * Ra);
    analogNumerator[4] = 0.0;
    updateDigitalCoefficients();
}
} // namespace Corvane
