#pragma once

#include "core/memory/AlignedMemory.h"
#include "core/misc/Assert.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane
{

/** Circular-buffer delay with an integer delay, taps at any distance and
    linearly interpolated reads: the amplifier's bleed path (double) and the
    cabinet delays (float).

    The read index trails the write index by the delay, modulo the capacity;
    the delay is always shorter than the capacity, which is at least 1. Only
    setMaximumDelay, setSampleRate and changeDelay may allocate: callers size
    the line ahead, off the audio thread. */
template <typename T>
class DelayLine : private Uncopyable
{
public:
    /** Capacity 2 x initialDelay, empty, delaying by initialDelay samples. A
        delay of 0 (a cabinet below 100 Hz) still gets one sample of storage.
        Without withStorage the line starts released (see releaseStorage). */
    DelayLine(float sampleRate, int32 initialDelay, bool withStorage = true)
        : sampleRate(sampleRate), capacity(std::max<int32>(1, 2 * std::max<int32>(0, initialDelay))),
          writeIndex(std::max<int32>(0, initialDelay)), delayInSamples(std::max<int32>(0, initialDelay))
    {
        if (withStorage)
            buffer = allocateAligned<T>(static_cast<std::size_t>(capacity));
        delayInMs = std::max(0.0, static_cast<double>(delayInSamples) * 1000.0 / static_cast<double>(sampleRate));
        remember(delayInMs);
    }

    virtual ~DelayLine() { freeAligned(buffer); }

    virtual void processBlock(const T* in, T* out, int32 n)
    {
        for (int32 i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

    /** Writes first, so a delay of 0 returns x itself. */
    virtual T processSample(T x)
    {
        buffer[writeIndex] = x;
        const T y = buffer[readIndex];
        advance();
        return y;
    }

    /** The sample written d samples before the next write: d = 1 is the
        newest, d = 0 the slot the next write fills (the oldest). 0 <= d <= capacity. */
    virtual T readAt(int32 d) const { return buffer[indexAt(d)]; }

    /** The next output, without advancing. */
    virtual T read() const { return buffer[readIndex]; }

    /** Linear interpolation between the samples d and d + 1 back. */
    virtual T readInterpolated(T d) const
    {
        const auto whole = static_cast<int32>(d);
        const T fraction = d - static_cast<T>(whole);
        const int32 k = indexAt(whole);
        const T a = buffer[k];
        const T b = buffer[k == 0 ? capacity - 1 : k - 1];
        return a + (b - a) * fraction;
    }

    virtual T readInterpolatedMs(T ms) const
    {
        return readInterpolated(static_cast<T>(ms * static_cast<T>(sampleRate) * static_cast<T>(0.001f)));
    }

    virtual T readAtDelay() const { return read(); }

    /** Empties the line and puts the read index back at the configured delay. */
    virtual void clear()
    {
        if (buffer != nullptr)
            std::memset(buffer, 0, static_cast<std::size_t>(capacity) * sizeof(T));
        readIndex = 0;
        writeIndex = delayInSamples;
    }

    /** Copies the other line's samples (same capacity), and with withPositions its indices. */
    virtual void copyState(const DelayLine& other, bool withPositions)
    {
        CORVANE_ASSERT(other.capacity == capacity);
        std::memcpy(buffer, other.buffer, static_cast<std::size_t>(capacity) * sizeof(T));
        if (withPositions)
        {
            readIndex = other.readIndex;
            writeIndex = other.writeIndex;
        }
    }

    /** Goes on from where the other line (same capacity) is: its samples and write
        position, read at this line's own delay, as the other would have played them. */
    virtual void continueFrom(const DelayLine& other)
    {
        copyState(other, true);
        setDelay(delayInSamples);
    }

    /** Grows (doubling) until the capacity exceeds n; the grown line is empty. Never shrinks. */
    virtual void setMaximumDelay(int32 n)
    {
        if (n < capacity)
            return;
        int32 grown = std::max<int32>(capacity, 1);
        while (grown <= n)
            grown *= 2;
        reallocate(grown);
        capacity = grown;
        readIndex = 0;
        writeIndex = delayInSamples;
    }

    /** Grows to exactly newCapacity samples, empty as setMaximumDelay leaves
        it; never shrinks. For an owner that knows its longest delay, which
        doubling would overshoot by up to twice. */
    void growTo(int32 newCapacity)
    {
        if (newCapacity <= capacity)
            return;
        reallocate(newCapacity);
        capacity = newCapacity;
        readIndex = 0;
        writeIndex = delayInSamples;
    }

    /** Moves the read index n samples behind the write index; the stored delay is the caller's. */
    virtual void setDelay(int32 n)
    {
        CORVANE_ASSERT(n >= 0 && n < capacity);
        readIndex = writeIndex - n;
        if (readIndex < 0)
            readIndex += capacity;
    }

    /** A delay change: grows the line when needed, then moves the read index and stores n. */
    void changeDelay(int32 n)
    {
        if (n == delayInSamples)
            return;
        setMaximumDelay(n);
        setDelay(n);
        delayInSamples = n;
    }

    /** A delay of n samples; its length in ms follows from the line's own rate (may grow the line). */
    void setDelaySamples(int32 n)
    {
        changeDelay(n);
        delayInMs = static_cast<float>(std::max(0.0, static_cast<double>(n) / static_cast<double>(sampleRate) * 1000.0));
        remember(delayInMs);
    }

    /** A delay of ceil(ms x rate / 1000) samples that remembers ms exactly (may grow the line). */
    void setDelayMs(float ms)
    {
        changeDelay(samplesFor(static_cast<double>(sampleRate * ms / 1000.0f)));
        delayInMs = ms;
        remember(ms);
    }

    /** Keeps the delay's length in milliseconds at the new rate (may grow the line).
        The whole samples come from the delay as it was asked for, not from the
        last rate's rounding, so any path of rate changes ends where a line made
        at the final rate would be, and back at the rate asked for, on its samples. */
    void setSampleRate(float newRate)
    {
        if (newRate == sampleRate)
            return;
        // A derived line that moved the delay itself is rescaled from where it is.
        const bool asked = delayInSamples == askedRealised;
        const double ms = asked ? askedMs : delayInMs;
        const int32 n = asked && newRate == askedRate ? askedSamples : samplesFor(ms * static_cast<double>(newRate) / 1000.0);
        changeDelay(n);
        delayInMs = std::max(0.0, static_cast<double>(delayInSamples) * 1000.0 / static_cast<double>(newRate));
        sampleRate = newRate;
        if (asked)
            askedRealised = delayInSamples;
    }

    /** Frees the samples of a line that is not processed for a while; the
        delay, the capacity and later changes of them are kept, so that
        restoreStorage gives back the line a clear would leave. */
    virtual void releaseStorage()
    {
        freeAligned(buffer);
        buffer = nullptr;
    }

    /** The samples back, empty as clear leaves them. Off the audio thread. */
    virtual void restoreStorage()
    {
        if (buffer == nullptr)
            buffer = allocateAligned<T>(static_cast<std::size_t>(capacity));
        clear();
    }

    bool holdsStorage() const noexcept { return buffer != nullptr; }

    float getSampleRate() const noexcept { return sampleRate; }
    int32 getCapacity() const noexcept { return capacity; }
    int32 getReadIndex() const noexcept { return readIndex; }
    int32 getWriteIndex() const noexcept { return writeIndex; }
    int32 getDelayInSamples() const noexcept { return delayInSamples; }
    double getDelayInMs() const noexcept { return delayInMs; }
    const T* getBuffer() const noexcept { return buffer; }
    T* getBuffer() noexcept { return buffer; }

    /** ceil(x) as a sample count, 0 when it lies outside 1 .. 2^31 - 1 (or is not a number). */
    static int32 samplesFor(double x) noexcept
    {
        const double n = std::ceil(x);
        return (n >= 1.0 && n <= 2147483647.0) ? static_cast<int32>(n) : 0;
    }

protected:
    // A released line only takes the new size; its samples come with restoreStorage.
    void reallocate(int32 newCapacity)
    {
        if (buffer == nullptr)
            return;
        freeAligned(buffer);
        buffer = allocateAligned<T>(static_cast<std::size_t>(newCapacity));
    }

    void advance() noexcept
    {
        if (++readIndex == capacity)
            readIndex = 0;
        if (++writeIndex == capacity)
            writeIndex = 0;
    }

    int32 indexAt(int32 d) const noexcept
    {
        const int32 k = writeIndex - d;
        return k < 0 ? k + capacity : k;
    }

    float sampleRate;
    T* buffer = nullptr;
    int32 capacity;
    int32 readIndex = 0;
    int32 writeIndex;
    int32 delayInSamples;
    double delayInMs = 0.0;

private:
    void remember(double ms) noexcept
    {
        askedMs = ms;
        askedRate = sampleRate;
        askedSamples = delayInSamples;
        askedRealised = delayInSamples;
    }

    // The delay as last asked for: its milliseconds, and its samples at the rate of the asking.
    double askedMs = 0.0;
    float askedRate = 0.0f;
    int32 askedSamples = 0;
    int32 askedRealised = 0;
};

} // namespace Corvane
