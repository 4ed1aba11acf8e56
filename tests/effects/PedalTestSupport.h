/*
 * Helpers that feed a signal through a processor and measure what comes back. A test builds an
 * input, passes it through the mono double path in one block, then reads gain from an impulse
 * response or from the settled part of a sine. Nothing is kept between calls except the state
 * inside the processor itself.
 */
#pragma once

#include "framework/processors/AudioProcessor.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Corvane::test
{
/** Runs a mono block through the processor's public double entry. */
inline std::vector<double> run(AudioProcessor& p, const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    // The block size is raised to the whole input first, so one process call covers it all.
    p.setBlockSize(static_cast<int>(in.size()));
    p.processMono(in.data(), out.data(), static_cast<int>(in.size()));
    return out;
}

inline std::vector<double> sine(double amplitude, double hz, double fs, int n, double offset = 0.0)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = offset + amplitude * std::sin(2.0 * std::numbers::pi * hz * i / fs);
    return x;
}

/** Complex response at hz of a measured impulse response. */
inline std::complex<double> responseAt(const std::vector<double>& h, double hz, double fs)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / fs;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -w * static_cast<double>(n));
    return sum;
}

inline double dB(double x)
{
    return 20.0 * std::log10(x);
}

/** Amplitude of the hz component of x[from..] by correlation over whole periods. */
inline double amplitudeAt(const std::vector<double>& x, std::size_t from, double hz, double fs)
{
    // The window is cut to whole periods, or leakage would bias the result: 1000 samples of 1 kHz
    // at 48 kHz hold 20.8 periods, so 20 periods or 960 samples are used. At least one full period
    // must follow from.
    const double w = 2.0 * std::numbers::pi * hz / fs;
    const std::size_t periods = static_cast<std::size_t>((x.size() - from) * hz / fs);
    const std::size_t n = static_cast<std::size_t>(std::floor(periods * fs / hz));
    std::complex<double> sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += x[from + i] * std::polar(1.0, -w * static_cast<double>(from + i));
    // A real sine splits its amplitude between +hz and -hz, hence the factor of 2.
    return 2.0 * std::abs(sum) / static_cast<double>(n);
}

inline bool allFiniteAndBounded(const std::vector<double>& y, double bound)
{
    // NaN compares false with any bound, so finiteness needs its own test.
    for (double v : y)
        if (!std::isfinite(v) || std::abs(v) > bound)
            return false;
    return true;
}
} // namespace Corvane::test
