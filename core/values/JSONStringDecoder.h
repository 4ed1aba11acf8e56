#pragma once

#include <string>

namespace Corvane
{

/** Decodes the escapes of a JSON string's content in one left-to-right pass.

    Two backslashes are one backslash, except that two backslashes before n or r are
    a line feed or a carriage return: that is how line breaks have always been
    written. A backslash and a double quote is a double quote, and a \u escape of
    four hexadecimal digits is that code point (surrogate pairs combined).
*/
class JSONStringDecoder
{
public:
    static std::string decode(const char* begin, const char* end);

    /** The value of one hexadecimal digit of a \u escape, or -1. */
    static int hexDigit(char c) noexcept;

    JSONStringDecoder() = delete;
};

} // namespace Corvane
