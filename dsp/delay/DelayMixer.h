#pragma once

#include "dsp/delay/DelayLine.h"

#include <atomic>

namespace Corvane
{

/** A delay line with a dry/wet mix and a delay-time parameter, set by
    parameter type: 0 delay time in ms, 1 delay in samples, 2 mix. */
template <typename T>
class DelayMixer : public DelayLine<T>
{
public:
    enum ParameterType
    {
        delayTimeMs = 0,
        delaySamples = 1,
        mixAmount = 2
    };

    using ProcessRoutine = T (*)(DelayMixer&, T);

    DelayMixer(float sampleRate, int32 initialDelay)
        : DelayLine<T>(sampleRate, initialDelay),
          delayTime(static_cast<float>(this->delayInSamples) * 1000.0f / sampleRate)
    {
    }

    /** One sample through the line, mixed: (1 - mix) x + mix x delayed. */
    T process(T x) { return routine(*this, x); }

    /** Sets a parameter; a delay beyond the capacity grows the line (never on the audio thread). */
    void setParameter(int32 type, float value) { apply(type, value, true); }

    /** As setParameter, without allocating: a delay beyond the capacity is held at the longest the line holds. */
    void setParameterInPlace(int32 type, float value) { apply(type, value, false); }

    /** The value a queued change of this type is compared with. */
    float currentValue(int32 type) const
    {
        switch (type)
        {
            case delayTimeMs:
                return delayTime;
            case delaySamples:
                // The delay time is a whole number of samples; the margin keeps its
                // rounding from counting one sample more.
                return static_cast<float>(DelayLine<T>::samplesFor(
                    static_cast<double>(this->sampleRate) * static_cast<double>(delayTime) / 1000.0 - 1e-3));
            case mixAmount:
                return mix.load(std::memory_order_relaxed);
            default:
                return 0.0f;
        }
    }

    float getMix() const noexcept { return mix.load(std::memory_order_relaxed); }
    float getDelayTime() const noexcept { return delayTime; }

private:
    static T mixRoutine(DelayMixer& self, T x)
    {
        self.buffer[self.writeIndex] = x;
        const T delayed = self.buffer[self.readIndex];
        self.advance();
        const T m = static_cast<T>(self.mix.load(std::memory_order_relaxed));
        return (T(1) - m) * x + m * delayed;
    }

    void apply(int32 type, float value, bool mayGrow)
    {
        int32 n = 0;
        switch (type)
        {
            case mixAmount:
                mix.store(value, std::memory_order_relaxed);
                return;
            case delayTimeMs:
                n = DelayLine<T>::samplesFor(static_cast<double>(value * this->sampleRate / 1000.0f));
                break;
            case delaySamples:
                n = value >= 1.0f && value <= 2147483647.0f ? static_cast<int32>(value) : 0;
                break;
            default:
                return;
        }
        if (!mayGrow)
            n = std::min(n, this->capacity - 1);
        this->changeDelay(n);
        this->delayInMs = std::max(0.0, static_cast<double>(n) * 1000.0 / static_cast<double>(this->sampleRate));
        delayTime = static_cast<float>(std::max<int32>(n, 1)) * 1000.0f / this->sampleRate;
    }

    // Written by any thread on the direct path, read per sample by the audio thread.
    std::atomic<float> mix { 1.0f };
    float delayTime;
    ProcessRoutine routine = &mixRoutine;
};

} // namespace Corvane
