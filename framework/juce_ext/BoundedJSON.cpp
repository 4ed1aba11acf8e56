/*
 * Reads JSON text into a juce::var within fixed limits, and writes a var so that its doubles read
 * back unchanged. parse runs one Reader over the text; it descends from readDocument through
 * readValue into arrays and objects, charges a shared budget as it goes, and stops at the first
 * failure with a byte position. toString works on a copy of the tree in which withExactNumbers has
 * put an ExactNumber wherever JUCE's own text for a double would lose something.
 */
#include "framework/juce_ext/BoundedJSON.h"

#include "core/values/DocumentBudget.h"
#include "core/values/JSONStringDecoder.h"
#include "framework/juce_ext/JuceTextEnd.h"

#include <algorithm>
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
// Form feed and vertical tab are taken too, beyond the four characters JSON names.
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

// What the values cost, reckoned high so that the real peak stays below the
// budget: heap blocks carry the allocator's overhead, a growing array holds
// half again its elements and, while it grows, its old elements too, and a
// string is read into a buffer that doubles before the var takes its copy.
constexpr std::size_t blockCost = 64;
// Three covers the worst moment of growth: 1.5 for the new room plus up to 1 for the old elements
// makes 2.5, rounded up.
constexpr std::size_t elementCost = 3 * sizeof(juce::var);
// A member's place, and its entry in the lookup of the names' places.
constexpr std::size_t memberCost = 3 * sizeof(juce::NamedValueSet::NamedValue) + 96;
// JUCE's arrays take room for eight elements at their first.
constexpr std::size_t firstElementsCost = 8 * sizeof(juce::var) + 16;
constexpr std::size_t firstMembersCost = 8 * sizeof(juce::NamedValueSet::NamedValue) + 16;
// A buffer that has just doubled takes up to two bytes for each byte of text, and the var's copy
// takes one more.
constexpr std::size_t bytesPerTextByte = 3;
// A new name: the map entry that keeps it, and its pooled copy.
constexpr std::size_t nameCost = 256;

// One document's reading. Recursion is bounded by the nesting limit, so the
// stack it takes does not depend on the text.
class Reader
{
public:
    // The pointers refer to the caller's string, which must outlive the Reader. cursor is
    // initialised from begin, so begin has to stay declared ahead of it.
    Reader(const juce::String& text, int limit, std::size_t maximumBytes)
        : begin(text.toRawUTF8()), cursor(begin), end(endOfJuceText(text)), limit(limit),
          budget(maximumBytes)
    {
    }

    juce::Result readDocument(juce::var& result)
    {
        skipWhiteSpace();
        // Empty or blank text counts as success and yields a void var.
        if (cursor == end)
        {
            result = juce::var();
            return juce::Result::ok();
        }
        // A bare number, string or literal is refused as the root.
        if (*cursor != '{' && *cursor != '[')
            return fail("Expected '{' or '['");
        // Whatever follows the root is left unread, as JUCE's parser did.
        return readValue(result, 0);
    }

private:
    juce::Result fail(const char* why) const
    {
        // The position is where the cursor stands, which can be one past the culprit: for [true;
        // the semicolon is byte 5 and the message says 6, because readArray steps over a character
        // before judging it.
        return juce::Result::fail(juce::String(why) + " at byte " + juce::String(static_cast<juce::int64>(cursor - begin)));
    }

    bool spend(std::size_t bytes) noexcept { return budget.spend(bytes); }
    juce::Result tooLarge() const { return fail(Corvane::DocumentBudget::refusal); }

    void skipWhiteSpace() noexcept
    {
        while (cursor < end && isWhiteSpace(*cursor))
            ++cursor;
    }

