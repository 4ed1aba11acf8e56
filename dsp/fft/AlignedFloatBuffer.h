#pragma once

#include <cstdint>

namespace Corvane
{

/** A 16-byte-aligned, owned float array with its length: the sample buffers
    that the convolvers and the pedal models keep. The owner frees data with
    freeAligned (or resizes to 0). */
struct AlignedFloatBuffer
{
    float* data = nullptr;
    std::int32_t size = 0;
};

/** Changes the buffer's length, keeping the first min(old, new) samples and
    zeroing the added ones. The same size keeps the same storage; a size of
    0 or less leaves no storage. */
void resizeAlignedFloatBuffer(AlignedFloatBuffer& buffer, std::int32_t newSize);

/** As resizeAlignedFloatBuffer, but when no storage can be had the buffer is
    left empty and std::bad_alloc is thrown. */
void resizeAlignedFloatBufferOrThrow(AlignedFloatBuffer& buffer, std::int32_t newSize);

/** Sets every sample to 0. */
void zeroAlignedFloatBuffer(AlignedFloatBuffer& buffer) noexcept;

} // namespace Corvane
