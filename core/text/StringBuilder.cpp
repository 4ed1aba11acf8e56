/*
 * Gathers bytes in a growing block, with both append overloads passing their remaining bytes to
 * appendBytes.
 */
#include "core/text/StringBuilder.h"

#include <cstring>

namespace Corvane
{
StringBuilder& StringBuilder::append(const String& text, int64 byteOffset)
{
    if (text.isNull())
        return *this;
    // An offset at or beyond the end leaves no positive count, and appendBytes then does nothing.
    appendBytes(text.toUTF8() + byteOffset, text.getSizeInBytes(false) - byteOffset);
    return *this;
}

StringBuilder& StringBuilder::append(const char* utf8, int64 byteOffset)
{
    if (utf8 == nullptr)
        return *this;
    const auto size = static_cast<int64>(std::strlen(utf8));
    appendBytes(utf8 + byteOffset, size - byteOffset);
    return *this;
}

void StringBuilder::appendBytes(const char* bytes, int64 n)
{
    if (n <= 0)
        return;
    const int64 needed = used + n;
    // Growing already at equality reserves the byte for the terminator. From size 128 with 400
    // bytes needed, the capacity goes 254, 508 and is allocated as 509.
    if (needed >= block.getSize())
    {
        // Doubling keeps appends amortised constant; an odd capacity leaves
        // room for the terminating zero.
        int64 capacity = 2 * block.getSize() - 2;
        while (capacity < needed)
            capacity *= 2;
        block.reallocate(capacity | 1, true);
    }
    std::memcpy(block.getData() + used, bytes, static_cast<std::size_t>(n));
    used = needed;
}
} // namespace Corvane
