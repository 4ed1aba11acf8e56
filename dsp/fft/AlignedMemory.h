#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace Corvane
{

/** 16-byte-aligned storage for sample, state and coefficient arrays, so that
    two-lane vector loads never straddle a boundary. Release with freeAligned. */
template <typename T>
T* allocateAligned(std::size_t count, std::size_t alignment = 16)
{
    if (count == 0)
        return nullptr;
    std::size_t bytes = count * sizeof(T);
    bytes = (bytes + alignment - 1) / alignment * alignment;
    return static_cast<T*>(std::aligned_alloc(alignment, bytes));
}

/** As allocateAligned, with every byte set to zero. */
template <typename T>
T* allocateAlignedZeroed(std::size_t count, std::size_t alignment = 16)
{
    T* data = allocateAligned<T>(count, alignment);
    if (data != nullptr)
        std::memset(data, 0, count * sizeof(T));
    return data;
}

inline void freeAligned(void* data) noexcept
{
    std::free(data);
}

} // namespace Corvane
