#pragma once

#include "core/memory/AlignedMemory.h"

#include <cstring>

namespace Corvane
{
/** Sliding window of the newest samples, oldest at index 0 and newest at the
    end, so an analysis reads it as one contiguous block. */
template <typename T>
class CircularBuffer
{
public:
    explicit CircularBuffer(int size)
        : data(size > 0 ? allocateAligned<T>(static_cast<std::size_t>(size)) : nullptr), size(size > 0 ? size : 0)
    {
    }

    virtual ~CircularBuffer() { freeAligned(data); }

    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    /** Moves the content n places towards index 0 and appends the n samples. */
    virtual void push(const T* source, int n)
    {
        if (n <= 0 || size == 0)
            return;
        if (n >= size)
        {
            std::memcpy(data, source + (n - size), sizeof(T) * static_cast<std::size_t>(size));
            return;
        }
        std::memmove(data, data + n, sizeof(T) * static_cast<std::size_t>(size - n));
        std::memcpy(data + (size - n), source, sizeof(T) * static_cast<std::size_t>(n));
    }

    virtual void push(T x) { push(&x, 1); }

    void clear() noexcept
    {
        if (data != nullptr)
            std::memset(static_cast<void*>(data), 0, sizeof(T) * static_cast<std::size_t>(size));
    }

    const T* getData() const noexcept { return data; }
    int getSize() const noexcept { return size; }

private:
    T* data;
    int size;
};
} // namespace Corvane
