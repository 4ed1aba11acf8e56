#pragma once

#include "effects/pedals/common/SmallLinearSystem.h"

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

/** Newton's method on a small nodal system. `equations` (x, system) writes the
    residual F into system.b and its Jacobian into system.a (it may first limit
    x); every variable then steps by -J^-1 F. True when every update is within the tolerance before
    the limit; a NaN update never is. */
template <int N, typename Equations>
bool newtonSolve(double (&x)[N], const NewtonSettings& settings, Equations&& equations) noexcept
{
    for (int iteration = 0; iteration < settings.maxIterations; ++iteration)
    {
        SmallLinearSystem<N> system;
        equations(x, system);
        double delta[N];
        if (!system.solve(delta))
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
} // namespace Corvane
