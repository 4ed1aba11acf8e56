/*
 * Computes the second derivative M at each knot, zero at both ends, and turns it into four
 * coefficients per interval for evaluateInside.
 */
#pragma once

#include "amp/stages/SplineInterpolator.h"

#include <vector>

namespace Corvane
{
/** Natural cubic spline through evenly spaced knots, in the per-interval variable t = 0..1. */
template <typename T, int EndCondition>
class CubicInterpolator : public SplineInterpolator<T, 3, EndCondition>
{
public:
    CubicInterpolator(std::unique_ptr<T[]>&& xs, std::unique_ptr<T[]>&& ys, int count)
        : SplineInterpolator<T, 3, EndCondition>(std::move(xs), std::move(ys), count)
    {
        const T* x = this->x.get();
        const T* y = this->y.get();
        const int n = count;
        // M holds elimination factors on the way forward and second derivatives after the backward
        // pass.
        std::vector<T> M(size_t(n), T(0)), U(size_t(n), T(0));
        for (int i = 1; i < n - 1; ++i)
        {
            const T sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
            const T p = sig * M[i - 1] + 2;
            M[i] = (sig - 1) / p;
            U[i] = (6 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) / (x[i + 1] - x[i - 1])
                    - sig * U[i - 1])
                   / p;
        }
        M[n - 1] = 0;
        for (int i = n - 2; i >= 0; --i)
            M[i] = M[i] * M[i + 1] + U[i];
        for (int j = 0; j < n - 1; ++j)
        {
            const T h2 = (x[j + 1] - x[j]) * (x[j + 1] - x[j]);
            T* c = this->coefficients.get() + size_t(j) * 4;
            // For y = 0, 1, 0 at unit spacing M[1] is -3, so the first interval gets 0, 1.5, 0,
            // -0.5, which sum to 1 at t = 1. The last knot's set stays zero and is not read.
            c[0] = y[j];
            c[1] = y[j + 1] - y[j] - h2 * (2 * M[j] + M[j + 1]) / 6;
            c[2] = h2 * M[j] / 2;
            c[3] = h2 * (M[j + 1] - M[j]) / 6;
        }
    }
};
} // namespace Corvane
