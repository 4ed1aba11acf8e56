#pragma once

#include "core/misc/IntTypes.h"
#include "core/text/String.h"

namespace Corvane
{
// Splits a text at a delimiter: version texts at full stops, time signatures
// at the slash, escaped backslash pairs in JSON strings. Without returned
// delimiters, runs of delimiters count as one and empty tokens never appear;
// with them, each delimiter is a token of its own.
class StringTokenizer
{
public:
    StringTokenizer(const String& text, const String& delimiter, bool returnDelimiters);
    // The character's byte value is taken as a code point.
    StringTokenizer(const String& text, char delimiter, bool returnDelimiters);

    bool hasMoreTokens() const noexcept { return position < text.length(); }
    // The empty text once no tokens are left.
    String nextToken();
    // Tokens of the whole text, whatever the position.
    int32 countTokens() const;

private:
    String text;
    String delimiter;
    int64 delimiterLength;
    int64 position = 0;
    bool returnDelimiters;
};
} // namespace Corvane
