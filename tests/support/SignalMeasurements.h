#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace Corvane::test
{
/** Root mean square of x from index from to the end. */
inline double rms(const std::vector<double>& x, std::size_t from = 0)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

/** Amplitude of the component at exactly bin / size cycles per sample, by a
    single DFT bin; the phase index is reduced modulo size so it stays exact. */
inline double amplitudeAt(const double* x, std::size_t size, std::size_t bin)
{
    std::complex<double> sum = 0.0;
    for (std::size_t j = 0; j < size; ++j)
        sum += x[j] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((j * bin) % size) / static_cast<double>(size));
    return 2.0 * std::abs(sum) / static_cast<double>(size);
}
} // namespace Corvane::test
