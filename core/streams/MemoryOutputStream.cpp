/*
 * Copies each write into the block at position, growing the block first when needed.
 */
#include "core/streams/MemoryOutputStream.h"

#include <cstring>

namespace Corvane
{
bool MemoryOutputStream::write(const void* data, int64 size)
{
    if (size <= 0)
        return size == 0;
    const int64 end = position + size;
    // Writing 4 bytes at position 6 ends at 10: a block of 8 grows to 10, while one of 12 keeps
    // its size.
    if (end > block->getSize())
    {
        block->reallocate(end, true);
        if (block->getSize() != end)
        {
            status = Result(false, "Not enough memory", 0);
            return false;
        }
    }
    std::memcpy(block->getData() + position, data, static_cast<std::size_t>(size));
    position = end;
    return true;
}

bool MemoryOutputStream::setPosition(int64 newPosition)
{
    if (newPosition < 0)
        return false;
    position = newPosition;
    return true;
}
} // namespace Corvane
