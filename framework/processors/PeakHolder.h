#pragma once

#include <atomic>
#include <cmath>

namespace Corvane
{
template <typename T>
class PeakHolder;

/** The largest magnitude seen since the last clear. The audio thread feeds it,
    the user interface reads and clears it; a clear racing a block loses at most
    that block's peak. */
template <>
class PeakHolder<float>
{
public:
    /** Audio thread: takes the block's largest magnitude; non-finite samples are skipped. */
    void process(const float* samples, int frames) noexcept
    {
        float peak = value.load(std::memory_order_relaxed);
        const float before = peak;
        for (int i = 0; i < frames; ++i)
        {
            const float magnitude = std::fabs(samples[i]);
            if (magnitude > peak && std::isfinite(magnitude))
                peak = magnitude;
        }
        if (peak > before)
            value.store(peak, std::memory_order_relaxed);
    }

    float getValue() const noexcept { return value.load(std::memory_order_relaxed); }
    void setValue(float newValue) noexcept { value.store(newValue, std::memory_order_relaxed); }
    void clear() noexcept { setValue(0.0f); }

private:
    std::atomic<float> value { 0.0f };
};
} // namespace Corvane
