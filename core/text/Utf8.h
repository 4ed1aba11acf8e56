#pragma once

#include "core/misc/IntTypes.h"

#include <string>

namespace Corvane
{
// UTF-8 stepping, decoding and encoding as the String class uses them. Decoding
// is lenient: ill-formed input is read by fixed rules, never rejected, and
// never past the terminating NUL.
namespace Utf8
{
// Number of continuation bytes that a lead byte announces.
inline int continuationBytes(uint8 lead) noexcept
{
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

// The byte after the code point at text, stopping at the terminating NUL when
// a sequence is cut short.
inline const char* next(const char* text) noexcept
{
    const int t = continuationBytes(static_cast<uint8>(*text));
    ++text;
    for (int k = 0; k < t && *text != 0; ++k)
        ++text;
    return text;
}

// Number of code points before the terminating NUL.
int64 countCodePoints(const char* text) noexcept;

// Address of the code point at index, counted from text; the start for
// index <= 0, the terminator for an index past the end.
const char* advance(const char* text, int64 index) noexcept;

// Decodes the code point at text into value and returns the byte after it.
const char* decode(const char* text, uint32& value) noexcept;

// Appends the UTF-8 bytes of a code point; values above U+10FFFF make none.
void appendEncoded(std::string& out, uint32 value);

// Decodes and encodes again up to the first 0 value: the normalised form
// every String constructor stores.
std::string normalise(const char* text);

// Decodes to code points, without the terminating 0.
std::u32string toCodePoints(const char* text);

// Encodes code points up to the first 0.
std::string fromCodePoints(const std::u32string& codePoints);
} // namespace Utf8

// True when the bytes are acceptable UTF-8: well-formed sequences of up to
// five bytes with values up to U+10FFFF, stray continuation bytes accepted.
// With nulOnlyAtEnd, a NUL byte is accepted only as the last byte.
bool isValidUTF8(const char* bytes, int32 length, bool nulOnlyAtEnd);
} // namespace Corvane
