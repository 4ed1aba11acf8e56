#pragma once

#include <atomic>
#include <limits>

namespace Corvane
{
/** Parameter values handed from the parameter thread to the audio thread: the
    handler stores a request, the audio thread applies the ones that changed at
    the start of a block. Nothing counts as applied until the audio thread says so. */
template <int N>
struct ParameterRequests
{
    ParameterRequests() noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            requested[i].store(0.0f, std::memory_order_relaxed);
            applied[i] = std::numeric_limits<float>::quiet_NaN();
        }
    }

    void request(int index, float value) noexcept { requested[index].store(value, std::memory_order_release); }

    float latest(int index) const noexcept { return requested[index].load(std::memory_order_relaxed); }

    /** apply (index, value) for every index in [first, end) whose request differs from
        what was applied; apply records the value in applied. */
    template <typename Apply>
    void applyChanged(int first, int end, Apply&& apply) noexcept
    {
        for (int index = first; index < end; ++index)
        {
            const float v = requested[index].load(std::memory_order_acquire);
            if (v != applied[index])
                apply(index, v);
        }
    }

    std::atomic<float> requested[N];
    float applied[N];
};
} // namespace Corvane
