#pragma once

#include <cmath>

namespace Corvane
{
/** How a circuit's Newton iteration ends: the update tolerance in volts, whether
    an update equal to it still counts as converged, and the iteration limit. */
struct NewtonSettings
{
    double tolerance;
    bool inclusive;
    int maxIterations;
};

/** Newton's method on a small nodal system. `update` (x, delta) solves J delta = F
    at x (it may first limit x) by elimination along the circuit's fixed
    structure, and returns false when that system is singular; every variable
    then steps by -delta. True when every update is within the tolerance before
    the limit; a NaN update never is. */
template <int N, typename Update>
bool newtonSolve(double (&x)[N], const NewtonSettings& settings, Update&& update) noexcept
{
    for (int iteration = 0; iteration < settings.maxIterations; ++iteration)
    {
        double delta[N];
        if (!update(x, delta))
            return false;
        bool converged = true;
        for (int k = 0; k < N; ++k)
        {
            x[k] -= delta[k];
            const double m = std::abs(delta[k]);
            if (!(settings.inclusive ? m <= settings.tolerance : m < settings.tolerance))
                converged = false;
        }
        if (converged)
        {
            for (int k = 0; k < N; ++k)
                if (!std::isfinite(x[k]))
                    return false;
            return true;
        }
    }
    return false;
}

/** The 2 x 2 core left after eliminating a circuit's passive nodes, by Cramer's
    rule. False when it is singular or not finite. */
inline bool solve2x2(double a11, double a12, double a21, double a22, double b1, double b2, double& x1,
                     double& x2) noexcept
{
    const double det = a11 * a22 - a12 * a21;
    if (!(det != 0.0) || !std::isfinite(det))
        return false;
    const double inv = 1.0 / det;
    x1 = (b1 * a22 - a12 * b2) * inv;
    x2 = (a11 * b2 - a21 * b1) * inv;
    return true;
}
} // namespace Corvane
