#pragma once

#include <cmath>
#include <vector>

namespace TransposerSignals
{
constexpr double pi = 3.14159265358979323846;

inline std::vector<double> sines(const std::vector<double>& frequencies, double fs, int length, double amplitude)
{
    std::vector<double> x(static_cast<std::size_t>(length), 0.0);
    for (double f : frequencies)
        for (int i = 0; i < length; ++i)
            x[static_cast<std::size_t>(i)] += amplitude * std::sin(2.0 * pi * f * i / fs);
    return x;
}

/** Magnitude of the Hann-windowed DTFT of x[from, from + length) at f,
    scaled so that a sine of amplitude a gives about a. */
inline double windowedMagnitude(const std::vector<double>& x, int from, int length, double f, double fs)
{
    double re = 0.0;
    double im = 0.0;
    // Both the window and the probe turn by recursive rotation.
    const double w = 2.0 * pi * f / fs;
    const double stepCos = std::cos(w);
    const double stepSin = std::sin(w);
    const double windowStep = 2.0 * pi / (length - 1);
    const double windowCos = std::cos(windowStep);
    const double windowSin = std::sin(windowStep);
    double c = 1.0, s = 0.0, wc = 1.0, ws = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double v = (0.5 - 0.5 * wc) * x[static_cast<std::size_t>(from + i)];
        re += v * c;
        im -= v * s;
        const double nc = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nc;
        const double nwc = wc * windowCos - ws * windowSin;
        ws = ws * windowCos + wc * windowSin;
        wc = nwc;
    }
    return std::sqrt(re * re + im * im) * 4.0 / length;
}

/** The frequency of the strongest component within `cents` of `expected`:
    a coarse scan, then a golden-section search on the windowed DTFT. */
inline double peakFrequency(const std::vector<double>& x, int from, int length, double expected, double fs,
                            double cents = 60.0)
{
    const double lo = expected * std::exp2(-cents / 1200.0);
    const double hi = expected * std::exp2(cents / 1200.0);
    const int steps = 60;
    double best = lo;
    double bestMagnitude = -1.0;
    for (int k = 0; k <= steps; ++k)
    {
        const double f = lo + (hi - lo) * k / steps;
        const double m = windowedMagnitude(x, from, length, f, fs);
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }
    double a = best - (hi - lo) / steps;
    double b = best + (hi - lo) / steps;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int k = 0; k < 40; ++k)
    {
        const double c = b - g * (b - a);
        const double d = a + g * (b - a);
        if (windowedMagnitude(x, from, length, c, fs) > windowedMagnitude(x, from, length, d, fs))
            b = d;
        else
            a = c;
    }
    return (a + b) / 2.0;
}

inline double centsBetween(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}
} // namespace TransposerSignals
