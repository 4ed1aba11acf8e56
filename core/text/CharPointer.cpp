/*
 * Turns code-point positions into byte addresses by walking the UTF-8 text from its start, and
 * compares and searches raw bytes within the stored byte count.
 */
#include "core/text/CharPointer.h"

#include "core/text/Utf8.h"

#include <cstdlib>
#include <cstring>

namespace Corvane
{
const char* CharPointer<0>::getByteAddress(int32 index) const noexcept
{
    return Utf8::advance(text, index);
}

const char* CharPointer<0>::getByteAddress(int64 index) const noexcept
{
    return Utf8::advance(text, index);
}

int64 CharPointer<0>::lastIndexOf(const CharPointer& needle) const noexcept
{
    const int64 needleBytes = needle.numBytes;
    if (needleBytes == 0 || numBytes == 0)
        return -1;
    // Scans forward and keeps the latest match, counted in code points: for "bc" in "abcabc",
    // found becomes 1 and then 4.
    int64 found = -1;
    int64 index = 0;
    for (const char* p = text; *p != 0; p = Utf8::next(p), ++index)
    {
        // With fewer bytes left than the needle has, memcmp would read past the buffer.
        if (numBytes - (p - text) < needleBytes)
            break;
        if (std::memcmp(p, needle.text, static_cast<std::size_t>(needleBytes)) == 0)
            found = index;
    }
    return found;
}

int64 CharPointer<0>::length() const noexcept
{
    return Utf8::countCodePoints(text);
}

uint32 CharPointer<0>::getCodePoint(int64 index) const noexcept
{
    uint32 value = 0;
    Utf8::decode(Utf8::advance(text, index), value);
    return value;
}

void CharPointer<0>::freeText() noexcept
{
    std::free(text);
    // Both onLastRelease and the destructor call freeText; clearing the pointer makes a second
    // free do nothing.
    text = nullptr;
    numBytes = 0;
}

bool CharPointer<0>::equals(const CharPointer& other) const noexcept
{
    return numBytes == other.numBytes && std::memcmp(text, other.text, static_cast<std::size_t>(numBytes)) == 0;
}

CharPointer<0>* CharPointer<0>::fromBytes(const char* bytes, int64 n)
{
    auto* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    // With n 0 the bytes are not read and the buffer holds just the terminator.
    if (n > 0)
        std::memcpy(copy, bytes, static_cast<std::size_t>(n));
    copy[n] = 0;
    return new CharPointer(copy, n);
}
} // namespace Corvane
