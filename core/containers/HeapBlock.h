/*
 * Owns one block of memory through the static functions of Allocator and keeps its element count
 * beside the pointer. Sizes are given in elements and turned into bytes at each allocator call. A
 * null pointer goes with a count of zero, and the methods rely on that pairing to tell an empty
 * block. Ownership moves by move or swap, and the destructor frees what is left.
 */
#pragma once

#include "core/memory/StandardAllocator.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"

#include <cstring>
#include <utility>

namespace Corvane
{
// Raw, zero-filled element storage beneath every container, also used alone as
// a byte buffer. It never constructs or destroys elements.
template <typename T, typename Allocator = StandardAllocator>
class HeapBlock : private Uncopyable
{
public:
    HeapBlock() = default;
    explicit HeapBlock(int64 numElements) { allocate(numElements); }

    HeapBlock(HeapBlock&& other) noexcept
        : elements(std::exchange(other.elements, nullptr)), numAllocated(std::exchange(other.numAllocated, 0))
    {
    }

    HeapBlock& operator=(HeapBlock&& other) noexcept
    {
        // Without this test, moving a block onto itself would release the storage it is about to
        // take.
        if (this != &other)
        {
            release();
            elements = std::exchange(other.elements, nullptr);
            numAllocated = std::exchange(other.numAllocated, 0);
        }
        return *this;
    }

    virtual ~HeapBlock() { release(); }

    // Replaces the storage by n zero-filled elements (none for n <= 0).
    void allocate(int64 n)
    {
        // The old contents go first, so a failed allocation leaves the block empty.
        release();
        if (n > 0)
        {
            elements = static_cast<T*>(Allocator::allocate(static_cast<std::size_t>(n) * sizeof(T)));
            numAllocated = elements != nullptr ? n : 0;
        }
    }

    // Resizes to exactly n elements, keeping the first min(old, n); n <= 0
    // frees the storage.
    void reallocate(int64 n, bool zeroFillAdded = true)
    {
        if (n <= 0)
        {
            release();
            return;
        }
        if (elements == nullptr)
        {
            elements = static_cast<T*>(Allocator::allocate(static_cast<std::size_t>(n) * sizeof(T)));
            numAllocated = elements != nullptr ? n : 0;
            return;
        }
        // On a null result both members stay as they were, so the caller can notice the failure
        // only through getSize.
        auto* grown = static_cast<T*>(Allocator::reallocate(static_cast<void*>(elements), static_cast<std::size_t>(n) * sizeof(T)));
        if (grown == nullptr)
            return;
        // numAllocated still holds the old count here: growing from 4 to 10 clears the 6 elements
        // from index 4.
        if (zeroFillAdded && n > numAllocated)
            std::memset(static_cast<void*>(grown + numAllocated), 0, static_cast<std::size_t>(n - numAllocated) * sizeof(T));
        elements = grown;
        numAllocated = n;
    }

    void release() noexcept
    {
        if (elements != nullptr)
            Allocator::release(static_cast<void*>(elements));
        elements = nullptr;
        numAllocated = 0;
    }

    void clear() noexcept
    {
        if (elements != nullptr)
            std::memset(static_cast<void*>(elements), 0, static_cast<std::size_t>(numAllocated) * sizeof(T));
    }

    void swapWith(HeapBlock& other) noexcept
    {
        std::swap(elements, other.elements);
        std::swap(numAllocated, other.numAllocated);
    }

    T* getData() const noexcept { return elements; }
    int64 getSize() const noexcept { return numAllocated; }
    // The index is not checked, and a const block still gives writable elements.
    T& operator[](int64 index) const noexcept { return elements[index]; }

private:
    T* elements = nullptr;
    int64 numAllocated = 0;
};
} // namespace Corvane
