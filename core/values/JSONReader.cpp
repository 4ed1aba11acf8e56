/*
 * Parses JSON text by recursive descent, with one cursor and one memory budget shared by the whole
 * document. readDocument picks the root's kind, readObject and readArray call readValue for what
 * they hold, and readValue picks a reader by the first character, going back to those two for
 * nested containers. A finished value is moved into its parent, and the first failure is handed up
 * unchanged through the levels above it. Below the root, memory is charged to the budget before
 * the value it stands for is made, and the nesting depth is passed down so that recursion stays
 * bounded.
 */
#include "core/values/JSONReader.h"

#include "core/values/JSON.h"
#include "core/values/JSONStringDecoder.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Corvane
{

namespace
{

// Shared so that each value read costs no new message text.
const String& okText()
{
    static const String text("OK");
    return text;
}

Result success() { return Result(true, okText(), 0); }
Result failure(const char* message) { return Result(false, String(message), 0); }

// Wider than JSON's own blanks: 0x09 to 0x0D also takes in vertical tab and form feed.
bool isWhiteSpace(char c) noexcept { return (c >= 0x09 && c <= 0x0D) || c == ' '; }

String rawText(const char* begin, const char* end)
{
    return String(begin, 0, static_cast<int>(end - begin));
}

// Numbers are read the way the standard library's formatted input reads them in the
// C locale: the whole token must be taken, as String's isNumber requires.
std::istringstream& numberStream()
{
    // One stream per thread is kept and reused, so threads share no state and a token does not pay
    // for building a stream.
    thread_local std::istringstream stream = [] {
        std::istringstream s;
        // The global locale could expect a decimal comma or grouped digits; the classic one does
        // not.
        s.imbue(std::locale::classic());
        return s;
    }();
    return stream;
}

template <typename Number>
bool readWholeTokenWithStream(const std::string& token, Number& value)
{
    auto& stream = numberStream();
    // Reading the previous token may have left the end-of-file flag set, and a stream with a flag
    // set refuses to extract.
    stream.clear();
    stream.str(token);
    stream >> value;
    if (stream.fail())
        return false;
    // Anything left over fails the token: 12z yields 12, but peek then finds the z.
    return stream.peek() == std::char_traits<char>::eof();
}

// Plain decimal tokens ([+-]digits[.digits][(e|E)[+-]digits]) read the same through
// from_chars, which is far cheaper; anything else, and any range error, goes the
// stream's way.
bool isPlainDecimal(const std::string& token) noexcept
{
    // i moves only over what has matched: -12.5e+3 passes as sign, 12, point, 5, e, sign, 3 and
    // leaves i at 8, the token's length.
    std::size_t i = 0;
    const std::size_t n = token.size();
    // Takes a run of digits and tells whether there was at least one, so 5. and .5 are not plain
    // and go to the stream.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < n && token[i] >= '0' && token[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < n && (token[i] == '+' || token[i] == '-'))
        ++i;
    if (! digits())
        return false;
    if (i < n && token[i] == '.')
    {
        ++i;
        if (! digits())
            return false;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E'))
    {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (! digits())
            return false;
    }
    return i == n;
}

template <typename Number>
bool readWholeToken(const std::string& token, Number& value)
{
    if (isPlainDecimal(token))
    {
        // from_chars takes a minus sign but no plus sign. token[0] exists, since a plain token has
        // at least one digit.
        const char* first = token.data() + (token[0] == '+' ? 1 : 0);
        const char* last = token.data() + token.size();
        const auto [end, error] = std::from_chars(first, last, value);
        // from_chars stops without an error at the first character it cannot use, so the end is
        // checked too: read as an int, 1.5 would give 1 and leave .5 behind.
        if (error == std::errc() && end == last)
            return true;
    }
    return readWholeTokenWithStream(token, value);
}

// What the values cost beyond their text, reckoned high so that the real peak
// stays below the bound: every string, and every array or object, is a block
// of its own with the allocator's overhead, and a growing array holds half
// again its elements and, while it grows, its old ones too.
constexpr std::size_t blockCost = 48;
// New storage of one and a half times the elements plus the old storage makes two and a half
// times, rounded up to three.
constexpr std::size_t valueCost = sizeof(Variant) * 3;
// For a value, one of the two blocks is the String object its Variant allocates. The characters
// are charged by length in readString.
constexpr std::size_t stringCost = sizeof(String) + 2 * blockCost;
// Covers the member's slot and its name's fixed cost; readObject adds the name's bytes, and
// readValue charges the value separately.
constexpr std::size_t memberCost = sizeof(NamedVariant) * 3 + stringCost;
// Decoding escapes makes a copy of the text for each of its passes.
constexpr std::size_t escapedTextCost = 3;

constexpr const char* tooLarge = DocumentBudget::refusal;

// Objects with many members get an index of their names, so hostile documents with
// huge objects do not make the duplicate-name lookup quadratic.
constexpr int memberIndexThreshold = 32;

} // namespace

void JSONReader::skipWhiteSpace() noexcept
{
    while (cursor < end && isWhiteSpace(*cursor))
        ++cursor;
}

// Only an object or array may be the root, and it counts as nesting level 1. Reading stops at its
// closing bracket, so the cursor may end before the text does.
Result JSONReader::readDocument(Variant& output)
{
    skipWhiteSpace();
    if (atEnd())
    {
        output = Variant();
        return success();
    }
    const char c = *cursor;
    if (c == '{')
    {
        ++cursor;
        return readObject(output, 1);
    }
    if (c == '[')
    {
        ++cursor;
        return readArray(output, 1);
    }
    return failure("Not a valid JSON root.");
}

// Entered with the cursor just past the opening brace and left, on success, just past the closing
// one. depth is this object's own level. When a nested value fails, output still holds the members
// read before it.
Result JSONReader::readObject(Variant& output, int depth)
{
    output = Variant(Variant::Type::Object);
    std::unordered_map<std::string_view, int> memberIndex;

    for (;;)
    {
        skipWhiteSpace();
        if (atEnd())
        {
            output = Variant();
            return failure("Unexpected end-of-input in object declaration");
        }
        // Tested at the top of every round, so it accepts an empty object and also a comma before
        // the closing brace: {"a":1,} has one member.
        if (*cursor == '}')
        {
            ++cursor;
            return success();
        }
        if (*cursor != '"')
        {
            output = Variant();
            return failure("Expected object member declaration.");
        }

        // Names are taken byte for byte, without decoding escapes: the next double quote ends the
        // name even after a backslash.
        const char* nameBegin = cursor + 1;
        const auto* nameEnd = static_cast<const char*>(std::memchr(nameBegin, '"', std::size_t(end - nameBegin)));
        if (nameEnd == nullptr)
        {
            output = Variant();
            return failure("Expected terminating \" char.");
        }
        if (nameEnd == nameBegin)
        {
            output = Variant();
            return failure("Expected object member declaration.");
        }
        cursor = nameEnd + 1;

        skipWhiteSpace();
        // Searching for the colon, rather than requiring it at the cursor, skips whatever text
        // lies before it.
        const auto* colon = static_cast<const char*>(std::memchr(cursor, ':', std::size_t(end - cursor)));
        if (colon == nullptr)
        {
            output = Variant();
            return failure("Expected ':' char.");
        }
        cursor = colon + 1;
        // Charged before the value is read, and for a repeated name too, although that one adds no
        // member.
        if (! spend(memberCost + std::size_t(nameEnd - nameBegin)))
        {
            output = Variant();
            return failure(tooLarge);
        }

        Variant value;
        Result valueResult = readValue(value, depth);
        if (! valueResult.ok)
            return valueResult;

        auto& members = output.getObjectMembers();
        const std::string_view nameBytes(nameBegin, std::size_t(nameEnd - nameBegin));
        int existing = -1;
        // The index stays empty until the object holds 32 distinct names; up to then the names are
        // compared one by one.
        if (! memberIndex.empty())
        {
            if (const auto found = memberIndex.find(nameBytes); found != memberIndex.end())
                existing = found->second;
        }
        else
        {
            for (int i = 0; i < members.size(); ++i)
            {
                const String& name = members.get(i).name;
                if (std::string_view(name.toUTF8(), std::size_t(name.getSizeInBytes(false))) == nameBytes)
                {
                    existing = i;
                    break;
                }
            }
        }

        if (existing >= 0)
        {
            // A repeated name keeps its first position and takes the last value:
            // {"a":1,"b":2,"a":3} gives a as 3, then b as 2.
            members.get(existing).value = std::move(value);
        }
        else
        {
            setMember(members, rawText(nameBegin, nameEnd), std::move(value));
            // Once the index exists it must be given each new name, or the lookup above would miss
            // a repeat of it.
            if (! memberIndex.empty())
                memberIndex.emplace(nameBytes, members.size() - 1);
            else if (members.size() >= memberIndexThreshold)
                for (int i = 0; i < members.size(); ++i)
                {
                    const String& name = members.get(i).name;
                    memberIndex.emplace(std::string_view(name.toUTF8(), std::size_t(name.getSizeInBytes(false))), i);
                }
        }

        skipWhiteSpace();
        if (atEnd())
        {
            output = Variant();
            return failure("Expected object member declaration.");
        }
        const char separator = *cursor++;
        if (separator == '}')
            return success();
        if (separator != ',')
        {
            output = Variant();
            return failure("Expected object member declaration.");
        }
    }
}

// Keeps the same contract as readObject: entered past the opening bracket, left past the closing
// one on success.
Result JSONReader::readArray(Variant& output, int depth)
{
    output = Variant(Variant::Type::Array);

    for (;;)
    {
        skipWhiteSpace();
        if (atEnd())
        {
            output = Variant();
            return failure("Unexpected end-of-input in object declaration.");
        }
        // Also reached after a comma, so [1,] has one element, while [,] fails in readValue.
        if (*cursor == ']')
        {
            ++cursor;
            return success();
        }

        Variant value;
        Result valueResult = readValue(value, depth);
        if (! valueResult.ok)
            return valueResult;
        auto& elements = output.getArrayElements();
        // The empty element makes room first and the move then fills it, so a nested value is
        // handed over without copying its contents.
        elements.add(Variant());
        elements.get(elements.size() - 1) = std::move(value);

        skipWhiteSpace();
        if (atEnd())
        {
            output = Variant();
            return failure("Expected end of array character ']'.");
        }
        const char separator = *cursor++;
        if (separator == ']')
            return success();
        if (separator != ',')
        {
            output = Variant();
            return failure("Expected end of array character ']'.");
        }
    }
}

// Here depth is the level of the container around the value, not of the value itself.
Result JSONReader::readValue(Variant& output, int depth)
{
    skipWhiteSpace();
    if (atEnd())
    {
        output = Variant();
        return failure("Unexpected value.");
    }

    const char c = *cursor;
    // A container pays one block here for its Array object, and a string pays its fixed cost.
    // Numbers and literals pay for the slot alone.
    if (! spend(valueCost + (c == '"' ? stringCost : (c == '[' || c == '{') ? blockCost : 0)))
    {
        output = Variant();
        return failure(tooLarge);
    }
    switch (c)
    {
        case '"':
            ++cursor;
            return readString(output);
        case '[':
        case '{':
            // With the root at level 1, a bracket inside level 255 opens level 256, and one inside
            // level 256 is refused before any recursion.
            if (depth >= JSON::maximumNestingDepth)
            {
                output = Variant();
                return failure("JSON nesting is too deep.");
            }
            ++cursor;
            return c == '[' ? readArray(output, depth + 1) : readObject(output, depth + 1);
        case 't': readLiteral("true", Variant(true), output); return success();
        case 'f': readLiteral("false", Variant(false), output); return success();
        case 'n': readLiteral("null", Variant(), output); return success();
        default:
            if (c == '+' || c == '-' || (c >= '0' && c <= '9'))
                return readNumber(output);
            output = Variant();
            return failure("Unexpected value.");
    }
}

// The value stands even when the word is misspelt; its first letter then stays in
// place and the enclosing object or array fails on it.
void JSONReader::readLiteral(const char* word, Variant value, Variant& output)
{
    output = std::move(value);
    const std::size_t length = std::strlen(word);
    // Only the word's own letters are compared, so truex passes here and its x then fails as a
    // separator.
    if (std::size_t(end - cursor) >= length && std::memcmp(cursor, word, length) == 0)
        cursor += length;
}

// Entered just past the opening quote. The loop only finds the closing quote and checks the
// escapes; decoding waits until the length is known and charged.
Result JSONReader::readString(Variant& output)
{
    const char* contentBegin = cursor;
    bool escaped = false;
    while (cursor < end)
    {
        const char c = *cursor;
        if (c == '"')
        {
            const char* contentEnd = cursor++;
            // A plain string of 100 bytes is charged 100, one with an escape 300.
            if (! spend(std::size_t(contentEnd - contentBegin) * (escaped ? escapedTextCost : 1)))
            {
                output = Variant();
                return failure(tooLarge);
            }
            if (! escaped)
                output = Variant(rawText(contentBegin, contentEnd));
            else
            {
                const std::string decoded = JSONStringDecoder::decode(contentBegin, contentEnd);
                output = Variant(String(decoded.data(), 0, static_cast<int>(decoded.size())));
            }
            return success();
        }
        if (c == '\\')
        {
            escaped = true;
            if (cursor + 1 >= end)
                break;
            // Both bytes are skipped together, so an escaped quote does not end the string and the
            // second of two backslashes starts no escape. A single backslash before n is refused,
            // since the writer puts two there.
            const char next = cursor[1];
            if (next == '"' || next == '\\')
                cursor += 2;
            else if (next == 'u')
            {
                // Four more bytes must exist, but whether they are hexadecimal digits is left to
                // JSONStringDecoder.
                if (end - (cursor + 2) < 4)
                {
                    output = Variant();
                    return failure("Invalid unicode escaping sequence.");
                }
                // The four characters after the u are scanned as ordinary text, so a quote among
                // them still ends the string.
                cursor += 2;
            }
            else
            {
                output = Variant();
                return failure("Invalid character escaping sequence.");
            }
            continue;
        }
        ++cursor;
    }
    output = Variant();
    return failure("Expected end of string character '\"'.");
}

Result JSONReader::readNumber(Variant& output)
{
    const char* tokenBegin = cursor;
    // Stray characters up to the next blank, comma or closing bracket belong to the token, so they
    // make the whole number fail.
    while (cursor < end)
    {
        const char c = *cursor;
        if (isWhiteSpace(c) || c == ',' || c == '}' || c == ']')
            break;
        ++cursor;
    }
    const std::string token(tokenBegin, cursor);

    double asDouble = 0.0;
    if (! readWholeToken(token, asDouble))
    {
        output = Variant();
        return Result(false, String("Number format not valid: ") + rawText(tokenBegin, cursor), 0);
    }

    // A point or exponent makes a double whatever the value: 3.0 and 1e3 stay doubles, while 3
    // becomes an int.
    if (token.find_first_of(".eE") != std::string::npos)
    {
        output = Variant(asDouble);
        return success();
    }

    // Integers beyond the int32 range keep their value as a double.
    int asInt = 0;
    // 2147483647 becomes an int and 2147483648 a double. Should reading as an int fail, the double
    // already read is used.
    if (asDouble >= std::numeric_limits<int>::min() && asDouble <= std::numeric_limits<int>::max()
        && readWholeToken(token, asInt))
        output = Variant(asInt);
    else
        output = Variant(asDouble);
    return success();
}

} // namespace Corvane
