/*
 * Converts between UTF-16 units and code points, joining and splitting surrogate pairs by plain
 * arithmetic. Both directions end at the first 0.
 */
#include "core/text/Utf16.h"

namespace Corvane
{
std::u32string Utf16::toCodePoints(const char16_t* text)
{
    std::u32string out;
    if (text == nullptr)
        return out;
    for (; *text != 0; ++text)
    {
        const uint32 u = *text;
        // Looking ahead keeps the step below from passing the terminator.
        if ((u & 0xFC00) == 0xD800 && text[1] != 0)
        {
            const uint32 w = *++text;
            // One constant removes both surrogate bases and adds 0x10000: D83D DE00 gives
            // 0x361D200 - 0x35FDC00 = 0x1F600.
            out += static_cast<char32_t>((u << 10) + w - 0x35FDC00u);
        }
        else
        {
            out += static_cast<char32_t>(u);
        }
    }
    return out;
}

std::u16string Utf16::fromCodePoints(const std::u32string& codePoints)
{
    std::u16string out;
    for (const char32_t c : codePoints)
    {
        const auto v = static_cast<uint32>(c);
        if (v == 0)
            break;
        if (v < 0x10000)
        {
            out += static_cast<char16_t>(v);
        }
        else
        {
            // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000: 0x1F600 gives 0x7D + 0xD7C0
            // = 0xD83D.
            out += static_cast<char16_t>((v >> 10) + 0xD7C0);
            out += static_cast<char16_t>(0xDC00 | (v & 0x3FF));
        }
    }
    return out;
}
} // namespace Corvane
