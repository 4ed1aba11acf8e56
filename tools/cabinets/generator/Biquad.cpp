/*
 * Computes filter coefficients from a frequency, a width or gain and the sample rate, and runs the
 * resulting filter over a signal. Each design function works out its raw coefficients and passes
 * them through one scaling step, whose result the filter loop depends on. A filter keeps no signal
 * history between runs, so one object can serve several signals.
 */
#include "tools/cabinets/generator/Biquad.h"

#include <cmath>
#include <numbers>

namespace Corvane::generator
{
namespace
{
Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    // Dividing by a0 makes that coefficient 1, which is why the struct has no field for it and
    // apply() never divides.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

double omega(double fs, double f)
{
    return 2 * std::numbers::pi * f / fs;
}
} // namespace

Biquad Biquad::lowPass(double fs, double f, double q)
{
    const double w = omega(fs, f), c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highPass(double fs, double f, double q)
{
    const double w = omega(fs, f), c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::peaking(double fs, double f, double q, double gainDb)
{
    // The divisor is 40, not 20, because A acts twice, in the numerator and inverted in the
    // denominator. For 20 dB, A is about 3.16 and the gain at f is A * A = 10.
    const double A = std::pow(10, gainDb / 40), w = omega(fs, f), c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return normalised(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

Biquad Biquad::lowShelf(double fs, double f, double gainDb)
{
    const double A = std::pow(10, gainDb / 40), w = omega(fs, f), c = std::cos(w);
    // The square root of 2 fixes the shelf slope at 1, the steepest without a bump in the
    // response.
    const double alpha = std::sin(w) / 2 * std::sqrt(2.0), r = 2 * std::sqrt(A) * alpha;
    return normalised(A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - r),
                      (A + 1) + (A - 1) * c + r, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r);
}

Biquad Biquad::highShelf(double fs, double f, double gainDb)
{
    const double A = std::pow(10, gainDb / 40), w = omega(fs, f), c = std::cos(w);
    const double alpha = std::sin(w) / 2 * std::sqrt(2.0), r = 2 * std::sqrt(A) * alpha;
    return normalised(A * ((A + 1) + (A - 1) * c + r), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - r),
                      (A + 1) - (A - 1) * c + r, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - r);
}

void Biquad::apply(std::vector<double>& x) const
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x)
    {
        const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        // The input has to be saved before v is overwritten with the output below.
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}
} // namespace Corvane::generator
