#pragma once

#include "core/containers/HeapBlock.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"
#include "core/text/String.h"

namespace Corvane
{
// Collects text bytes cheaply before they become one String; the JSON writer
// builds every object and array with it. The used bytes are always followed
// by a zero byte.
class StringBuilder : private Uncopyable
{
public:
    StringBuilder() : block(128) {}
    virtual ~StringBuilder() = default;

    // Appends the bytes from a byte offset to the end.
    StringBuilder& append(const String& text, int64 byteOffset = 0);
    StringBuilder& append(const char* utf8, int64 byteOffset = 0);

    String toString() const { return String(block.getData()); }

    int64 getNumBytesUsed() const noexcept { return used; }
    int64 getCapacity() const noexcept { return block.getSize(); }

private:
    void appendBytes(const char* bytes, int64 n);

    HeapBlock<char> block;
    int64 used = 0;
};
} // namespace Corvane
