#pragma once

#include <cstddef>
#include <cstdlib>

namespace Corvane
{
// Allocation policy of the containers' raw storage: the C allocator, with new
// storage always zero-filled.
struct StandardAllocator
{
    static void* allocate(std::size_t bytes) noexcept { return bytes == 0 ? nullptr : std::calloc(1, bytes); }
    static void* reallocate(void* block, std::size_t bytes) noexcept { return std::realloc(block, bytes); }
    static void release(void* block) noexcept { std::free(block); }
};
} // namespace Corvane
