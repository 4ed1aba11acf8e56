#pragma once

#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace CabinetTest
{
using Corvane::test::uniformNoise;

// Linear convolution in double, summed over the non-zero input samples only,
// so that sparse test signals keep long responses cheap.
inline std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h, std::size_t outLength)
{
    std::vector<double> y(outLength, 0.0);
    for (std::size_t i = 0; i < x.size() && i < outLength; ++i)
    {
        if (x[i] == 0.0f)
            continue;
        const std::size_t end = std::min(h.size(), outLength - i);
        for (std::size_t k = 0; k < end; ++k)
            y[i + k] += static_cast<double>(x[i]) * static_cast<double>(h[k]);
    }
    return y;
}

// Largest difference relative to the largest reference magnitude.
inline double relativeError(const std::vector<float>& actual, const std::vector<double>& reference)
{
    double peak = 0.0;
    double worst = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        peak = std::max(peak, std::fabs(reference[i]));
        worst = std::max(worst, std::fabs(static_cast<double>(actual[i]) - reference[i]));
    }
    return peak > 0.0 ? worst / peak : worst;
}

inline bool allFinite(const float* x, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (! std::isfinite(x[i]))
            return false;
    return true;
}
} // namespace CabinetTest
