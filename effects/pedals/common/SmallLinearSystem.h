#pragma once

#include <cmath>

namespace Corvane
{
/** Direct solve of the small Newton systems of the pedal circuits. Partial
    pivoting keeps the op-amp rows (open-loop gain 1e6 beside picosiemens) from
    swamping the others; the matrix and right-hand side are overwritten. */
template <int N>
struct SmallLinearSystem
{
    double a[N][N];
    double b[N];

    /** Solves a x = b into x. False when the matrix is singular or not finite. */
    bool solve(double (&x)[N]) noexcept
    {
        for (int col = 0; col < N; ++col)
        {
            int pivot = col;
            double best = std::abs(a[col][col]);
            for (int row = col + 1; row < N; ++row)
            {
                const double m = std::abs(a[row][col]);
                if (m > best)
                {
                    best = m;
                    pivot = row;
                }
            }
            if (!(best > 0.0) || !std::isfinite(best))
                return false;
            if (pivot != col)
            {
                for (int k = col; k < N; ++k)
                {
                    const double t = a[col][k];
                    a[col][k] = a[pivot][k];
                    a[pivot][k] = t;
                }
                const double t = b[col];
                b[col] = b[pivot];
                b[pivot] = t;
            }
            const double inv = 1.0 / a[col][col];
            for (int row = col + 1; row < N; ++row)
            {
                const double f = a[row][col] * inv;
                if (f == 0.0)
                    continue;
                for (int k = col + 1; k < N; ++k)
                    a[row][k] -= f * a[col][k];
                b[row] -= f * b[col];
            }
        }
        for (int row = N - 1; row >= 0; --row)
        {
            double s = b[row];
            for (int k = row + 1; k < N; ++k)
                s -= a[row][k] * x[k];
            x[row] = s / a[row][row];
        }
        return true;
    }
};
} // namespace Corvane
