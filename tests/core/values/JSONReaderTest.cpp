/*
 * Pins down how JSON text becomes a Variant: which texts are refused and with what message, which
 * irregular ones are accepted, and what the output holds after a failure. Further tests send
 * values through the writer and back to show that nothing changes on the way, and that older
 * stored texts keep their meaning. The last ones cover the limits on nesting depth and on the
 * memory a document's values may take. Most inputs go through the local parse(), which converts
 * them with the shared helpers.
 */
#include "JSONTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

using namespace json_test;
using Corvane::Result;
using Corvane::String;
using Corvane::Variant;
using Type = Corvane::Variant::Type;

Result parse(const std::string& input, Variant& output)
{
    return Corvane::JSON::parse(bytes(input), output);
}

TEST(JSONReader, ErrorMessages)
{
    struct Case { std::string input; std::string message; };
    // The exact wording is compared, down to the full stop that separates the end-of-input message
    // for arrays from the one for objects. Where the text breaks off matters: after the comma in {
    // "a" : 1, the end of input is reported, but without the comma the reader asks for a member
    // declaration.
    const std::vector<Case> cases {
        { "12", "Not a valid JSON root." },
        { "\"text\"", "Not a valid JSON root." },
        { "true", "Not a valid JSON root." },
        { "{", "Unexpected end-of-input in object declaration" },
        { "{ \"a\" : 1, ", "Unexpected end-of-input in object declaration" },
        { "[", "Unexpected end-of-input in object declaration." },
        { "[ 1,", "Unexpected end-of-input in object declaration." },
        { "{ a : 1 }", "Expected object member declaration." },
        { "{ \"\" : 1 }", "Expected object member declaration." },
        { "{ \"a\" : tru }", "Expected object member declaration." },
        { "{ \"a\" : 1 \"b\" : 2 }", "Expected object member declaration." },
        { "{ \"a\" : 1", "Expected object member declaration." },
        { "{ \"abc", "Expected terminating \" char." },
        { "{ \"a\" 1 }", "Expected ':' char." },
        { "[ nul ]", "Expected end of array character ']'." },
        { "[ 1 2 ]", "Expected end of array character ']'." },
        { "[ 1", "Expected end of array character ']'." },
        { "[ .5 ]", "Unexpected value." },
        { "{ \"a\" : }", "Unexpected value." },
        { "{ \"a\" :", "Unexpected value." },
        { "[ x ]", "Unexpected value." },
        { "[ 1.2.3 ]", "Number format not valid: 1.2.3" },
        { "[ - ]", "Number format not valid: -" },
        { "[ 12abc ]", "Number format not valid: 12abc" },
        { "[ 1e999 ]", "Number format not valid: 1e999" },
        { "[ \"abc ]", "Expected end of string character '\"'." },
        { "[ \"a\\tb\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\nb\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\/b\" ]", "Invalid character escaping sequence." },
        { "[ \"\\u12", "Invalid unicode escaping sequence." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        // Starts as an object, not as null, so the parser has to cope with an output that already
        // holds something.
        Variant output(Type::Object);
        const Result result = parse(c.input, output);
        EXPECT_FALSE(result.ok);
        // The code is 0 for all these failures, so a caller has to look at ok and the message to
        // learn what happened.
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(text(result.message), c.message);
    }
}

TEST(JSONReader, AcceptedDocuments)
{
    struct Case { std::string input; Variant expected; };
    const std::vector<Case> cases {
        { " \n\t{ \"a\" : 1 }", object({ { "a", 1 } }) },
        { "{ \"a\" : 1 } trailing {{{ garbage", object({ { "a", 1 } }) },
        { "[ 1 ]]]", array({ 1 }) },
        { "{ \"a\" : 1, }", object({ { "a", 1 } }) },
        { "[ 1, ]", array({ 1 }) },
        { "{}", Variant(Type::Object) },
        { "[]", Variant(Type::Array) },
        { "{ \"a\" junk here : 1 }", object({ { "a", 1 } }) },
        { "{ \"a\" : 1, \"b\" : 2, \"a\" : 3 }", object({ { "a", 3 }, { "b", 2 } }) },
        { "{\"a\":true,\"b\":false}", object({ { "a", true }, { "b", false } }) },
        { "[ +1, 01, -0, 1.0, 1e2, -2.5E-3 ]", array({ 1, 1, 0, 1.0, 100.0, -2.5e-3 }) },
        { "[ 2147483647, -2147483648 ]", array({ 2147483647, int(-2147483648LL) }) },
        // Integers past the int32 range keep their value.
        { "[ 2147483648, -99999999999 ]", array({ 2147483648.0, -99999999999.0 }) },
        { "[ \"\\u00e9\", \"a\\u0000b\", \"\\u20AC\" ]", array({ "\xc3\xa9", "ab", "\xe2\x82\xac" }) },
        { "[ \"\\uD83D\\uDE00\" ]", array({ bytes("\xf0\x9f\x98\x80") }) },
        { "[ \"\\u12zz\" ]", array({ bytes("\\u12zz") }) },
        { "[ \"a\\\"b\" ]", array({ "a\"b" }) },
        { "{ \"raw\\name\" : 1 }", object({ { "raw\\name", 1 } }) },
        { "[ \"\xc3\xa9\" ]", array({ "\xc3\xa9" }) },
        // A stray lead byte must not swallow the closing quote.
        { "[ \"caf\xe9\", 1 ]", array({ bytes("caf\xe9"), 1 }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        Variant output(Type::Object);
        const Result result = parse(c.input, output);
        ASSERT_TRUE(result.ok) << text(result.message);
        EXPECT_EQ(text(result.message), "OK");
        // Equality is strict about type, so an int that came back as a double would fail here even
        // though the numbers agree.
        EXPECT_EQ(output, c.expected) << write(output);
        EXPECT_EQ(write(output), write(c.expected));
    }
}

TEST(JSONReader, EmptyTextIsANullDocument)
{
    for (const std::string input : { "", "   ", "\n\r\t\v\f " })
    {
        // Starts as an object so that a null afterwards proves the parser wrote to the output.
        Variant output(Type::Object);
        const Result result = parse(input, output);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(output.isNull());
    }
    Variant output(Type::Object);
    // A null String counts as empty text too, and is accepted like one made of white space.
    EXPECT_TRUE(Corvane::JSON::parse(String(), output).ok);
    EXPECT_TRUE(output.isNull());
}

TEST(JSONReader, NumbersKeepTheirKind)
{
    Variant output;
    ASSERT_TRUE(parse("[ 1, 1.0, 1e2 ]", output).ok);
    // A decimal point or an exponent makes a double even when the value is whole: 1 stays an int,
    // while 1.0 and 1e2 do not.
    const auto& elements = output.getArrayElements();
    EXPECT_TRUE(elements.get(0).isInt());
    EXPECT_EQ(elements.get(1).getType(), Type::Double);
    EXPECT_EQ(elements.get(2).getType(), Type::Double);
}

TEST(JSONReader, OutputAfterFailure)
{
    // A text refused at its root, before an object or array has been opened, leaves the output as
    // it was.
    Variant untouched = object({ { "kept", 1 } });
    EXPECT_FALSE(parse("7", untouched).ok);
    EXPECT_EQ(untouched, object({ { "kept", 1 } }));

    // Enclosing levels keep what was read before the failing value.
    Variant partial;
    EXPECT_FALSE(parse("{ \"a\" : 1, \"b\" : [ 2, x ], \"c\" : 3 }", partial).ok);
    ASSERT_TRUE(partial.isObject());
    // Only "a" was complete. The array for "b" failed at x and was not added, and "c" was not
    // reached.
    EXPECT_EQ(partial.getObjectMembers().size(), 1);
    EXPECT_EQ(*Corvane::getMember(partial.getObjectMembers(), String("a")), Variant(1));

    // Here the error lies in the outermost object itself and not in a value inside it, so the
    // output becomes null and the "a" already read is lost.
    Variant nulled;
    EXPECT_FALSE(parse("{ \"a\" : 1 \"b\" }", nulled).ok);
    EXPECT_TRUE(nulled.isNull());
}

TEST(JSONReader, NestingIsLimited)
{
    // Builds as many closing brackets as opening ones: nested(2) is [[]].
    auto nested = [](int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); };
    Variant output;
    EXPECT_TRUE(parse(nested(Corvane::JSON::maximumNestingDepth), output).ok);

    // The limit is inclusive: the maximum depth parses, and one level more is refused with a
    // message of its own.
    const Result tooDeep = parse(nested(Corvane::JSON::maximumNestingDepth + 1), output);
    EXPECT_FALSE(tooDeep.ok);
    EXPECT_EQ(text(tooDeep.message), "JSON nesting is too deep.");

    // Far deeper than any stack would survive through recursion.
    EXPECT_FALSE(parse(std::string(1000000, '['), output).ok);
    // The same demand for objects: 100000 levels that are opened and left unclosed must end in an
    // error, not in an exhausted stack.
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    EXPECT_FALSE(parse(objects, output).ok);
}

TEST(JSONReader, LargeObjectsKeepFirstPositionAndLastValue)
{
    std::string input = "{ ";
    for (int i = 0; i < 200; ++i)
        input += "\"k" + std::to_string(i) + "\" : " + std::to_string(i) + ", ";
    // Repeats two names and adds one new one, so 200 + 1 = 201 members remain. The repeated names
    // take the late values but keep their first index, so k3 is still found at 3, and "extra"
    // comes last at 200.
    input += "\"k3\" : \"late\", \"k150\" : -1, \"extra\" : 0 }";

    Variant output;
    ASSERT_TRUE(parse(input, output).ok);
    const auto& members = output.getObjectMembers();
    ASSERT_EQ(members.size(), 201);
    EXPECT_EQ(text(Corvane::getMemberName(members, 3)), "k3");
    EXPECT_EQ(Corvane::getMemberValue(members, 3), Variant("late"));
    EXPECT_EQ(Corvane::getMemberValue(members, 150), Variant(-1));
    EXPECT_EQ(text(Corvane::getMemberName(members, 200)), "extra");
}

TEST(JSONRoundTrip, EveryKind)
{
    const std::vector<Variant> values {
        Variant(),
        Variant(true),
        Variant(false),
        Variant(-123456),
        Variant(0.5),
        Variant(-1e-7),
        Variant(1e300),
        Variant(123456789.123456789),
        Variant(""),
        Variant("text with \"quotes\", \\ and\nlines\r\n"),
        Variant(Type::Object),
        Variant(Type::Array),
        object({ { "a", array({ object({ { "b", array({}) } }), "x", 2.25 }) }, { "c", object({}) } }),
    };
    for (const auto& value : values)
    {
        // Wrapped in an array because a bare number, text or literal is refused as a root.
        const Variant document = array({ value });
        Variant back;
        SCOPED_TRACE(write(document));
        ASSERT_TRUE(Corvane::JSON::parse(Corvane::JSON::toString(document), back).ok);
        // Nulls never compare equal, so compare their texts as well.
        EXPECT_EQ(write(back), write(document));
        if (! value.isNull())
        {
            EXPECT_EQ(back, document);
        }
    }
}

TEST(JSONRoundTrip, DoublesReadBackExactly)
{
    // The fixed seed gives the same sequence on each run, so a failing value can be reproduced.
    std::mt19937_64 random(20261221);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i)
    {
        // Scales a number between -1 and 1 by a power of two from 2^-30 to 2^30. This reaches from
        // magnitudes that six decimals cannot show up to about a billion.
        const double value = std::ldexp(mantissa(random), exponent(random));
        // A float widened to double needs more digits than its own precision suggests: 0.3f has to
        // be written as 0.30000001192092896 to read back exactly.
        const float narrow = float(value);
        for (const double d : { value, double(narrow) })
        {
            Variant back;
            ASSERT_TRUE(Corvane::JSON::parse(Corvane::JSON::toString(array({ d })), back).ok);
            const Variant& element = back.getArrayElements().get(0);
            ASSERT_TRUE(element.isNumber());
            EXPECT_EQ(element.toDouble(), d) << write(array({ d }));
        }
    }
}

TEST(JSONRoundTrip, TextsWithBackslashesAndLineBreaks)
{
    const std::vector<std::string> texts {
        "\n", "\r", "\\", "\\\\", "\\n", "\\r", "\\\n", "\n\\", "\\\\n", "\\\"", "\"\\", "C:\\new\\rig\\n\\",
        "\\u0041", "\\u005c", "end\\", "\xc3\xa9\\n\xc3\xa9",
    };
    for (const auto& t : texts)
    {
        SCOPED_TRACE(t);
        Variant back;
        ASSERT_TRUE(Corvane::JSON::parse(Corvane::JSON::toString(array({ Variant(bytes(t)) })), back).ok);
        EXPECT_EQ(text(back.getArrayElements().get(0).getStringReference()), t);
    }
}

// Files written before backslashes were told apart from line breaks read as they always did.
TEST(JSONReader, EarlierFilesReadAsBefore)
{
    struct Case { std::string stored; std::string expected; };
    // In stored text, two backslashes followed by n or r mean a line break, and two backslashes
    // before another character mean one backslash. So a\\\\nb gives a backslash from the first
    // pair and a line feed from the second pair with its n, while C:\\presets\\old simply gets
    // single backslashes.
    const std::vector<Case> cases {
        { R"(["a\\nb"])", "a\nb" },
        { R"(["a\\rb"])", "a\rb" },
        { R"(["C:\\presets\\old"])", "C:\\presets\\old" },
        { R"(["a\\\\nb"])", "a\\\nb" },
        { R"(["\"quoted\""])", "\"quoted\"" },
        { R"(["\\\""])", "\\\"" },
        { R"(["\\u0041"])", "\\u0041" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Variant back;
        ASSERT_TRUE(parse(c.stored, back).ok);
        EXPECT_EQ(text(back.getArrayElements().get(0).getStringReference()), c.expected);
    }
}

} // namespace

