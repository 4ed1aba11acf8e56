#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace Corvane::test
{
inline std::vector<double> sine(double frequency, double rate, int length, double amplitude = 0.5)
{
    std::vector<double> out(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        out[static_cast<std::size_t>(i)] = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
    return out;
}

/** Sum of harmonics h = 1 .. count with the given amplitudes. */
inline std::vector<double> harmonics(double frequency, double rate, int length, const std::vector<double>& amplitudes)
{
    std::vector<double> out(static_cast<std::size_t>(length), 0.0);
    for (std::size_t h = 0; h < amplitudes.size(); ++h)
        for (int i = 0; i < length; ++i)
            out[static_cast<std::size_t>(i)] +=
                amplitudes[h] * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(h + 1) * i / rate);
    return out;
}

/** Uniform noise in -1 .. 1 from a seeded Mersenne twister, drawn in T. */
template <typename T>
std::vector<T> uniformNoise(std::size_t n, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<T> dist(T(-1), T(1));
    std::vector<T> v(n);
    for (auto& s : v)
        s = dist(engine);
    return v;
}

/** Deterministic uniform noise in -amplitude .. amplitude. */
inline std::vector<double> whiteNoise(int length, double amplitude, std::uint32_t seed = 12345)
{
    std::vector<double> out(static_cast<std::size_t>(length));
    std::uint32_t state = seed;
    for (auto& v : out)
    {
        state = state * 1664525u + 1013904223u;
        v = amplitude * (static_cast<double>(state >> 8) / 8388608.0 - 1.0);
    }
    return out;
}

/** A plucked string: Karplus-Strong with a first-order all-pass for the
    fraction of the loop delay, so the loop lasts exactly rate / frequency at
    low frequencies. The fraction is kept within 0.5 .. 1.5 samples, where the
    all-pass disperses the partials least, and the excitation is a finger's
    soft pluck (noise smoothed over a few samples). */
inline std::vector<double> pluckedString(double frequency, double rate, int length, std::uint32_t seed = 777)
{
    // The two-point average delays by half a sample; the all-pass supplies the fraction.
    const double loop = rate / frequency - 0.5;
    const int delay = static_cast<int>(std::floor(loop - 0.5));
    const double fraction = loop - delay;
    const double allPass = (1.0 - fraction) / (1.0 + fraction);
    std::vector<double> noise = whiteNoise(delay + 3, 0.5, seed);
    std::vector<double> line(static_cast<std::size_t>(delay));
    for (int i = 0; i < delay; ++i)
        line[static_cast<std::size_t>(i)] = 0.25 * (noise[static_cast<std::size_t>(i)] + noise[static_cast<std::size_t>(i + 1)] +
                                                    noise[static_cast<std::size_t>(i + 2)] + noise[static_cast<std::size_t>(i + 3)]);
    std::vector<double> out(static_cast<std::size_t>(length));
    double previous = 0.0;
    double apIn = 0.0;
    double apOut = 0.0;
    const double decay = 0.996;
    int index = 0;
    for (int i = 0; i < length; ++i)
    {
        const double y = line[static_cast<std::size_t>(index)];
        out[static_cast<std::size_t>(i)] = y;
        const double averaged = decay * 0.5 * (y + previous);
        previous = y;
        const double shifted = allPass * averaged + apIn - allPass * apOut;
        apIn = averaged;
        apOut = shifted;
        line[static_cast<std::size_t>(index)] = shifted;
        index = (index + 1) % delay;
    }
    return out;
}
} // namespace Corvane::test
