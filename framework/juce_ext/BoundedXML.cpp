#include "framework/juce_ext/BoundedXML.h"

#include "core/values/DocumentBudget.h"
#include "framework/juce_ext/JuceTextEnd.h"

#include <string>
#include <string_view>
#include <vector>

namespace Corvane::juce_ext
{
namespace
{
bool isSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiNameStart(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

// The bytes of the name character at p (0 if there is none). Beyond ASCII a
// name takes only what JUCE's reader takes there: letters and digits as the C
// library classes them, which depends on the process's locale, so the answer
// is asked of the same function at the same time. The text is valid UTF-8.
size_t nameCharAt(const char* p, const char* end, bool first) noexcept
{
    const auto u = static_cast<unsigned char>(*p);
    if (u < 0x80)
        return isAsciiNameStart(*p) || (! first && ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.')) ? 1 : 0;
    const size_t length = u >= 0xf0 ? 4 : u >= 0xe0 ? 3 : 2;
    if (static_cast<size_t>(end - p) < length)
        return 0;
    return juce::CharacterFunctions::isLetterOrDigit(*juce::CharPointer_UTF8(p)) ? length : 0;
}

// What XmlDocument builds, reckoned high: an element is a block with its tag
// name's string; an attribute a block with its pooled name and its value,
// read into a growing string; a text a text element with its attribute.
constexpr std::size_t elementCost = 128;
constexpr std::size_t attributeCost = 96;
constexpr std::size_t textCost = elementCost + attributeCost;
constexpr std::size_t bytesPerTextByte = 3;

class Checker
{
public:
    Checker(const juce::String& text, const BoundedXML::AttributeCheck& attributeCheck, int limit,
            std::size_t maximumBytes)
        : begin(text.toRawUTF8()), cursor(begin), end(endOfJuceText(text)),
          attributeCheck(attributeCheck), limit(limit), budget(maximumBytes)
    {
    }

    juce::Result run(juce::String* rootTag)
    {
        if (! shortestForms())
            return fail("A character is encoded in more bytes than it takes");
        if (startsWith("<?xml") && (end - cursor == 5 || isSpace(cursor[5]) || cursor[5] == '?'))
            if (! skipPast("<?xml", "?>"))
                return fail("Unterminated XML declaration");
        if (juce::Result r = skipMisc(); r.failed())
            return r;
        if (cursor == end || *cursor != '<')
            return fail("No root element");
        ++cursor;
        std::string_view root;
        if (juce::Result r = readStartTag(root); r.failed())
            return r;
        if (rootTag != nullptr)
            *rootTag = juce::String::fromUTF8(root.data(), static_cast<int>(root.size()));
        if (juce::Result r = readContent(); r.failed())
            return r;
        if (juce::Result r = skipMisc(); r.failed())
            return r;
        return cursor == end ? juce::Result::ok() : fail("Text after the root element");
    }

private:
    juce::Result fail(const char* why) const
    {
        return juce::Result::fail(juce::String(why) + " at byte " + juce::String(static_cast<juce::int64>(cursor - begin)));
    }

    // JUCE's reader sees characters as it decodes them, this check sees
    // bytes: a character encoded longer than it needs, or cut short, may
    // decode to '<' or a quote, which this check would take for text. With
    // every character in its shortest form the two see the same markup.
    bool shortestForms() const noexcept
    {
        for (const char* p = begin; p < end;)
        {
            if (static_cast<unsigned char>(*p) < 0x80)
            {
                ++p;
                continue;
            }
            juce::CharPointer_UTF8 character(p);
            const juce::juce_wchar c = character.getAndAdvance();
            const char* next = character.getAddress();
            if (static_cast<size_t>(next - p) > juce::CharPointer_UTF8::getBytesRequiredFor(c))
                return false;
            p = next;
        }
        return true;
    }

    bool spend(std::size_t fixed, std::size_t textBytes) noexcept
    {
        return budget.spend(fixed + bytesPerTextByte * textBytes);
    }
    juce::Result tooLarge() const { return fail(Corvane::DocumentBudget::refusal); }

    bool startsWith(std::string_view s) const noexcept
    {
        return static_cast<size_t>(end - cursor) >= s.size() && std::string_view(cursor, s.size()) == s;
    }

    // From past the opener, as JUCE's reader looks: "<?>" opens, but does not close.
    bool skipPast(std::string_view opener, std::string_view terminator) noexcept
    {
        cursor += opener.size();
        const std::string_view rest(cursor, static_cast<size_t>(end - cursor));
        const size_t at = rest.find(terminator);
        if (at == std::string_view::npos)
            return false;
        cursor += at + terminator.size();
        return true;
    }

    void skipSpace() noexcept
    {
        while (cursor < end && isSpace(*cursor))
            ++cursor;
    }

    // White space, comments and processing instructions, outside the root.
    juce::Result skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (startsWith("<!--"))
            {
                if (! skipPast("<!--", "-->"))
                    return fail("Unterminated comment");
            }
            else if (startsWith("<?"))
            {
                if (! skipPast("<?", "?>"))
                    return fail("Unterminated processing instruction");
            }
            else if (startsWith("<!DOCTYPE"))
            {
                // A name and an outside identifier only: the entities that
                // JUCE's reader would expand come from a subset in brackets.
                cursor += 9;
                while (cursor < end && *cursor != '>' && *cursor != '<' && *cursor != '[')
                    ++cursor;
                if (cursor == end || *cursor != '>')
                    return fail("A document type with declarations is not accepted");
                ++cursor;
            }
            else if (startsWith("<!"))
                return fail("A declaration is not accepted");
            else
                return juce::Result::ok();
        }
    }

    std::string_view readName() noexcept
    {
        const char* start = cursor;
        while (cursor < end)
        {
            const size_t length = nameCharAt(cursor, end, cursor == start);
            if (length == 0)
                break;
            cursor += length;
        }
        return { start, static_cast<size_t>(cursor - start) };
    }

    // At '&'; appends the character the reference stands for.
    juce::Result readReference(std::string& out)
    {
        const char* start = ++cursor;
        while (cursor < end && *cursor != ';' && cursor - start < 12)
            ++cursor;
        if (cursor == end || *cursor != ';')
            return fail("Unterminated entity reference");
        const std::string_view name(start, static_cast<size_t>(cursor - start));
        ++cursor;
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() >= 2 && name[0] == '#')
        {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return fail("Invalid character reference");
            juce::uint32 value = 0;
            for (const char d : digits)
            {
                const int v = hex ? juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(d))
                                  : (d >= '0' && d <= '9' ? d - '0' : -1);
                if (v < 0)
                    return fail("Invalid character reference");
                value = value * (hex ? 16u : 10u) + static_cast<juce::uint32>(v);
                if (value > 0x10ffff)
                    return fail("Invalid character reference");
            }
            // A surrogate passes: JUCE's writer writes one it holds so, and
            // its reader reads that back as it was.
            if (value == 0)
                return fail("Invalid character reference");
            char bytes[8] = {};
            juce::CharPointer_UTF8(bytes).write(static_cast<juce::juce_wchar>(value));
            out += bytes;
        }
        else
            return fail("Unknown entity");
        return juce::Result::ok();
    }

