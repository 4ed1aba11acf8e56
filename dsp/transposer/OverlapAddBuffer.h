#pragma once

#include "core/memory/AlignedMemory.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"

#include <cstring>

namespace Corvane
{
/** The spectrum processor's time-domain state: the input history of one
    frame, the inverse-transformed frame and the overlap-add accumulator.
    The arrays only grow; each is zero-filled whenever it is reallocated. */
template <typename T>
class OverlapAddBuffer : private Uncopyable
{
public:
    OverlapAddBuffer() = default;
    ~OverlapAddBuffer() { release(); }

    void resize(int32 newFrameLength, int32 newHop, int32 newTransformFactor)
    {
        grow(history, historyCapacity, newFrameLength);
        grow(time, timeCapacity, newFrameLength * newTransformFactor);
        grow(accumulator, accumulatorCapacity, newFrameLength - newHop);
        frameLength = newFrameLength;
        hop = newHop;
        transformFactor = newTransformFactor;
    }

    void clear() noexcept
    {
        std::memset(history, 0, sizeof(T) * static_cast<std::size_t>(historyCapacity));
        std::memset(time, 0, sizeof(T) * static_cast<std::size_t>(timeCapacity));
        std::memset(accumulator, 0, sizeof(T) * static_cast<std::size_t>(accumulatorCapacity));
    }

    /** Moves the history left by a hop and appends the hop's samples. */
    void pushHop(const T* samples) noexcept
    {
        std::memmove(history, history + hop, sizeof(T) * static_cast<std::size_t>(frameLength - hop));
        std::memcpy(history + frameLength - hop, samples, sizeof(T) * static_cast<std::size_t>(hop));
    }

    /** Writes the hop's output, then moves the accumulator on by a hop and
        adds the rest of the windowed frame into it. */
    void overlapAdd(T* output) noexcept
    {
        const int32 tail = frameLength - hop;
        for (int32 i = 0; i < hop; ++i)
            output[i] = time[i] + (i < tail ? accumulator[i] : T(0));
        if (tail > hop)
            std::memmove(accumulator, accumulator + hop, sizeof(T) * static_cast<std::size_t>(tail - hop));
        for (int32 j = tail > hop ? tail - hop : 0; j < tail; ++j)
            accumulator[j] = T(0);
        for (int32 j = 0; j < tail; ++j)
            accumulator[j] += time[hop + j];
    }

    T* getHistory() const noexcept { return history; }
    T* getTime() const noexcept { return time; }

private:
    static void grow(T*& array, int32& capacity, int32 needed)
    {
        if (needed <= capacity)
            return;
        freeAligned(array);
        array = allocateAligned<T>(static_cast<std::size_t>(needed));
        capacity = needed;
    }

    void release() noexcept
    {
        freeAligned(history);
        freeAligned(time);
        freeAligned(accumulator);
    }

    int32 frameLength = 0;
    int32 hop = 0;
    int32 transformFactor = 0;
    T* history = nullptr;
    T* time = nullptr;
    T* accumulator = nullptr;
    int32 historyCapacity = 0;
    int32 timeCapacity = 0;
    int32 accumulatorCapacity = 0;
};
} // namespace Corvane
