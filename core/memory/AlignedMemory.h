#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Corvane
{
// Zero-filled storage for sample, state and coefficient arrays that vector
// loops read with aligned loads. The size is rounded up to a multiple of the
// alignment (as aligned_alloc requires). Release with freeAligned.
template <typename T>
T* allocateAligned(std::size_t count, std::size_t alignment = 16) noexcept
{
    if (count == 0)
        return nullptr;
    const std::size_t bytes = (count * sizeof(T) + alignment - 1) / alignment * alignment;
    void* block = std::aligned_alloc(alignment, bytes);
    if (block != nullptr)
        std::memset(block, 0, bytes);
    return static_cast<T*>(block);
}

inline void freeAligned(void* block) noexcept
{
    std::free(block);
}
} // namespace Corvane
