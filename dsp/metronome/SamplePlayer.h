/*
 * Owns an aligned sample buffer and copies ranges of it to the output while moving a play head.
 * Setters store positions unchecked, and render trusts them, so after a change of range or length
 * clamp has to run before the next render, unless the caller keeps the values inside the buffer.
 * An empty buffer renders silence. Samples are moved with memcpy and memset, so T must be a plain
 * type for which zero bytes mean silence.
 */
#pragma once

#include "core/memory/AlignedMemory.h"

#include <algorithm>
#include <cstring>

namespace Corvane
{
/** A buffer of samples and the play head through it: one-shot, or looping
    between a start and an end sample (both included). */
template <typename T>
class SamplePlayer
{
public:
    explicit SamplePlayer(bool loop = false) : loop(loop) {}

    SamplePlayer(const SamplePlayer& other)
        : length(other.length), start(other.start), end(other.end), position(other.position), loop(other.loop)
    {
        // A failed allocation leaves an empty player, which renders silence.
        data = copyOf(other.data, other.length);
        if (data == nullptr)
            length = 0;
    }

    SamplePlayer& operator=(const SamplePlayer& other)
    {
        if (this == &other)
            return *this;
        // Copied before the old buffer is freed, and length follows the result, so a failed copy
        // ends as an empty player.
        T* copy = copyOf(other.data, other.length);
        freeAligned(data);
        data = copy;
        length = copy != nullptr ? other.length : 0;
        start = other.start;
        end = other.end;
        position = other.position;
        loop = other.loop;
        return *this;
    }

    virtual ~SamplePlayer() { freeAligned(data); }

    /** Takes over samples allocated with allocateAligned. */
    void setData(T* samples, int count) noexcept
    {
        freeAligned(data);
        data = samples;
        length = samples != nullptr ? count : 0;
    }

    /** Resizes to count samples, keeping those that fit; new ones are silent. */
    void resize(int count)
    {
        count = std::max(count, 0);
        T* grown = count > 0 ? allocateAligned<T>(static_cast<std::size_t>(count)) : nullptr;
        // If the allocation fails, the old buffer and its length stay in use.
        if (count > 0 && grown == nullptr)
            return;
        if (grown != nullptr && data != nullptr)
            std::memcpy(grown, data, sizeof(T) * static_cast<std::size_t>(std::min(count, length)));
        freeAligned(data);
        data = grown;
        length = count;
    }

    /** Keeps start, end and position inside the buffer. */
    void clamp() noexcept
    {
        if (end < start)
            end = start;
        if (end >= length)
            end = length > 0 ? length - 1 : 0;
        if (start < 0 || start >= std::max(length, 1))
            start = 0;
        // One past the end marks a finished play, which a one-shot keeps until restart.
        if (position > end)
            position = std::max(start, end + 1);
        if (position < start)
            position = start;
    }

    /** Writes the next n samples; silence past the end of a one-shot play. */
    void render(T* out, int n) noexcept
    {
        if (n <= 0)
            return;
        if (data == nullptr || length <= 0)
        {
            std::memset(static_cast<void*>(out), 0, sizeof(T) * static_cast<std::size_t>(n));
            return;
        }
        const int a = position;
        // Taken only if the end sample is still unplayed afterwards. A block that reaches the end
        // goes on below, where the head is wrapped or parked.
        if (end >= a + n)
        {
            std::memcpy(out, data + a, sizeof(T) * static_cast<std::size_t>(n));
            position += n;
            return;
        }
        // With end 99, position 95 and n = 10, the head is 5 samples. The other 5 are silence in a
        // one-shot, or come from the loop start. A finished one-shot has a head of 0.
        const int head = a <= end ? end - a + 1 : 0;
        if (head > 0)
            std::memcpy(out, data + a, sizeof(T) * static_cast<std::size_t>(head));
        int rest = n - head;
        T* tail = out + head;
        if (!loop)
        {
            std::memset(static_cast<void*>(tail), 0, sizeof(T) * static_cast<std::size_t>(rest));
            position = end + 1;
            return;
        }
        const int span = end - start + 1;
        // Set before the loop uses up rest. For a span of 4 and a rest of 10, the copies are 4, 4
        // and 2 samples, and the play head lands on start + 2.
        position = start + rest % span;
        while (rest > 0)
        {
            const int count = std::min(rest, span);
            std::memcpy(tail, data + start, sizeof(T) * static_cast<std::size_t>(count));
            tail += count;
            rest -= count;
        }
    }

    void restart() noexcept { position = start; }

    const T* getData() const noexcept { return data; }
    int getLength() const noexcept { return length; }
    int getStart() const noexcept { return start; }
    int getEnd() const noexcept { return end; }
    int getPosition() const noexcept { return position; }
    bool isLooping() const noexcept { return loop; }

    void setStart(int s) noexcept { start = s; }
    void setEnd(int e) noexcept { end = e; }
    void setPosition(int p) noexcept { position = p; }
    void setLooping(bool shouldLoop) noexcept { loop = shouldLoop; }

private:
    static T* copyOf(const T* source, int count)
    {
        if (source == nullptr || count <= 0)
            return nullptr;
        T* copy = allocateAligned<T>(static_cast<std::size_t>(count));
        if (copy != nullptr)
            std::memcpy(copy, source, sizeof(T) * static_cast<std::size_t>(count));
        return copy;
    }

    // Owned, and released with freeAligned, so it must come from allocateAligned.
    T* data = nullptr;
    int length = 0;
    int start = 0;
    // Index of the last sample played, not one past it.
    int end = 0;
    int position = 0;
    bool loop;
};
} // namespace Corvane