namespace
{
// A few bytes of text can cost a hundred in values (every "" is a string of its
// own): what a document's values take is bounded, not only its text.
TEST(JSONReader, TheMemoryOfADocumentsValuesIsBounded)
{
    const std::string tooMuch = "The document needs more memory than a document may take.";
    std::string empties = "[";
    // Fills 16 MiB with items of three bytes each, which makes about 5.6 million empty strings.
    // The text itself is moderate in size; it is the values that exceed the default bound.
    while (empties.size() < std::size_t(16) << 20)
        empties += "\"\",";
    empties += "\"\"]";
    Variant output;
    const Result refused = parse(empties, output);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(text(refused.message), tooMuch);

    // Numbers of a real bank, a few megabytes of them, are well within it.
    std::string numbers = "[";
    // Each item takes 13 bytes, so half a million of them make about 6.5 MB of text, with one
    // object and one member per item.
    for (int i = 0; i < 500000; ++i)
        numbers += "{\"Gain\":0.5},";
    numbers += "1]";
    EXPECT_TRUE(parse(numbers, output).ok);

    // Joins n copies of item with commas and puts none after the last: for n = 2 and an empty
    // string the result is ["",""].
    auto repeated = [](const char* open, const char* item, int n, const char* close) {
        std::string s(open);
        for (int i = 0; i < n; ++i)
        {
            if (i > 0)
                s += ',';
            s += item;
        }
        return s + close;
    };
    std::string members = "{";
    for (int i = 0; i < 1000; ++i)
    {
        members += i > 0 ? ",\"k" : "\"k";
        members += std::to_string(i);
        members += "\":1";
    }
    members += "}";
    struct Case
    {
        const char* name;
        std::string document;
        // The most memory in bytes that the values may take, passed as the third argument of
        // parse(). It is not a limit on text length: the thousand empty strings are only 3001
        // bytes of text and the thousand members 8891, yet both are refused at 10000.
        std::size_t bound;
        bool reads;
    };
    const std::vector<Case> cases {
        { "a thousand empty strings, generous bound", repeated("[", "\"\"", 1000, "]"), std::size_t(1) << 20, true },
        { "a thousand empty strings, tight bound", repeated("[", "\"\"", 1000, "]"), 10000, false },
        { "a thousand members, generous bound", members, std::size_t(1) << 20, true },
        { "a thousand members, tight bound", members, 10000, false },
        { "one long string counts its bytes", "[\"" + std::string(100000, 'a') + "\"]", 50000, false },
        { "one long string within the bound", "[\"" + std::string(100000, 'a') + "\"]", 200000, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same output is reused for all cases, so each parse has to replace whatever the
        // previous one left, including a refused one.
        const Result r = Corvane::JSON::parse(bytes(c.document), output, c.bound);
        EXPECT_EQ(r.ok, c.reads) << text(r.message);
        if (! c.reads)
        {
            EXPECT_EQ(text(r.message), tooMuch);
        }
    }
}
} // namespace
