#pragma once

#include "dsp/delay/DelayLine.h"

#include <atomic>

namespace Corvane
{

/** A delay line with a dry/wet mix and a delay-time parameter, set by
    parameter type: 0 delay time in ms, 1 delay in samples, 2 mix.

    By default the delay is a whole number of samples (a time in ms rounds
    up). A fractional line reads a time in ms exactly instead, interpolating
    linearly between the samples either side of it. */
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
          delayTime(static_cast<float>(this->delayInSamples) * 1000.0f / sampleRate),
          requestedMs(delayTime), exactSamples(static_cast<T>(this->delayInSamples))
    {
    }

    /** One sample through the line, mixed: (1 - mix) x + mix x delayed. */
    T process(T x) { return routine(*this, x); }

    /** Owner's preparation, before audio runs: reads delay times between whole samples. */
    void setFractional(bool on) noexcept
    {
        routine = on ? &fractionalRoutine : &mixRoutine;
        fractional = on;
        updateFraction();
    }

    bool isFractional() const noexcept { return fractional; }

    /** The delay the line plays, in samples: the fractional one, or the whole one. */
    T getPlayedDelay() const noexcept { return fractional ? fractionalDelay : static_cast<T>(this->delayInSamples); }

    /** Keeps the delay in ms at the new rate (may grow the line). */
    void setSampleRate(float newRate)
    {
        DelayLine<T>::setSampleRate(newRate);
        exactSamples = samplesOfMs(requestedMs);
        updateFraction();
    }

    /** Takes the other line's delay as it was set, fraction included, without
        allocating: a delay beyond this line's capacity is held at the longest it holds. */
    void matchDelay(const DelayMixer& other)
    {
        this->changeDelay(std::min(other.delayInSamples, this->capacity - 1));
        this->delayInMs = other.delayInMs;
        delayTime = other.delayTime;
        requestedMs = other.requestedMs;
        exactSamples = other.exactSamples;
        updateFraction();
    }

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
                return fractional ? requestedMs : delayTime;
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

    // The delayed value lies fractionalDelay samples behind x, x itself being 0 behind.
    static T fractionalRoutine(DelayMixer& self, T x)
    {
        self.buffer[self.writeIndex] = x;
        const T delayed = self.DelayLine<T>::readInterpolated(self.fractionalDelay);
        self.advance();
        const T m = static_cast<T>(self.mix.load(std::memory_order_relaxed));
        return (T(1) - m) * x + m * delayed;
    }

    T samplesOfMs(float ms) const noexcept { return static_cast<T>(ms * this->sampleRate * 0.001f); }

    // Never past the whole samples the line delays by, so the read stays inside the ring.
    void updateFraction() noexcept
    {
        const T whole = static_cast<T>(this->delayInSamples);
        fractionalDelay = exactSamples > T(0) ? std::min(exactSamples, whole) : T(0);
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
                requestedMs = n > 0 ? value : 0.0f;
                exactSamples = samplesOfMs(requestedMs);
                break;
            case delaySamples:
                n = value >= 1.0f && value <= 2147483647.0f ? static_cast<int32>(value) : 0;
                requestedMs = static_cast<float>(n) * 1000.0f / this->sampleRate;
                exactSamples = static_cast<T>(n);
                break;
            default:
                return;
        }
        if (!mayGrow)
            n = std::min(n, this->capacity - 1);
        this->changeDelay(n);
        this->delayInMs = std::max(0.0, static_cast<double>(n) * 1000.0 / static_cast<double>(this->sampleRate));
        delayTime = static_cast<float>(std::max<int32>(n, 1)) * 1000.0f / this->sampleRate;
        updateFraction();
    }

    // Written by any thread on the direct path, read per sample by the audio thread.
    std::atomic<float> mix { 1.0f };
    float delayTime;
    // The time last asked for, which a fractional line plays exactly.
    float requestedMs = 0.0f;
    T exactSamples = T(0);
    T fractionalDelay = T(0);
    bool fractional = false;
    ProcessRoutine routine = &mixRoutine;
};

} // namespace Corvane
