#pragma once

namespace Corvane
{
/** Parameters of a Shockley diode (or a pair built from one diode type). */
struct ShockleyDiodeRecord
{
    double Is; // saturation current (A)
    double k;  // 1 / (n * VT) (1/V)
    double g;  // parallel conductance (S)
};

/** Parameters of the quadratic (soft-knee) diode: a * w^2 + b * w + c above Vt. */
struct QuadraticDiodeRecord
{
    double a;  // A/V^2
    double b;  // A/V
    double c;  // A
    double Vt; // threshold (V)
};
} // namespace Corvane
