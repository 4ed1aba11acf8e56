/*
 * Releases both halves of a split-complex buffer and empties it, so a repeated call frees nothing.
 */
#include "dsp/fft/AlignedBufferPair.h"

#include "core/memory/AlignedMemory.h"

namespace Corvane
{

void freeAlignedBufferPair(AlignedBufferPair& buffer) noexcept
{
    freeAligned(buffer.real);
    freeAligned(buffer.imaginary);
    buffer.real = nullptr;
    buffer.imaginary = nullptr;
    buffer.size = 0;
}

} // namespace Corvane
