#pragma once

#include "core/memory/AlignedMemory.h"

#include <cstring>

namespace Corvane
{
/** Sliding window of the newest samples, oldest first, read as one
    contiguous block. Every sample is stored twice, size apart, so a push costs
    only the samples pushed instead of moving the whole window. */
template <typename T>
class CircularBuffer
{
public:
    explicit CircularBuffer(int size)
        : data(size > 0 ? allocateAligned<T>(2 * static_cast<std::size_t>(size)) : nullptr), size(size > 0 ? size : 0)
    {
    }

    virtual ~CircularBuffer() { freeAligned(data); }

    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    /** Drops the n oldest samples and appends the n given ones. */
    virtual void push(const T* source, int n)
    {
        if (n <= 0 || size == 0)
            return;
        if (n > size)
        {
            source += n - size;
            n = size;
        }
        for (int i = 0; i < n; ++i)
        {
            data[head] = source[i];
            data[head + size] = source[i];
            if (++head == size)
                head = 0;
        }
    }

    virtual void push(T x) { push(&x, 1); }

    void clear() noexcept
    {
        if (data != nullptr)
            std::memset(static_cast<void*>(data), 0, 2 * sizeof(T) * static_cast<std::size_t>(size));
        head = 0;
    }

    /** The window, oldest sample first. */
    const T* getData() const noexcept { return data + head; }
    int getSize() const noexcept { return size; }

private:
    T* data;
    int size;
    int head = 0;
};
} // namespace Corvane
