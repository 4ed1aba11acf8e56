#pragma once

#include "dsp/delay/DelayLine.h"

namespace Corvane
{
template <typename T>
class FractionalTappedDelayLine;

/** A one-second line read at a few interpolated taps, each with a gain: the
    plate's early reflections. Taps read before the write, so a tap at t
    samples returns the input of t samples ago. */
template <>
class FractionalTappedDelayLine<double>
{
public:
    static constexpr int maxTaps = 16;

    FractionalTappedDelayLine() : line(44100.0f, 44100) { line.setDelayMs(1000.0f); }
    virtual ~FractionalTappedDelayLine() = default;

    /** Taps beyond the fixed room are ignored, so adding one never allocates. */
    void addTap(double ms, double gain) noexcept
    {
        if (count == maxTaps)
            return;
        positions[count] = std::max(0.0, ms * static_cast<double>(line.getSampleRate()) / 1000.0);
        gains[count] = gain;
        ++count;
    }

    double processSample(double x) noexcept
    {
        double sum = 0.0;
        for (int j = 0; j < count; ++j)
            sum += gains[j] * line.readInterpolated(positions[j]);
        line.processSample(x);
        return sum;
    }

    void setSampleRate(float fs)
    {
        const double oldRate = static_cast<double>(line.getSampleRate());
        for (int j = 0; j < count; ++j)
            positions[j] = std::max(0.0, std::max(0.0, positions[j] * 1000.0 / oldRate) * static_cast<double>(fs) / 1000.0);
        line.setSampleRate(fs);
    }

    void reset() { line.clear(); }

    int getTapCount() const noexcept { return count; }
    double getTapPosition(int j) const noexcept { return positions[j]; }

    DelayLine<double> line;

private:
    alignas(16) double positions[maxTaps] = {};
    alignas(16) double gains[maxTaps] = {};
    int count = 0;
};
} // namespace Corvane