    // Past '<'; reads the name, the attributes and the tag's end, and enters
    // the element unless it closes itself.
    juce::Result readStartTag(std::string_view& name)
    {
        name = readName();
        if (name.empty())
            return fail("Tag name missing");
        const int depth = static_cast<int>(open.size()) + 1;
        if (depth > limit)
            return fail("Nested too deeply");
        if (! spend(elementCost, name.size()))
            return tooLarge();
        const juce::String element = attributeCheck ? juce::String::fromUTF8(name.data(), static_cast<int>(name.size()))
                                                    : juce::String();
        for (;;)
        {
            const char* beforeSpace = cursor;
            skipSpace();
            if (startsWith("/>"))
            {
                cursor += 2;
                return juce::Result::ok();
            }
            if (cursor < end && *cursor == '>')
            {
                ++cursor;
                open.push_back(name);
                return juce::Result::ok();
            }
            if (cursor == beforeSpace)
                return fail("Malformed tag");
            const std::string_view attribute = readName();
            if (attribute.empty())
                return fail("Malformed attribute");
            skipSpace();
            if (cursor == end || *cursor != '=')
                return fail("Expected '=' after an attribute's name");
            ++cursor;
            skipSpace();
            if (cursor == end || (*cursor != '"' && *cursor != '\''))
                return fail("An attribute's value is not quoted");
            const char quote = *cursor++;
            std::string value;
            for (;;)
            {
                const char* run = cursor;
                while (cursor < end && *cursor != quote && *cursor != '&' && *cursor != '<')
                    ++cursor;
                value.append(run, static_cast<size_t>(cursor - run));
                if (cursor == end)
                    return fail("Unterminated attribute value");
                if (*cursor == '<')
                    return fail("'<' in an attribute value");
                if (*cursor == quote)
                {
                    ++cursor;
                    break;
                }
                if (juce::Result r = readReference(value); r.failed())
                    return r;
            }
            if (! spend(attributeCost, attribute.size() + value.size()))
                return tooLarge();
            if (attributeCheck
                && ! attributeCheck(depth, element, juce::String::fromUTF8(attribute.data(), static_cast<int>(attribute.size())),
                                    juce::String::fromUTF8(value.data(), static_cast<int>(value.size()))))
                return fail("An attribute's value is refused");
        }
    }

