/*
 * Finds the poles of a digital denominator by refining all roots together, and returns the largest
 * magnitude.
 */
#include "dsp/filters/FilterReference.h"

#include <algorithm>

namespace FilterReference
{
// Poles by Durand-Kerner on z^N + d1·z^(N−1) + … + dN, independent of the Laguerre finder.
double largestPoleMagnitude(const double* den, int order)
{
    // Trailing zero coefficients only add poles at z = 0, which cannot be the largest: 1, −0.5, 0
    // is treated as first order and gives 0.5.
    int n = order;
    while (n > 0 && den[n] == 0.0)
        --n;
    if (n == 0)
        return 0.0;
    std::vector<Complex> z(static_cast<size_t>(n));
    const Complex seed(0.4, 0.9);
    // Powers of the seed are distinct starting points; two equal ones would make the divisor q
    // zero.
    for (int i = 0; i < n; ++i)
        z[static_cast<size_t>(i)] = std::pow(seed, i);
    const auto p = [&](Complex x)
    {
        Complex sum = den[0] / den[0];
        for (int k = 1; k <= n; ++k)
            sum = sum * x + den[k] / den[0];
        return sum;
    };
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        for (int i = 0; i < n; ++i)
        {
            Complex q = 1.0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    q *= z[static_cast<size_t>(i)] - z[static_cast<size_t>(j)];
            z[static_cast<size_t>(i)] -= p(z[static_cast<size_t>(i)]) / q;
        }
    }
    double largest = 0.0;
    for (const Complex& root : z)
        largest = std::max(largest, std::abs(root));
    return largest;
}
} // namespace FilterReference
