#pragma once

#include "dsp/delay/DelayLine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Corvane
{
/** Delay line that plays its input backwards in segments of one delay time:
    the read index runs down while the write index runs up over a length of
    twice the delay, and a window that is 0 where they meet hides the joins.

    The allocation is kept apart from the used length: a delay change only
    moves the used length inside it and never allocates, so the audio thread
    and the parameter handler can change delays freely. Only reserve allocates. */
template <typename T>
class ReverseDelayLine : public DelayLine<T>
{
public:
    /** Room for delays up to maximumDelay samples, delaying by maximumDelay. */
    ReverseDelayLine(float sampleRate, int32 maximumDelay, bool withStorage = true)
        : DelayLine<T>(sampleRate, std::max<int32>(1, maximumDelay), withStorage)
    {
        allocated = this->capacity;
        ReverseDelayLine::clear();
    }

    /** Grows the allocation to hold delays of n samples (off the audio thread);
        the delay is kept where it fits, else shortened to the new maximum. */
    void reserve(int32 n)
    {
        n = std::max<int32>(1, n);
        if (2 * n > allocated)
        {
            this->reallocate(2 * n);
            allocated = 2 * n;
        }
        const int32 d = std::min(std::max<int32>(1, this->delayInSamples), getMaximumDelay());
        this->delayInSamples = d;
        this->capacity = 2 * d;
        clear();
    }

    /** The whole allocation back (a delay change may use more of it later), empty as clear leaves it. */
    void restoreStorage() override
    {
        if (this->buffer == nullptr)
            this->buffer = allocateAligned<T>(static_cast<std::size_t>(allocated));
        clear();
    }

    int32 getMaximumDelay() const noexcept { return allocated / 2; }
    int32 getAllocatedLength() const noexcept { return allocated; }
    int32 getFadeExponent() const noexcept { return fadeExponent; }
    void setFadeExponent(int32 e) noexcept { fadeExponent = e; }

    T processSample(T x) override
    {
        T* b = this->buffer;
        b[this->writeIndex] = x;
        const T y = b[this->readIndex];
        if (--this->readIndex < 0)
            this->readIndex = this->capacity - 1;
        if (++this->writeIndex == this->capacity)
            this->writeIndex = 0;
        return y * window();
    }

    T readAt(int32) const override { return read(); }
    T read() const override { return this->buffer[this->readIndex] * window(); }
    T readInterpolated(T) const override { return read(); }

    /** The unreversed sample written delaySamples ago, for the feedback path. */
    T readAtDelay() const override
    {
        int32 k = this->writeIndex - this->delayInSamples;
        if (k < 0)
            k += this->capacity;
        return this->buffer[k];
    }

    void clear() override
    {
        if (this->buffer != nullptr)
            std::memset(this->buffer, 0, static_cast<std::size_t>(this->capacity) * sizeof(T));
        this->readIndex = this->capacity - 1;
        this->writeIndex = 0;
    }

    /** Uses a length of 2n inside the allocation (n is clamped to the maximum);
        the segments restart from the end. Never allocates. */
    void setMaximumDelay(int32 n) override
    {
        n = std::min(std::max<int32>(1, n), getMaximumDelay());
        this->capacity = 2 * n;
        this->readIndex = this->capacity - 1;
        this->writeIndex = 0;
    }

    void setDelay(int32) override {}

    /** A delay change within the allocation; returns the delay used. */
    int32 changeDelayWithin(int32 n)
    {
        n = std::min(std::max<int32>(1, n), getMaximumDelay());
        if (n != this->delayInSamples)
        {
            setMaximumDelay(n);
            this->delayInSamples = n;
        }
        this->delayInMs = static_cast<double>(n) * 1000.0 / static_cast<double>(this->sampleRate);
        return n;
    }

    /** Copies the samples both lines hold (the common used length), never past this allocation. */
    void copyState(const DelayLine<T>& other, bool withPositions) override
    {
        const int32 n = std::min(this->capacity, other.getCapacity());
        std::memcpy(this->buffer, other.getBuffer(), static_cast<std::size_t>(n) * sizeof(T));
        if (withPositions)
        {
            this->readIndex = std::min(other.getReadIndex(), this->capacity - 1);
            this->writeIndex = std::min(other.getWriteIndex(), this->capacity - 1);
        }
    }

private:
    // 1 - u^e with u = 2|r - w| / L - 1: 0 where the indices meet, 1 halfway between.
    T window() const noexcept
    {
        const int32 e = fadeExponent;
        if (e == 0)
            return T(1);
        const T u = T(2) * static_cast<T>(std::abs(this->readIndex - this->writeIndex)) /
                        static_cast<T>(this->capacity) -
                    T(1);
        T result = T(1);
        T base = u;
        for (int32 k = e; k > 0; k >>= 1)
        {
            if ((k & 1) != 0)
                result *= base;
            base *= base;
        }
        return T(1) - result;
    }

    int32 allocated = 0;
    int32 fadeExponent = 4;
};
} // namespace Corvane
