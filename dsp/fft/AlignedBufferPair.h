#pragma once

#include <cstdint>

namespace Corvane
{

/** A split-complex spectrum buffer: real and imaginary parts, each a
    16-byte-aligned owned float array of the same length. */
struct AlignedBufferPair
{
    float* real = nullptr;
    float* imaginary = nullptr;
    std::int32_t size = 0;
};

/** Frees both arrays and leaves the pair empty; safe on a half-built pair. */
void freeAlignedBufferPair(AlignedBufferPair& buffer) noexcept;

} // namespace Corvane
