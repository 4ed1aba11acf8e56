#pragma once

#include "core/memory/StandardAllocator.h"
#include "core/misc/Uncopyable.h"

#include <cassert>
#include <cstring>

namespace Corvane
{
/** N work buffers of sample type T for a processor's own intermediate signals.
    It starts with 512 frames and grows when the owner's block size asks for
    more, keeping its capacity when asked for less. */
template <typename T, int N, typename Allocator = StandardAllocator>
class TemporaryBufferHolder : private Uncopyable
{
    static_assert(N >= 1, "at least one buffer");

public:
    static constexpr int initialFrames = 512;

    TemporaryBufferHolder()
    {
        for (auto& buffer : buffers)
            buffer = static_cast<T*>(Allocator::allocate(sizeof(T) * initialFrames));
    }

    virtual ~TemporaryBufferHolder()
    {
        for (auto* buffer : buffers)
            Allocator::release(buffer);
    }

    /** Sets the frames in use, reallocating every buffer when they exceed the capacity.
        The contents up to the old capacity remain; the added frames start silent. */
    void resize(int frames)
    {
        if (capacity < frames)
        {
            for (auto& buffer : buffers)
            {
                auto* grown = static_cast<T*>(Allocator::reallocate(buffer, sizeof(T) * static_cast<std::size_t>(frames)));
                if (grown == nullptr)
                    return; // out of memory: keep the old buffers and size
                std::memset(static_cast<void*>(grown + capacity), 0,
                            sizeof(T) * static_cast<std::size_t>(frames - capacity));
                buffer = grown;
            }
            capacity = frames;
        }
        size = frames;
    }

    T* getBuffer(int index) const noexcept
    {
        assert(index >= 0 && index < N);
        return buffers[index];
    }

    int getSize() const noexcept { return size; }
    int getCapacity() const noexcept { return capacity; }

private:
    int size = initialFrames;
    int capacity = initialFrames;
    T* buffers[N] {};
};
} // namespace Corvane
