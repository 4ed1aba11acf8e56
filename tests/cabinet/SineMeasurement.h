#pragma once

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace CabinetTest
{
// Steady-state gain at f of a block process: a unit sine runs through it for
// settle seconds, then the amplitude is read over whole periods by correlation.
inline double sineGain(const std::function<void(const float*, float*, int)>& process, double f, double fs,
                       double settleSeconds = 0.5, int block = 256)
{
    const int settle = static_cast<int>(settleSeconds * fs);
    const int periods = std::max(1, static_cast<int>(std::ceil(0.1 * f)));
    const int window = static_cast<int>(std::round(periods * fs / f));
    const int total = settle + window;
    std::vector<float> x(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * i / fs));
    std::vector<float> y(x.size());
    for (int done = 0; done < total; done += block)
        process(x.data() + done, y.data() + done, std::min(block, total - done));
    double c = 0.0;
    double s = 0.0;
    for (int i = settle; i < total; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * f * i / fs;
        c += y[static_cast<std::size_t>(i)] * std::cos(phase);
        s += y[static_cast<std::size_t>(i)] * std::sin(phase);
    }
    return 2.0 * std::hypot(c, s) / window;
}

inline double decibels(double gain)
{
    return 20.0 * std::log10(gain);
}
} // namespace CabinetTest
