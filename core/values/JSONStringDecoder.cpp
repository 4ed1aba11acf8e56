#include "core/values/JSONStringDecoder.h"

#include <cstddef>
#include <cstdint>

namespace Corvane
{

namespace
{

// The value of a \u escape at p (pointing at the backslash), or -1.
std::int32_t unicodeEscapeAt(const char* p, const char* end) noexcept
{
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    std::int32_t value = 0;
    for (int i = 2; i < 6; ++i)
    {
        const int digit = JSONStringDecoder::hexDigit(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void appendUTF8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint == 0)
        return;
    if (codePoint < 0x80)
        out += char(codePoint);
    else if (codePoint < 0x800)
    {
        // U+00E9 splits into 3 and 0x29 and becomes the bytes C3 A9.
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

int JSONStringDecoder::hexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string JSONStringDecoder::decode(const char* begin, const char* end)
{
    std::string out;
    // No escape decodes to more bytes than it takes up, so this one reservation suffices.
    out.reserve(std::size_t(end - begin));

    const char* p = begin;
    while (p < end)
    {
        if (*p != '\\' || p + 1 >= end)
        {
            out += *p++;
            continue;
        }

        const char next = p[1];
        if (next == '\\')
        {
            // Four backslashes before n give a backslash and then a line feed, because the first
            // pair is followed by a backslash, not by n.
            const char after = p + 2 < end ? p[2] : '\0';
            if (after == 'n')
            {
                out += '\n';
                p += 3;
            }
            else if (after == 'r')
            {
                out += '\r';
                p += 3;
            }
            else
            {
                out += '\\';
                p += 2;
            }
        }
        else if (next == '"')
        {
            out += '"';
            p += 2;
        }
        else if (const std::int32_t value = unicodeEscapeAt(p, end); value >= 0)
        {
            p += 6;
            std::uint32_t codePoint = std::uint32_t(value);
            if (codePoint >= 0xD800 && codePoint < 0xDC00)
            {
                const std::int32_t low = unicodeEscapeAt(p, end);
                if (low >= 0xDC00 && low < 0xE000)
                {
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (std::uint32_t(low) - 0xDC00);
                    p += 6;
                }
            }
            appendUTF8(out, codePoint);
        }
        else
        {
            // A \u without four hexadecimal digits stays as it is.
            out += *p++;
        }
    }
    return out;
}

} // namespace Corvane
