#pragma once

#include "framework/processors/AudioProcessor.h"

#include <cmath>
#include <vector>

namespace Corvane::test
{
struct Stereo
{
    std::vector<double> left, right;
};

/** The stereo response of p to a unit impulse in both inputs, in blocks of 256. */
inline Stereo stereoImpulseResponse(AudioProcessor& p, int frames)
{
    Stereo out { std::vector<double>(static_cast<std::size_t>(frames)), std::vector<double>(static_cast<std::size_t>(frames)) };
    std::vector<double> in(256, 0.0);
    p.setBlockSize(256);
    for (int start = 0; start < frames; start += 256)
    {
        in[0] = start == 0 ? 1.0 : 0.0;
        const int n = std::min(256, frames - start);
        p.processStereo(in.data(), in.data(), out.left.data() + start, out.right.data() + start, n);
    }
    return out;
}

/** RT60 in seconds by Schroeder's backward integration of h^2, the line
    through the energy decay between -5 and -25 dB extended to -60 dB. */
inline double rt60(const std::vector<double>& h, double fs)
{
    std::vector<double> edc(h.size());
    double sum = 0.0;
    for (std::size_t i = h.size(); i-- > 0;)
    {
        sum += h[i] * h[i];
        edc[i] = sum;
    }
    const double total = edc[0];
    std::size_t upper = 0, lower = 0;
    for (std::size_t i = 0; i < edc.size(); ++i)
    {
        const double level = 10.0 * std::log10(edc[i] / total);
        if (upper == 0 && level <= -5.0)
            upper = i;
        if (level <= -25.0)
        {
            lower = i;
            break;
        }
    }
    if (upper == 0 || lower <= upper)
        return 0.0;
    // Least-squares slope in dB per sample.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double count = static_cast<double>(lower - upper + 1);
    for (std::size_t i = upper; i <= lower; ++i)
    {
        const double x = static_cast<double>(i);
        const double y = 10.0 * std::log10(edc[i] / total);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope / fs;
}

/** x through four one-pole low-passes at hz. */
inline std::vector<double> lowPassed(std::vector<double> x, double hz, double fs)
{
    const double a = std::exp(-2.0 * 3.141592653589793 * hz / fs);
    for (int pass = 0; pass < 4; ++pass)
    {
        double y = 0.0;
        for (double& v : x)
        {
            y = (1.0 - a) * v + a * y;
            v = y;
        }
    }
    return x;
}

/** Energy of x[from, to). */
inline double energy(const std::vector<double>& x, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        e += x[i] * x[i];
    return e;
}
} // namespace Corvane::test