    // Inside an element JUCE's reader skips white space, comments and
    // processing instructions before what comes next; when that is text, it
    // goes back to read the text from before them, stops at the instruction
    // and goes round again for good. Whether the next thing is a tag, as
    // JUCE's reader would skip to it (it takes white space more widely, so
    // this stops no later); a comment or instruction left open is the
    // caller's to refuse. An instruction within a run looked through before
    // has its answer, so that a run of them is looked through once.
    bool markupFollows() noexcept
    {
        if (cursor < lookedThrough)
            return true;
        const char* const from = cursor;
        bool follows = true;
        for (;;)
        {
            skipSpace();
            const bool comment = startsWith("<!--");
            if (! comment && ! startsWith("<?"))
            {
                follows = cursor == end || *cursor == '<';
                break;
            }
            if (! (comment ? skipPast("<!--", "-->") : skipPast("<?", "?>")))
                break;
        }
        lookedThrough = cursor;
        cursor = from;
        return follows;
    }

    // Inside the root, until it closes.
    juce::Result readContent()
    {
        std::string ignored;
        while (! open.empty())
        {
            const char* text = cursor;
            while (cursor < end && *cursor != '<' && *cursor != '&')
                ++cursor;
            // A text's run, or the part of it up to a reference, which adds a few bytes.
            if (cursor > text && ! spend(textCost, static_cast<size_t>(cursor - text)))
                return tooLarge();
            if (cursor == end)
                return fail("Unclosed element");
            if (*cursor == '&')
            {
                ignored.clear();
                if (juce::Result r = readReference(ignored); r.failed())
                    return r;
                if (! spend(textCost, ignored.size()))
                    return tooLarge();
                continue;
            }
            if (startsWith("</"))
            {
                cursor += 2;
                const std::string_view name = readName();
                if (name != open.back())
                    return fail("A closing tag does not match its element");
                skipSpace();
                if (cursor == end || *cursor != '>')
                    return fail("Malformed closing tag");
                ++cursor;
                open.pop_back();
            }
            else if (startsWith("<!--"))
            {
                if (! skipPast("<!--", "-->"))
                    return fail("Unterminated comment");
            }
            else if (startsWith("<![CDATA["))
            {
                const char* section = cursor;
                if (! skipPast("<![CDATA[", "]]>"))
                    return fail("Unterminated CDATA section");
                if (! spend(textCost, static_cast<size_t>(cursor - section)))
                    return tooLarge();
            }
            else if (startsWith("<?"))
            {
                if (! skipPast("<?", "?>"))
                    return fail("Unterminated processing instruction");
                if (! markupFollows())
                    return fail("Text after a processing instruction in an element");
            }
            else
            {
                ++cursor;
                std::string_view name;
                if (juce::Result r = readStartTag(name); r.failed())
                    return r;
            }
        }
        return juce::Result::ok();
    }

    const char* const begin;
    const char* cursor;
    const char* const end;
    const BoundedXML::AttributeCheck& attributeCheck;
    const int limit;
    Corvane::DocumentBudget budget;
    std::vector<std::string_view> open;
    const char* lookedThrough = begin;
};
} // namespace

juce::Result BoundedXML::check(const juce::String& text, juce::String* rootTag, const AttributeCheck& attributeCheck,
                               int nestingLimit, std::size_t maximumBytes)
{
    return Checker(text, attributeCheck, nestingLimit, maximumBytes).run(rootTag);
}
} // namespace Corvane::juce_ext
