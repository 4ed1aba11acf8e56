#pragma once

#include "core/misc/IntTypes.h"
#include "core/misc/ReferenceCountedObject.h"
#include "core/misc/Uncopyable.h"

namespace Corvane
{
template <int Encoding>
class CharPointer;

// The shared, immutable text buffer behind String: NUL-terminated UTF-8 bytes
// taken from the C allocator, freed when the last holder releases it.
// Positions are code-point indices.
template <>
class CharPointer<0> : public ReferenceCountedObject<CharPointer<0>>, private Uncopyable
{
public:
    // Takes ownership of malloc'ed, NUL-terminated bytes of the given length.
    CharPointer(char* ownedText, int64 numBytes) noexcept : text(ownedText), numBytes(numBytes) {}
    ~CharPointer() override { freeText(); }

    virtual const char* getByteAddress(int32 index) const noexcept;
    virtual const char* getByteAddress(int64 index) const noexcept;
    virtual bool isSameText(const CharPointer& other) const noexcept { return text == other.text; }
    virtual int64 lastIndexOf(const CharPointer& needle) const noexcept;
    virtual int64 length() const noexcept;
    virtual uint32 getCodePoint(int64 index) const noexcept;
    virtual int64 getSizeInBytes(bool includeTerminator) const noexcept { return numBytes + (includeTerminator ? 1 : 0); }
    virtual void freeText() noexcept;
    virtual bool equals(const CharPointer& other) const noexcept;

    const char* getText() const noexcept { return text; }

    // A buffer holding a copy of n bytes, NUL appended.
    static CharPointer* fromBytes(const char* bytes, int64 n);

protected:
    void onLastRelease() override { freeText(); }

private:
    char* text;
    int64 numBytes;
};

using UTF8Buffer = CharPointer<0>;
} // namespace Corvane
