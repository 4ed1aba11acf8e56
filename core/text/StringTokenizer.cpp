/*
 * Hands out the pieces of a text between delimiters, one for each nextToken call. When delimiters
 * are not returned, the constructors trim them off the ends, and the rest relies on this: a
 * non-empty text then starts and ends with a token. countTokens repeats the steps of nextToken
 * from 0 and leaves the position alone.
 */
#include "core/text/StringTokenizer.h"

namespace Corvane
{
StringTokenizer::StringTokenizer(const String& textToSplit, const String& delimiterText, bool returnDelims)
    : text(textToSplit), delimiter(delimiterText), delimiterLength(delimiterText.length()), returnDelimiters(returnDelims)
{
    // Returned delimiters are tokens, so those at the ends must stay. With a length of 0 the loops
    // below would cut nothing off and could not end by shrinking the text.
    if (returnDelimiters || delimiterLength <= 0)
        return;
    while (text.length() > 0 && text.startsWith(delimiter, 0))
        text = text.substring(delimiterLength);
    while (text.length() > 0 && text.endsWith(delimiter))
        text = text.substring(0, text.length() - delimiterLength);
}

StringTokenizer::StringTokenizer(const String& textToSplit, char delimiterChar, bool returnDelims)
    : text(textToSplit),
      delimiter(String::fromCodePoint(static_cast<uint8>(delimiterChar))),
      delimiterLength(1),
      returnDelimiters(returnDelims)
{
    if (! returnDelimiters)
        text = text.trim(static_cast<uint8>(delimiterChar));
}

String StringTokenizer::nextToken()
{
    const int64 length = text.length();
    if (position >= length)
        return String::empty;

    if (returnDelimiters && delimiterLength > 0 && text.startsWith(delimiter, position))
    {
        position += delimiterLength;
        return delimiter;
    }

    // With returned delimiters the position stops on the delimiter, so the next call yields it:
    // "3/4" gives "3", "/", "4".
    const int64 found = text.indexOf(delimiter, position);
    const int64 end = found < 0 ? length : found;
    String token = text.substring(position, end);
    position = end;
    if (! returnDelimiters && found >= 0)
    {
        position += delimiterLength;
        // Skips the whole run, so that "a//b" moves from 1 to 3 and the next token is "b", not an
        // empty one.
        while (position < length && text.startsWith(delimiter, position))
            position += delimiterLength;
    }
    return token;
}

int32 StringTokenizer::countTokens() const
{
    const int64 length = text.length();
    if (length <= 0)
        return 0;
    int32 n = 0;
    if (returnDelimiters)
    {
        for (int64 p = 0; p < length; ++n)
        {
            if (delimiterLength > 0 && text.startsWith(delimiter, p))
            {
                p += delimiterLength;
            }
            else
            {
                const int64 found = text.indexOf(delimiter, p);
                p = found < 0 ? length : found;
            }
        }
        return n;
    }
    // Here n counts runs of delimiters. As none touches an end, the tokens are one more: "1.2..3"
    // has two runs and three tokens.
    for (int64 found = text.indexOf(delimiter, 0); found >= 0; ++n)
    {
        int64 p = found + delimiterLength;
        while (p < length && text.startsWith(delimiter, p))
            p += delimiterLength;
        found = text.indexOf(delimiter, p);
    }
    return n + 1;
}
} // namespace Corvane
