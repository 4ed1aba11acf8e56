/*
 * Steps through, decodes and encodes UTF-8, and checks raw buffers. The namespace functions that
 * read bytes rely on a terminating NUL and let the lead byte decide how far to step; normalise
 * passes what decode reads to appendEncoded. isValidUTF8 is separate: it is bound by a length and
 * refuses input instead of reading it leniently.
 */
#include "core/text/Utf8.h"

namespace Corvane
{
namespace Utf8
{
int64 countCodePoints(const char* text) noexcept
{
    int64 n = 0;
    while (*text != 0)
    {
        text = next(text);
        ++n;
    }
    return n;
}

const char* advance(const char* text, int64 index) noexcept
{
    for (int64 i = 0; i < index && *text != 0; ++i)
        text = next(text);
    return text;
}

const char* decode(const char* text, uint32& value) noexcept
{
    const auto lead = static_cast<uint8>(*text);
    const int t = continuationBytes(lead);
    // Covers ASCII and stray continuation bytes alike: a lone 0xA9 becomes U+00A9. The terminator
    // is not stepped over, so callers' loops end on it.
    if (t == 0)
    {
        value = lead;
        return lead == 0 ? text : text + 1;
    }
    // Leads from 0xF8 up give 0 and a step of one byte. normalise ends at that 0, while
    // toCodePoints stores it and goes on.
    if (t > 3)
    {
        value = 0;
        return text + 1;
    }
    static constexpr uint8 leadMasks[] = { 0, 0x1F, 0x0F, 0x07 };
    value = lead & leadMasks[t];
    const char* p = text + 1;
    // The first byte that is no continuation freezes the value, yet the announced bytes are still
    // consumed: C3 41 yields 3 and swallows the 41. Only a NUL ends the loop early.
    bool inValue = true;
    for (int k = 0; k < t; ++k, ++p)
    {
        const auto c = static_cast<uint8>(*p);
        if (c == 0)
            return p;
        if (inValue && (c & 0xC0) == 0x80)
            value = (value << 6) | (c & 0x3F);
        else
            inValue = false;
    }
    return p;
}

void appendEncoded(std::string& out, uint32 value)
{
    // Each range takes the shortest form: 0x20AC becomes E2 82 AC. Surrogate values are not
    // singled out and take three bytes.
    if (value < 0x80)
    {
        out += static_cast<char>(value);
    }
    else if (value < 0x800)
    {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
    else if (value < 0x10000)
    {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
    else if (value < 0x110000)
    {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

std::string normalise(const char* text)
{
    std::string out;
    // Only a first estimate, since a stray 0xA9 grows into C2 A9.
    out.reserve(std::char_traits<char>::length(text));
    while (*text != 0)
    {
        // Runs of ASCII are already in their normal form.
        const char* run = text;
        // Subtracting 1 wraps a NUL to the largest unsigned value, so one comparison stops at the
        // terminator and at bytes from 0x80.
        while (static_cast<uint8>(*text) - 1u < 0x7Fu)
            ++text;
        out.append(run, static_cast<std::size_t>(text - run));
        if (*text == 0)
            break;
        uint32 value = 0;
        text = decode(text, value);
        // C0 80 also decodes to 0; encoding it would put a NUL inside the result.
        if (value == 0)
            break;
        appendEncoded(out, value);
    }
    return out;
}

std::u32string toCodePoints(const char* text)
{
    std::u32string out;
    while (*text != 0)
    {
        uint32 value = 0;
        text = decode(text, value);
        out += static_cast<char32_t>(value);
    }
    return out;
}

std::string fromCodePoints(const std::u32string& codePoints)
{
    std::string out;
    for (const char32_t c : codePoints)
    {
        if (c == 0)
            break;
        appendEncoded(out, static_cast<uint32>(c));
    }
    return out;
}
} // namespace Utf8

bool isValidUTF8(const char* bytes, int32 length, bool nulOnlyAtEnd)
{
    const auto* p = reinterpret_cast<const uint8*>(bytes);
    int32 i = 0;
    while (i < length)
    {
        const uint8 b = p[i];
        // The first NUL settles the answer; bytes after it are not examined.
        if (b == 0)
            return ! nulOnlyAtEnd || i == length - 1;
        if (b < 0xC0)
        {
            ++i;
            continue;
        }
        int t;
        uint32 value;
        if ((b & 0xE0) == 0xC0) { t = 1; value = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { t = 2; value = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { t = 3; value = b & 0x07; }
        else if ((b & 0xFC) == 0xF8) { t = 4; value = b & 0x03; }
        else return false;

        // The lead counts among the length - i bytes left, so t must be smaller. Checked before
        // the loop, this keeps p[i + k] inside the buffer.
        if (t >= length - i)
            return false;
        for (int k = 1; k <= t; ++k)
        {
            const uint8 c = p[i + k];
            if ((c & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (c & 0x3F);
        }
        // Shorter sequences carry at most 16 bits and cannot pass the limit.
        if (t >= 3 && value > 0x10FFFF)
            return false;
        i += t + 1;
    }
    return true;
}
} // namespace Corvane
