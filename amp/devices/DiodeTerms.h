#pragma once

#include <cmath>

namespace Corvane
{
/** The diode laws evaluated inline from a model's parameter array: the diode
    models call them, and a circuit's Newton update calls them directly so it makes
    no virtual call for them. Each gives the current from terminal 2 to terminal 1 for u = V2 - V1
    and its derivative by V2 (the one by V1 is its negative). */
struct DiodeTerms
{
    /** Shockley diode {Is, k, g}. */
    static void shockley(const double* p, double u, double& i, double& di) noexcept
    {
        const double e = std::exp(p[1] * u);
        i = p[0] * (e - 1.0) + p[2] * u;
        di = p[0] * p[1] * e + p[2];
    }

    /** Shockley diode {Is, k, g} for a clamp that mostly sits far in reverse:
        where k u < -40 the exponential (below 4.3e-18) is left out. The current is
        then -Is + g u and the slope g, bit for bit what the full law gives
        whenever Is k is below 13 g, as for every clamp here. */
    static void reverseBiasedShockley(const double* p, double u, double& i, double& di) noexcept
    {
        const double ku = p[1] * u;
        const double e = ku < -40.0 ? 0.0 : std::exp(ku);
        i = p[0] * (e - 1.0) + p[2] * u;
        di = p[0] * p[1] * e + p[2];
    }

    /** Symmetric Shockley pair {Is, k, g}: 2 (Is sinh(k u) + g u). */
    static void shockleyPair(const double* p, double u, double& i, double& di) noexcept
    {
        const double e = std::exp(p[1] * u);
        const double r = 1.0 / e;
        const double sinhKu = (e - r) * 0.5;
        const double coshKu = (e + r) * 0.5;
        i = 2.0 * (p[0] * sinhKu + p[2] * u);
        di = 2.0 * (p[0] * p[1] * coshKu + p[2]);
    }

    /** The symmetric Shockley pair with exp(-k u) as a second exponential instead
        of the reciprocal of the first: the two are independent, so a Newton chain
        waits for one exponential rather than an exponential and a division. Equal
        to shockleyPair up to rounding. */
    static void shockleyPairByTwoExps(const double* p, double u, double& i, double& di) noexcept
    {
        const double ku = p[1] * u;
        const double e = std::exp(ku);
        const double r = std::exp(-ku);
        i = 2.0 * (p[0] * ((e - r) * 0.5) + p[2] * u);
        di = 2.0 * (p[0] * p[1] * ((e + r) * 0.5) + p[2]);
    }

    /** Quadratic soft knee {a, b, c, Vt}. */
    static void quadratic(const double* p, double u, double& i, double& di) noexcept
    {
        const double w = u - p[3];
        if (w > 0.0)
        {
            i = (p[0] * w + p[1]) * w + p[2];
            di = 2.0 * p[0] * w + p[1];
        }
        else
        {
            i = p[2];
            di = 0.0;
        }
    }
};
} // namespace Corvane
