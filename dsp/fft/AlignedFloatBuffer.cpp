/*
 * Resizes and clears owned float arrays. A change of length moves the kept samples into a new
 * array, so data pointers taken earlier no longer hold.
 */
#include "dsp/fft/AlignedFloatBuffer.h"

#include "core/memory/AlignedMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Corvane
{

void resizeAlignedFloatBuffer(AlignedFloatBuffer& buffer, std::int32_t newSize)
{
    if (newSize == buffer.size)
        return;

    float* fresh = newSize > 0 ? allocateAligned<float>(static_cast<std::size_t>(newSize)) : nullptr;
    // Growing from 4 to 6 keeps 4 and zeroes 2; shrinking from 6 to 4 keeps 4 and zeroes none.
    const std::int32_t kept = std::max(0, std::min(buffer.size, newSize));
    if (buffer.data != nullptr)
    {
        if (kept > 0)
            std::memcpy(fresh, buffer.data, static_cast<std::size_t>(kept) * sizeof(float));
        // Freed only after the copy, which reads from it.
        freeAligned(buffer.data);
    }
    if (newSize > kept)
        std::memset(fresh + kept, 0, static_cast<std::size_t>(newSize - kept) * sizeof(float));

    buffer.data = fresh;
    buffer.size = newSize;
}

void resizeAlignedFloatBufferOrThrow(AlignedFloatBuffer& buffer, std::int32_t newSize)
{
    resizeAlignedFloatBuffer(buffer, newSize);
    if (newSize > 0 && buffer.data == nullptr)
    {
        buffer.size = 0;
        throw std::bad_alloc();
    }
}

void zeroAlignedFloatBuffer(AlignedFloatBuffer& buffer) noexcept
{
    if (buffer.data != nullptr)
        std::memset(buffer.data, 0, static_cast<std::size_t>(buffer.size) * sizeof(float));
}

} // namespace Corvane