    bool match(std::string_view word) noexcept
    {
        // The length test comes first so that the view does not reach past the end. What follows
        // the word is left to the caller: [truex] matches true and then fails in readArray at the
        // x.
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
                // depth counts the containers already open around this value. With a limit of 2,
                // [[ is accepted and the third bracket of [[[ is refused, since depth is then 2.
                if (depth >= limit)
                    return fail("Nested too deeply");
                if (! spend(blockCost))
                    return tooLarge();
                // The increment steps over the bracket, so readObject and readArray both start on
                // the first character inside.
                return *cursor++ == '{' ? readObject(result, depth + 1) : readArray(result, depth + 1);
            case '"':
            {
                ++cursor;
                if (! spend(blockCost))
                    return tooLarge();
                std::string text;
                const juce::Result r = readString(text);
                if (r.wasOk())
                    result = juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
                return r;
            }
            case 't':
                // Set before the word is checked; a wrong word fails the whole reading, and parse
                // then throws the value away.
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

    // Past the opening quote; leaves the cursor past the closing one. A
    // surrogate, escaped or encoded, is paired or replaced (the class note).
    juce::Result readString(std::string& out)
    {
        Surrogates halves(out);
        for (;;)
        {
            // Plain ASCII is copied a run at a time. Control characters such as a raw newline are
            // part of a run and pass as they are.
            const char* run = cursor;
            while (cursor < end && *cursor != '"' && *cursor != '\\' && static_cast<unsigned char>(*cursor) < 0x80)
                ++cursor;
            if (cursor > run)
            {
                if (! spend(bytesPerTextByte * static_cast<size_t>(cursor - run)))
                    return tooLarge();
                // Must come before the append: a waiting high half turns into U+FFFD, which has to
                // land ahead of this run and not behind it.
                halves.end();
                out.append(run, static_cast<size_t>(cursor - run));
            }
            if (cursor == end)
                return fail("Unterminated string");
            if (static_cast<unsigned char>(*cursor) >= 0x80)
            {
                // One character, decoded as JUCE's writer will decode it; the
                // text ends in a zero byte, at which the decoding stops.
                const char* first = cursor;
                juce::CharPointer_UTF8 character(cursor);
                const juce::juce_wchar c = character.getAndAdvance();
                // A character cut off by the end of the text must not carry the cursor past end,
                // or the lengths and the end tests that follow would be wrong.
                cursor = std::min<const char*>(character.getAddress(), end);
                if (! spend(bytesPerTextByte * static_cast<size_t>(cursor - first)))
                    return tooLarge();
                if (isSurrogate(c))
                    halves.add(c);
                else
                {
                    halves.end();
                    // The bytes are copied as they stood in the text, not encoded anew.
                    out.append(first, static_cast<size_t>(cursor - first));
                }
                continue;
            }
            // The cursor is on a quote or a backslash here, as the run and the branch above have
            // dealt with the rest; the increment steps over either.
            if (*cursor++ == '"')
            {
                halves.end();
                return juce::Result::ok();
            }
            if (cursor == end)
                return fail("Unterminated string");
            // What an escape adds is reckoned by the bytes it stands for, so
            // that a string costs the same however it is written; a
            // surrogate's by the three of its U+FFFD, the most it becomes.
            const char c = *cursor++;
            if (c == 'u')
            {
                juce::juce_wchar unit = 0;
                if (! readHex(unit))
                    return fail("Invalid unicode escape");
                // JUCE strings end at their first zero, so accepting one would silently cut the
                // text short.
                if (unit == 0)
                    return fail("A string holds a zero character");
                const juce::juce_wchar most = isSurrogate(unit) ? 0xfffd : unit;
                // An escaped A costs 3 × 1 like a plain one. The escaped pair d83d de00 costs 2 ×
                // 3 × 3 = 18, though it ends up as four bytes.
                if (! spend(bytesPerTextByte * juce::CharPointer_UTF8::getBytesRequiredFor(most)))
                    return tooLarge();
                if (isSurrogate(unit))
                    halves.add(unit);
                else
                {
                    halves.end();
                    appendUTF8(out, unit);
                }
                continue;
            }
            halves.end();
            // Taken after end(), so a U+FFFD written there is not charged again: its half was paid
            // for when it was read.
            const size_t before = out.size();
            switch (c)
            {
                case 'a': out += '\a'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default:
                    // Quotes, backslashes, solidus and anything else stand for themselves.
                    if (static_cast<unsigned char>(c) < 0x80)
                        out += c;
                    else
                        --cursor; // the first byte of a character, read as the next one
                    break;
            }
            // Where the default case stepped back, nothing was added and the charge is zero; the
            // next turn of the loop reads and pays for that character.
            if (! spend(bytesPerTextByte * (out.size() - before)))
                return tooLarge();
        }
    }

    static bool isSurrogate(juce::juce_wchar c) noexcept { return c >= 0xd800 && c < 0xe000; }

    // Pairs the surrogates of one string as they come, in whatever form.
    class Surrogates
    {
    public:
        explicit Surrogates(std::string& out) : out(out) {}

        void add(juce::juce_wchar unit)
        {
            // Callers pass surrogates alone, so dc00 and above means a low half. For d83d followed
            // by de00 the sum is 10000 + f400 + 200 = 1f600, all in hex.
            if (high != 0 && unit >= 0xdc00)
            {
                appendUTF8(out, 0x10000 + ((high - 0xd800) << 10) + (unit - 0xdc00));
                high = 0;
                return;
            }
            // Reached by a high half, or by a low one with no partner. Of two high halves in a row
            // the first becomes U+FFFD here and the second waits; a lone low half is replaced at
            // once.
            end();
            if (unit < 0xdc00)
                high = unit;
            else
                appendUTF8(out, 0xfffd);
        }

        // Something else follows: a high half waiting for its partner stands alone.
        void end()
        {
            if (high != 0)
                appendUTF8(out, 0xfffd);
            high = 0;
        }

    private:
        std::string& out;
        juce::juce_wchar high = 0;
    };

    bool readHex(juce::juce_wchar& value) noexcept
    {
        // Exactly four digits are needed. A bad digit leaves the cursor partway through, which
        // does no harm because the caller gives up the whole reading.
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
        // Leading zeros are let through, so 007 reads as 7; a minus sign with no digit after it
        // fails just below.
        while (cursor < end && isDigit(*cursor))
            ++cursor;
        if (cursor == digits)
            return fail("Syntax error in number");
        // A point or an exponent makes the number a double even when its value is whole: 2.0 and
        // 2e0 do not become integers.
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
        // Text glued to a number, as in 12abc, is caught here. Reaching the end of the text is
        // allowed, and the enclosing array or object then reports that it was not closed.
        if (cursor < end && ! isWhiteSpace(*cursor) && *cursor != ',' && *cursor != ']' && *cursor != '}')
            return fail("Syntax error in number");

        if (integral)
        {
            juce::int64 value = 0;
            // The smallest fitting type is chosen: 5 becomes an int and 3000000000 an int64, while
            // 9223372036854775808 overflows int64 and falls through to be read as a double.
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
        // from_chars takes no notice of the locale, so the decimal point is read the same
        // everywhere. A value such as 1e999 is refused instead of becoming infinity.
        const auto [last, error] = std::from_chars(start, cursor, value);
        if (error != std::errc() || last != cursor || ! std::isfinite(value))
            return fail("Number out of range");
        result = value;
        return juce::Result::ok();
    }

    juce::Result readArray(juce::var& result, int depth)
    {
        result = juce::Array<juce::var>();
        // Refers to the array inside result, so the elements are added in place. depth already
        // counts this array.
        juce::Array<juce::var>& elements = *result.getArray();
        skipWhiteSpace();
        if (cursor < end && *cursor == ']')
        {
            ++cursor;
            return juce::Result::ok();
        }
        for (;;)
        {
            // The first element also pays for the room JUCE takes for eight.
            if (! spend(elementCost + (elements.isEmpty() ? firstElementsCost : 0)))
                return tooLarge();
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
            // One trailing comma is tolerated: [1,] has one element. [,] still fails, because
            // readValue finds a comma where a value should start.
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
        // The var owns the object from here on, so each early return below frees it.
        result = juce::var(object);
        juce::NamedValueSet& members = object->getProperties();
        // Past a few members a name's place is looked up, so that repeating
        // names does not make a hostile object quadratic.
        std::unordered_map<const void*, int> places;
        // Up to this many members JUCE's own search through the set is used and places stays
        // empty; beyond it, places gives the index directly.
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
            // A repeated name pays as well, although it takes no new place in the set.
            if (! spend(memberCost + (members.isEmpty() ? firstMembersCost : 0)))
                return tooLarge();
            std::string name;
            juce::Result r = readString(name);
            if (r.failed())
                return r;
            // A juce::Identifier may not be empty.
            if (name.empty())
                return fail("Empty member name");
            juce::Identifier id;
            // names serves the whole document: a name used in a thousand objects counts once
            // towards the limit and pays nameCost once.
            if (const auto known = names.find(name); known != names.end())
                id = known->second;
            else if (static_cast<int>(names.size()) >= BoundedJSON::maximumMemberNames)
                return fail("Too many different member names");
            else if (! spend(nameCost + bytesPerTextByte * name.size()))
                return tooLarge();
            else
            {
                id = juce::Identifier(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())));
                // The string is moved away here; the code below works with id.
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

            // JUCE pools the text of identifiers, so equal names share one address and the pointer
            // can stand for the name.
            const void* key = id.getCharPointer().getAddress();
            // Filled once, when the member after the sixteenth arrives. The stored indexes stay
            // right because members are appended or overwritten in place and none is removed.
            if (places.empty() && members.size() >= placesFrom)
                for (int i = 0; i < members.size(); ++i)
                    places.emplace(members.getName(i).getCharPointer().getAddress(), i);
            // In each of these branches a repeated name keeps its first place and takes the last
            // value: {"a":1,"a":2} holds one member, 2.
            if (places.empty())
                members.set(id, std::move(value));
            else if (const auto place = places.find(key); place != places.end())
                *members.getVarPointerAt(place->second) = std::move(value);
            else
            {
                members.set(id, std::move(value));
                // The name was not in places, so set appended it and its index is the last one.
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
            // As in arrays, one comma before the closing brace is accepted.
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
    Corvane::DocumentBudget budget;
    std::unordered_map<std::string, juce::Identifier> names;
};

// A double whose JUCE text would not read back as itself, in its place while
// JUCE writes the rest: JUCE lets an object write itself.
class ExactNumber : public juce::DynamicObject
{
public:
    explicit ExactNumber(juce::String text) : text(std::move(text)) {}

    // Written without quotes, so the text stands in the output as a number; the indentation and
    // precision arguments have no bearing on it.
    void writeAsJSON(juce::OutputStream& out, int, bool, int) override { out << text; }

private:
    const juce::String text;
};

bool readsBackAs(const juce::String& text, double value)
{
    const char* first = text.toRawUTF8();
    const char* last = first + text.getNumBytesAsUTF8();
    double back = 0;
    const auto [end, error] = std::from_chars(first, last, back);
    // The whole text must be consumed, not just a prefix that happens to match. The signs are
    // compared separately because -0.0 == 0.0 is true.
    return error == std::errc() && end == last && back == value && std::signbit(back) == std::signbit(value);
}

// The shortest text that reads back as the value, with a point where it has
// neither point nor exponent: a reader takes such a number for an integer.
juce::String exactText(double value)
{
    char buffer[40];
    // The two bytes held back leave room for the ".0" added below. The value must be finite, which
    // withExactNumbers has checked: inf has neither point nor exponent and would come out as
    // inf.0.
    char* last = std::to_chars(buffer, buffer + sizeof(buffer) - 2, value).ptr;
    // 100.0 is first written as 100 and becomes 100.0, whereas 1e+22 has its exponent and stays as
    // it is.
    if (std::none_of(buffer, last, [](char c) { return c == '.' || c == 'e'; }))
    {
        *last++ = '.';
        *last++ = '0';
    }
    return juce::String(buffer, static_cast<size_t>(last - buffer));
}

juce::var withExactNumbers(const juce::var& value)
{
    if (value.isDouble())
    {
        const double d = value;
        // 0.1 survives JUCE's text and is kept; 0.1 + 0.2 needs 17 digits and is swapped for an
        // ExactNumber. Infinities and NaN are left to JUCE.
        if (! std::isfinite(d) || readsBackAs(juce::JSON::toString(value), d))
            return value;
        return juce::var(new ExactNumber(exactText(d)));
    }
    if (const juce::Array<juce::var>* elements = value.getArray())
    {
        // Vars share their arrays and objects by reference, so new ones are built here and below;
        // changing them in place would alter the caller's value.
        juce::Array<juce::var> copy;
        copy.ensureStorageAllocated(elements->size());
        for (const juce::var& element : *elements)
            copy.add(withExactNumbers(element));
        return copy;
    }
    if (juce::DynamicObject* object = value.getDynamicObject())
    {
        auto* copy = new juce::DynamicObject();
        juce::var held(copy);
        juce::NamedValueSet& members = copy->getProperties();
        // Copying the whole set first keeps the names and their order; the loop then replaces the
        // values one by one.
        members = object->getProperties();
        for (int i = 0; i < members.size(); ++i)
            *members.getVarPointerAt(i) = withExactNumbers(*members.getVarPointerAt(i));
        return held;
    }
    return value;
}
} // namespace

juce::String BoundedJSON::toString(const juce::var& value, bool allOnOneLine)
{
    // withExactNumbers judges each double by JUCE's default text, which uses 15 decimal places.
    // The 15 here must match it, or a double that passed the test could be written differently.
    return juce::JSON::toString(withExactNumbers(value), allOnOneLine, 15);
}

juce::Result BoundedJSON::parse(const juce::String& text, juce::var& result, int nestingLimit,
                               std::size_t maximumBytes)
{
    // Read into a local first, so that a failure leaves the caller's result as it was.
    juce::var read;
    const juce::Result r = Reader(text, nestingLimit, maximumBytes).readDocument(read);
    if (r.wasOk())
        result = std::move(read);
    return r;
}
} // namespace Corvane::juce_ext
