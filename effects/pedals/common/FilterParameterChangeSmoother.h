#pragma once

#include "core/misc/IntTypes.h"
#include "dsp/filters/BaseIIRFilter.h"

#include <atomic>
#include <cmath>
#include <memory>

namespace Corvane
{
/** Owns one parametric filter and glides its knob values towards targets that a
    parameter handler writes, redesigning the filter once per update interval
    while it glides, so a knob turn never clicks. Targets and the gliding flag are
    the only values shared with the parameter thread. The update phase carries over
    from one glide to the next: the sample counter only runs while gliding. */
template <typename T, typename F>
class FilterParameterChangeSmoother : public BaseIIRFilter<T>
{
    static constexpr int P = F::numParameters;

public:
    FilterParameterChangeSmoother(std::unique_ptr<F> ownedFilter, float tolerance, float glideFactor)
        : BaseIIRFilter<T>(ownedFilter->getSampleRate()), filter(std::move(ownedFilter)), tolerance(tolerance),
          glide(glideFactor)
    {
        for (int j = 0; j < P; ++j)
            targets[j].store(filter->getParameter(j), std::memory_order_relaxed);
        updateInterval();
    }

    float getSampleRate() const override { return filter->getSampleRate(); }

    void setSampleRate(float fs) override
    {
        filter->setSampleRate(fs);
        this->sampleRate = filter->getSampleRate();
        updateInterval();
    }

    /** Only the filter's signal state; a glide under way carries on. */
    void reset() override { filter->reset(); }

    T processSample(T x) override
    {
        if (!gliding)
        {
            const uint32 r = requests.load(std::memory_order_acquire);
            if (r != requestsSeen)
            {
                requestsSeen = r;
                gliding = true;
            }
        }
        if (gliding)
        {
            if (counter % interval == 0)
                step();
            ++counter;
        }
        return filter->processSample(x);
    }

    void getImpulseResponse(T* output, int32 length, float rate) override
    {
        filter->getImpulseResponse(output, length, rate);
    }

    /** Parameter-thread side: a new destination for parameter j; the glide starts
        at the next sample. */
    void setTarget(int j, float value) noexcept
    {
        targets[j].store(value, std::memory_order_relaxed);
        requests.fetch_add(1, std::memory_order_release);
    }

    float getTarget(int j) const noexcept { return targets[j].load(std::memory_order_relaxed); }
    /** Audio-thread side: whether a glide is under way or requested. */
    bool isGliding() const noexcept { return gliding || requests.load(std::memory_order_acquire) != requestsSeen; }
    int getUpdateInterval() const noexcept { return interval; }
    F& getFilter() noexcept { return *filter; }
    const F& getFilter() const noexcept { return *filter; }

private:
    void step() noexcept
    {
        bool arrived = true;
        for (int j = 0; j < P; ++j)
        {
            const float target = targets[j].load(std::memory_order_relaxed);
            const float moved = glide * target + (1.0f - glide) * filter->getParameter(j);
            filter->setParameter(j, moved, false);
            if (!(std::abs(moved - target) <= tolerance))
                arrived = false;
        }
        filter->updateCoefficients();
        if (arrived)
            gliding = false;
    }

    void updateInterval() noexcept
    {
        const float ratio = filter->getSampleRate() / 44100.0f;
        interval = ratio >= 1.0f ? static_cast<uint64>(ratio) : 1u;
        if (interval < 1u)
            interval = 1u;
    }

    std::unique_ptr<F> filter;
    std::atomic<float> targets[P];
    // A request counter rather than a shared flag, so that a target written while
    // the audio thread ends a glide is never lost.
    std::atomic<uint32> requests { 0 };
    uint32 requestsSeen = 0;
    bool gliding = false;
    uint64 counter = 0;
    uint64 interval = 1;
    float tolerance;
    float glide;
};
} // namespace Corvane
