#include "framework/juce_ext/BoundedJSON.h"

#include "core/values/JSONStringDecoder.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Corvane::juce_ext
{
namespace
{
bool isWhiteSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

void appendUTF8(std::string& out, juce::juce_wchar c)
{
    char bytes[8] = {};
    const size_t n = juce::CharPointer_UTF8::getBytesRequiredFor(c);
    juce::CharPointer_UTF8(bytes).write(c);
    out.append(bytes, n);
}

// One document's reading. Recursion is bounded by the nesting limit, so the
// stack it takes does not depend on the text.
class Reader
{
public:
    Reader(const juce::String& text, int limit)
        : begin(text.toRawUTF8()), cursor(begin), end(begin + text.getNumBytesAsUTF8()), limit(limit)
    {
    }

    juce::Result readDocument(juce::var& result)
    {
        skipWhiteSpace();
        if (cursor == end)
        {
            result = juce::var();
            return juce::Result::ok();
        }
        if (*cursor != '{' && *cursor != '[')
            return fail("Expected '{' or '['");
        // Whatever follows the root is left unread, as JUCE's parser did.
        return readValue(result, 0);
    }

private:
    juce::Result fail(const char* why) const
    {
        return juce::Result::fail(juce::String(why) + " at byte " + juce::String(static_cast<juce::int64>(cursor - begin)));
    }

    void skipWhiteSpace() noexcept
    {
        while (cursor < end && isWhiteSpace(*cursor))
            ++cursor;
    }

    bool match(std::string_view word) noexcept
    {
        if (static_cast<size_t>(end - cursor) < word.size() || std::string_view(cursor, word.size()) != word)
            return false;
        cursor += word.size();
        return true;
    }

    juce::Result readValue(juce::var& result, int depth)
    {
        skipWhiteSpace();
        if (cursor == end)
            return fail("Unexpected end of text");
        switch (*cursor)
        {
            case '{':
            case '[':
                if (depth >= limit)
                    return fail("Nested too deeply");
                return *cursor++ == '{' ? readObject(result, depth + 1) : readArray(result, depth + 1);
            case '"':
            {
                ++cursor;
                std::string text;
                const juce::Result r = readString(text);
                if (r.wasOk())
                    result = juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
                return r;
            }
            case 't':
                result = true;
                return match("true") ? juce::Result::ok() : fail("Syntax error");
            case 'f':
                result = false;
                return match("false") ? juce::Result::ok() : fail("Syntax error");
            case 'n':
                result = juce::var();
                return match("null") ? juce::Result::ok() : fail("Syntax error");
            default:
                if (*cursor == '-' || isDigit(*cursor))
                    return readNumber(result);
                return fail("Syntax error");
        }
    }

    // Past the opening quote; leaves the cursor past the closing one.
    juce::Result readString(std::string& out)
    {
        for (;;)
        {
            const char* run = cursor;
            while (cursor < end && *cursor != '"' && *cursor != '\\')
                ++cursor;
            out.append(run, static_cast<size_t>(cursor - run));
            if (cursor == end)
                return fail("Unterminated string");
            if (*cursor++ == '"')
                return juce::Result::ok();
            if (cursor == end)
                return fail("Unterminated string");
            const char c = *cursor++;
            switch (c)
            {
                case 'a': out += '\a'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                {
                    juce::juce_wchar unit = 0;
                    if (! readHex(unit))
                        return fail("Invalid unicode escape");
                    // A pair of escapes for one character beyond the first plane,
                    // as JUCE's writer makes them; a lone half stands for nothing.
                    if (unit >= 0xd800 && unit < 0xdc00 && end - cursor >= 6 && cursor[0] == '\\' && cursor[1] == 'u')
                    {
                        const char* second = cursor;
                        cursor += 2;
                        juce::juce_wchar low = 0;
                        if (readHex(low) && low >= 0xdc00 && low < 0xe000)
                            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                        else
                            cursor = second;
                    }
                    if (unit == 0)
                        return fail("A string holds a zero character");
                    appendUTF8(out, unit >= 0xd800 && unit < 0xe000 ? 0xfffd : unit);
                    break;
                }
                default:
                    // Quotes, backslashes, solidus and anything else stand for themselves.
                    if (static_cast<unsigned char>(c) < 0x80)
                        out += c;
                    else
                        --cursor; // the first byte of a character, copied with the next run
                    break;
            }
        }
    }

    bool readHex(juce::juce_wchar& value) noexcept
    {
        if (end - cursor < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = JSONStringDecoder::hexDigit(*cursor++);
            if (digit < 0)
                return false;
            value = (value << 4) | static_cast<juce::juce_wchar>(digit);
        }
        return true;
    }

    juce::Result readNumber(juce::var& result)
    {
        const char* start = cursor;
        if (*cursor == '-')
            ++cursor;
        const char* digits = cursor;
        while (cursor < end && isDigit(*cursor))
            ++cursor;
        if (cursor == digits)
            return fail("Syntax error in number");
        bool integral = true;
        if (cursor < end && *cursor == '.')
        {
            integral = false;
            ++cursor;
            while (cursor < end && isDigit(*cursor))
                ++cursor;
        }
        if (cursor < end && (*cursor == 'e' || *cursor == 'E'))
        {
            integral = false;
            ++cursor;
            if (cursor < end && (*cursor == '+' || *cursor == '-'))
                ++cursor;
            const char* exponent = cursor;
            while (cursor < end && isDigit(*cursor))
                ++cursor;
            if (cursor == exponent)
                return fail("Syntax error in number");
        }
        if (cursor < end && ! isWhiteSpace(*cursor) && *cursor != ',' && *cursor != ']' && *cursor != '}')
            return fail("Syntax error in number");

        if (integral)
        {
            juce::int64 value = 0;
            const auto [last, error] = std::from_chars(start, cursor, value);
            if (error == std::errc() && last == cursor)
            {
                if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                    result = static_cast<int>(value);
                else
                    result = value;
                return juce::Result::ok();
            }
        }
        double value = 0;
        const auto [last, error] = std::from_chars(start, cursor, value);
        if (error != std::errc() || last != cursor || ! std::isfinite(value))
            return fail("Number out of range");
        result = value;
        return juce::Result::ok();
    }

    juce::Result readArray(juce::var& result, int depth)
    {
        result = juce::Array<juce::var>();
        juce::Array<juce::var>& elements = *result.getArray();
        skipWhiteSpace();
        if (cursor < end && *cursor == ']')
        {
            ++cursor;
            return juce::Result::ok();
        }
        for (;;)
        {
            juce::var element;
            const juce::Result r = readValue(element, depth);
            if (r.failed())
                return r;
            elements.add(std::move(element));
            skipWhiteSpace();
            if (cursor == end)
                return fail("Unterminated array");
            const char c = *cursor++;
            if (c == ']')
                return juce::Result::ok();
            if (c != ',')
                return fail("Expected ',' or ']'");
            skipWhiteSpace();
            if (cursor < end && *cursor == ']')
            {
                ++cursor;
                return juce::Result::ok();
            }
        }
    }

    juce::Result readObject(juce::var& result, int depth)
    {
        auto* object = new juce::DynamicObject();
        result = juce::var(object);
        juce::NamedValueSet& members = object->getProperties();
        // Past a few members a name's place is looked up, so that repeating
        // names does not make a hostile object quadratic.
        std::unordered_map<const void*, int> places;
        constexpr int placesFrom = 16;

        skipWhiteSpace();
        if (cursor < end && *cursor == '}')
        {
            ++cursor;
            return juce::Result::ok();
        }
        for (;;)
        {
            skipWhiteSpace();
            if (cursor == end)
                return fail("Unterminated object");
            if (*cursor != '"')
                return fail("Expected a member name in double quotes");
            ++cursor;
            std::string name;
            juce::Result r = readString(name);
            if (r.failed())
                return r;
            if (name.empty())
                return fail("Empty member name");
            juce::Identifier id;
            if (const auto known = names.find(name); known != names.end())
                id = known->second;
            else if (static_cast<int>(names.size()) >= BoundedJSON::maximumMemberNames)
                return fail("Too many different member names");
            else
            {
                id = juce::Identifier(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())));
                names.emplace(std::move(name), id);
            }

            skipWhiteSpace();
            if (cursor == end || *cursor != ':')
                return fail("Expected ':'");
            ++cursor;
            juce::var value;
            r = readValue(value, depth);
            if (r.failed())
                return r;

            const void* key = id.getCharPointer().getAddress();
            if (places.empty() && members.size() >= placesFrom)
                for (int i = 0; i < members.size(); ++i)
                    places.emplace(members.getName(i).getCharPointer().getAddress(), i);
            if (places.empty())
                members.set(id, std::move(value));
            else if (const auto place = places.find(key); place != places.end())
                *members.getVarPointerAt(place->second) = std::move(value);
            else
            {
                members.set(id, std::move(value));
                places.emplace(key, members.size() - 1);
            }

            skipWhiteSpace();
            if (cursor == end)
                return fail("Unterminated object");
            const char c = *cursor++;
            if (c == '}')
                return juce::Result::ok();
            if (c != ',')
                return fail("Expected ',' or '}'");
            skipWhiteSpace();
            if (cursor < end && *cursor == '}')
            {
                ++cursor;
                return juce::Result::ok();
            }
        }
    }

    const char* const begin;
    const char* cursor;
    const char* const end;
    const int limit;
    std::unordered_map<std::string, juce::Identifier> names;
};
} // namespace

juce::Result BoundedJSON::parse(const juce::String& text, juce::var& result, int nestingLimit)
{
    juce::var read;
    const juce::Result r = Reader(text, nestingLimit).readDocument(read);
    if (r.wasOk())
        result = std::move(read);
    return r;
}
} // namespace Corvane::juce_ext
