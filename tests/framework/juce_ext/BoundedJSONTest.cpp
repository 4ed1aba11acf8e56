#include "framework/juce_ext/BoundedJSON.h"
#include "core/values/JSON.h"
#include "support/HostileJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using Corvane::juce_ext::BoundedJSON;

juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

juce::Result parse(const std::string& s, juce::var& out)
{
    return BoundedJSON::parse(text(s), out);
}

juce::String written(const juce::var& v)
{
    return juce::JSON::toString(v, true, 15);
}
} // namespace

// Everything JUCE's writer makes reads back to what was written: every
// escape it uses, characters beyond the first plane as pairs of escapes,
// numbers of each kind, in both its layouts.
TEST(BoundedJSON, ReadsBackWhatJucesWriterMakes)
{
    juce::String controls;
    for (juce::juce_wchar c = 1; c < 32; ++c)
        controls += juce::String::charToString(c);
    auto* inner = new juce::DynamicObject();
    inner->setProperty("name with \"quotes\" and \\", "'single' \"double\" \\ / \xe2\x80\x94");
    inner->setProperty("controls", controls);
    inner->setProperty("beyond the first plane", juce::String::fromUTF8("guitar \xf0\x9f\x8e\xb8 and caf\xc3\xa9"));
    inner->setProperty("ints", juce::Array<juce::var> { 0, -1, 2147483647, juce::var(juce::int64(1) << 40) });
    inner->setProperty("doubles", juce::Array<juce::var> { 0.5, -1.25e-7, 44100.0, 1.0e300 });
    inner->setProperty("flags", juce::Array<juce::var> { true, false, juce::var() });
    auto* root = new juce::DynamicObject();
    root->setProperty("inner", juce::var(inner));
    root->setProperty("empty object", juce::var(new juce::DynamicObject()));
    root->setProperty("empty array", juce::Array<juce::var>());
    const juce::var document(root);

    for (const bool oneLine : { false, true })
    {
        const juce::String source = juce::JSON::toString(document, oneLine, 15);
        juce::var read;
        const juce::Result r = BoundedJSON::parse(source, read);
        ASSERT_TRUE(r.wasOk()) << r.getErrorMessage();
        EXPECT_EQ(written(read), written(document)) << source;
        EXPECT_EQ(read["inner"]["beyond the first plane"].toString(),
                  juce::String::fromUTF8("guitar \xf0\x9f\x8e\xb8 and caf\xc3\xa9"));
        EXPECT_EQ(read["inner"]["controls"].toString(), controls);
    }
}

// Standard documents read as JUCE's parser reads them, value types included.
TEST(BoundedJSON, ReadsStandardDocumentsAsJucesParserDoes)
{
    const char* documents[] = {
        "{}",
        "[]",
        " \n\t{ \"a\" : [ 1 , 2.5 , -3e2 , true , false , null , \"x\" ] } ",
        "{\"escapes\": \"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\u20AC\"}",
        "[0, -0, 007, 2147483647, 2147483648, -2147483648, -2147483649, 9223372036854775807]",
        "[1.5, 1e3, 1E-3, 1.0e+2, 123456789.125]",
        "{\"a\": {\"b\": {\"c\": [[], {}]}}}",
        "{\"same\": 1, \"other\": 2, \"same\": 3}",
        "[\"raw bytes \xc3\xa9 and \xf0\x9f\x8e\xb8\"]",
    };
    for (const char* document : documents)
    {
        juce::var ours, juces;
        const juce::Result r = parse(document, ours);
        ASSERT_TRUE(r.wasOk()) << document << ": " << r.getErrorMessage();
        ASSERT_TRUE(juce::JSON::parse(text(document), juces).wasOk()) << document;
        EXPECT_EQ(written(ours), written(juces)) << document;
    }

    juce::var numbers;
    ASSERT_TRUE(parse("[1, 2147483648, 9223372036854775808, 1.5, 1.]", numbers).wasOk());
    EXPECT_TRUE(numbers[0].isInt());
    EXPECT_TRUE(numbers[1].isInt64());
    EXPECT_EQ(static_cast<juce::int64>(numbers[1]), juce::int64(2147483648));
    // Past the 64-bit range an integer keeps its value as a double, where JUCE's wrapped.
    EXPECT_TRUE(numbers[2].isDouble());
    EXPECT_DOUBLE_EQ(static_cast<double>(numbers[2]), 9223372036854775808.0);
    EXPECT_TRUE(numbers[3].isDouble());
    EXPECT_TRUE(numbers[4].isDouble());
    EXPECT_EQ(static_cast<double>(numbers[4]), 1.0);

    juce::var repeated;
    ASSERT_TRUE(parse("{\"same\": 1, \"other\": 2, \"same\": 3}", repeated).wasOk());
    ASSERT_EQ(repeated.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ(repeated.getDynamicObject()->getProperties().getName(0).toString(), "same");
    EXPECT_EQ(static_cast<int>(repeated["same"]), 3);
}

// What JUCE's parser forgave, and files written by hand may hold, still reads.
TEST(BoundedJSON, KeepsTheLeniencyFilesMayRelyOn)
{
    const struct
    {
        const char* text;
        const char* reads; // the one-line JSON of what is read
    } cases[] = {
        { "[1, 2, ]", "[1, 2]" },
        { "{\"a\": 1, }", "{\"a\": 1}" },
        { "{\"a\": 1} and then some text", "{\"a\": 1}" },
        { "[\"\\q\\'\"]", "[\"q'\"]" },
        { "[\"\\a\"]", "[\"\\a\"]" },
        { "[\"\\ud83c\"]", "[\"\\ufffd\"]" },
    };
    for (const auto& c : cases)
    {
        juce::var read;
        const juce::Result r = parse(c.text, read);
        ASSERT_TRUE(r.wasOk()) << c.text << ": " << r.getErrorMessage();
        EXPECT_EQ(juce::JSON::toString(read, true), juce::String(c.reads)) << c.text;
    }

    juce::var empty = 5;
    EXPECT_TRUE(parse(" \n ", empty).wasOk());
    EXPECT_TRUE(empty.isVoid());
}

TEST(BoundedJSON, RefusesWhatIsNotJsonAndLeavesTheResultAlone)
{
    const char* cases[] = {
        "['single quotes']",
        "{'a': 1}",
        "\"a root that is a string\"",
        "12",
        "[\"unterminated",
        "[\"escape at the end\\",
        "[1 2]",
        "{\"a\" 1}",
        "{\"\": 1}",
        "{a: 1}",
        "[1,,2]",
        "[,]",
        "{,}",
        "[01x]",
        "[1e]",
        "[-]",
        "[.5]",
        "[1e999]",
        "[\"\\u12\"]",
        "[\"\\u12g4\"]",
        "[\"\\u0000\"]",
        "[tru]",
        "[nul]",
        "[undefined]",
        "[",
        "{",
        "{\"a\":",
    };
    for (const char* c : cases)
    {
        juce::var read = "kept";
        EXPECT_TRUE(parse(c, read).failed()) << c;
        EXPECT_EQ(read.toString(), "kept") << c;
    }
}

// The bound is exact, and no string form hides brackets from it.
TEST(BoundedJSON, NestingIsBoundedHoweverStringsAreWritten)
{
    juce::var read;
    const juce::Result atBound = parse(Corvane::test::nestedJSON("\"x\": 1, ", BoundedJSON::maximumNesting), read);
    EXPECT_TRUE(atBound.wasOk()) << atBound.getErrorMessage();
    EXPECT_EQ(static_cast<int>(read["x"]), 1);
    for (const auto& c : Corvane::test::hostileJSON("\"x\": 1, "))
    {
        const juce::Result r = parse(c.text, read);
        EXPECT_TRUE(r.failed()) << c.name;
    }

    // A lower bound given by the caller holds the same way.
    EXPECT_TRUE(BoundedJSON::parse("[[[1]]]", read, 3).wasOk());
    EXPECT_TRUE(BoundedJSON::parse("[[[[1]]]]", read, 3).failed());
}

// Each different name is pooled by JUCE for good: a document may hold only so many.
TEST(BoundedJSON, MemberNamesAreBoundedButRepeatsCostNothing)
{
    auto withNames = [](int count) {
        std::string s = "[";
        for (int i = 0; i < count; ++i)
            s += "{\"bounded json name " + std::to_string(i) + "\": " + std::to_string(i) + "},";
        return s + "]";
    };
    juce::var read;
    EXPECT_TRUE(parse(withNames(BoundedJSON::maximumMemberNames), read).wasOk());
    EXPECT_EQ(read.size(), BoundedJSON::maximumMemberNames);
    EXPECT_TRUE(parse(withNames(BoundedJSON::maximumMemberNames + 1), read).failed());

    // One object holding its names over and over keeps each once, the last value winning.
    std::string repeats = "{";
    for (int i = 0; i < 200000; ++i)
        repeats += "\"n" + std::to_string(i % 100) + "\": " + std::to_string(i) + ",";
    repeats += "}";
    ASSERT_TRUE(parse(repeats, read).wasOk());
    ASSERT_EQ(read.getDynamicObject()->getProperties().size(), 100);
    EXPECT_EQ(read.getDynamicObject()->getProperties().getName(0).toString(), "n0");
    EXPECT_EQ(static_cast<int>(read["n0"]), 199900);
    EXPECT_EQ(static_cast<int>(read["n99"]), 199999);
}

namespace
{
bool sameDouble(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}
} // namespace

// Every writer of the product's documents gives numbers that read back as the
// same double: the core writer (presets, banks, state) through the core
// reader, and the one for JUCE's values (looper projects) through this
// reader. JUCE's own writer keeps 15 significant digits, which loses these.
TEST(BoundedJSON, ExtremeDoublesReadBackExactlyThroughEveryWriter)
{
    struct Case
    {
        const char* what;
        double value;
        bool jucesTextIsExact; // whether the files of earlier builds already held it
    };
    const Case cases[] = {
        {"DBL_MAX", std::numeric_limits<double>::max(), false},
        {"-DBL_MAX", -std::numeric_limits<double>::max(), false},
        {"DBL_MIN", std::numeric_limits<double>::min(), false},
        {"the smallest denormal", std::numeric_limits<double>::denorm_min(), true},
        {"a denormal", 3.0e-310, true},
        {"negative zero", -0.0, true},
        {"1e49", 1.0e49, true},
        {"-1e49", -1.0e49, true},
        {"just above 1e49", std::nextafter(1.0e49, 2.0e49), false},
        {"0.1", 0.1, true},
        {"one third", 1.0 / 3.0, true},
        {"just above 1e-7", std::nextafter(1.0e-7, 1.0), false},
        {"0.1 + 0.2", 0.1 + 0.2, false},
        {"a sample rate", 44100.0, true},
        {"a play-head time", 12.345678901234567, false},
        {"seconds of a long take", 1234567.8901234567, false},
        {"a float's double", static_cast<double>(0.7f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);

        // The looper's projects: an object and an array holding the number.
        auto* object = new juce::DynamicObject();
        object->setProperty("value", c.value);
        object->setProperty("values", juce::Array<juce::var> {c.value});
        const juce::var document(object);
        for (const bool oneLine : {false, true})
        {
            const juce::String text = BoundedJSON::toString(document, oneLine);
            juce::var read;
            const juce::Result r = BoundedJSON::parse(text, read);
            ASSERT_TRUE(r.wasOk()) << r.getErrorMessage() << "\n" << text;
            ASSERT_TRUE(read["value"].isDouble()) << text;
            EXPECT_TRUE(sameDouble(read["value"], c.value)) << text;
            EXPECT_TRUE(sameDouble(read["values"][0], c.value)) << text;
            // What JUCE wrote exactly is written as before, so earlier files compare equal.
            const juce::String jucesText = juce::JSON::toString(document, oneLine, 15);
            juce::var jucesRead;
            const bool jucesExact = BoundedJSON::parse(jucesText, jucesRead).wasOk() && jucesRead["value"].isDouble()
                                 && sameDouble(jucesRead["value"], c.value);
            EXPECT_EQ(jucesExact, c.jucesTextIsExact) << jucesText;
            if (c.jucesTextIsExact)
            {
                EXPECT_EQ(text, jucesText);
            }
        }

        // Presets, banks and state chunks. Zero is written as 0, as stored
        // files have it; it reads back as the integer 0.
        Corvane::Variant root(Corvane::Variant::Type::Object);
        Corvane::setMember(root.getObjectMembers(), "value", Corvane::Variant(c.value));
        const Corvane::String text = Corvane::JSON::toString(root);
        Corvane::Variant read;
        const Corvane::Result r = Corvane::JSON::parse(text, read);
        ASSERT_TRUE(r.ok) << r.message.toUTF8();
        const Corvane::Variant* back = Corvane::getMember(read.getObjectMembers(), "value");
        ASSERT_NE(back, nullptr);
        if (c.value == 0.0)
        {
            EXPECT_EQ(back->getInt(), 0) << text.toUTF8();
        }
        else
        {
            ASSERT_EQ(back->getType(), Corvane::Variant::Type::Double) << text.toUTF8();
            EXPECT_TRUE(sameDouble(back->getDouble(), c.value)) << text.toUTF8();
        }
    }
}

// Surrogates encoded in UTF-8 (as JUCE's and the core's checks let through),
// in member names and in strings: each reader's document, written by its
// writer and read again, is what it was, and writes the same text again.
// This reader reads them as it reads their escapes, which JUCE's writer makes
// of them; the core reader keeps them as they are and its writer writes them so.
TEST(BoundedJSON, EncodedSurrogatesStayAsReadThroughEveryWriter)
{
    const std::string replacement = "\xef\xbf\xbd";
    struct Case
    {
        const char* what;
        std::string text; // a string's content in the document, between its quotes
        std::string reads; // what this reader makes of it, in UTF-8
        std::string coreReads = {}; // what the core reader's string holds, when not the text itself
    };
    const std::string pairedHalves = "\xed\xa0\xbd\xed\xb8\x80";
    const Case cases[] = {
        {"the first high half", "\xed\xa0\x80", replacement},
        {"a high half", "\xed\xa3\x8b", replacement},
        {"the last high half", "\xed\xaf\xbf", replacement},
        {"the first low half", "\xed\xb0\x80", replacement},
        {"the last low half", "\xed\xbf\xbf", replacement},
        {"a pair", pairedHalves, "\xf0\x9f\x98\x80"},
        {"the last pair", "\xed\xaf\xbf\xed\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"a low half before a high one", "\xed\xb8\x80\xed\xa0\xbd", replacement + replacement},
        {"two high halves", "\xed\xa0\xbd\xed\xa0\xbd", replacement + replacement},
        {"halves among text", "a\xed\xa0\xbd" "b\xed\xb8\x80" "c", "a" + replacement + "b" + replacement + "c"},
        {"a high half before an escape", "\xed\xa0\xbd\\u0041", replacement + "A", "\xed\xa0\xbd" "A"},
        {"an encoded high half and an escaped low one", "\xed\xa0\xbd\\ude00", "\xf0\x9f\x98\x80", pairedHalves},
        {"an escaped high half and an encoded low one", "\\ud83d\xed\xb8\x80", "\xf0\x9f\x98\x80", pairedHalves},
        {"a high half encoded in four bytes", "\xf0\x8d\xa3\x8b", replacement},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string document = "{\"" + c.text + "\": [\"" + c.text + "\"]}";

        juce::var read;
        const juce::Result r = parse(document, read);
        ASSERT_TRUE(r.wasOk()) << r.getErrorMessage();
        ASSERT_EQ(read.getDynamicObject()->getProperties().size(), 1);
        EXPECT_EQ(std::string(read.getDynamicObject()->getProperties().getName(0).toString().toRawUTF8()), c.reads);
        EXPECT_EQ(std::string(read.getDynamicObject()->getProperties().getValueAt(0)[0].toString().toRawUTF8()),
                  c.reads);
        const juce::String once = BoundedJSON::toString(read);
        juce::var back;
        ASSERT_TRUE(BoundedJSON::parse(once, back).wasOk()) << once;
        EXPECT_EQ(std::string(back.getDynamicObject()->getProperties().getName(0).toString().toRawUTF8()), c.reads);
        EXPECT_EQ(std::string(back.getDynamicObject()->getProperties().getValueAt(0)[0].toString().toRawUTF8()),
                  c.reads);
        EXPECT_EQ(BoundedJSON::toString(back), once);

        const Corvane::String coreText(document.data(), 0, static_cast<int>(document.size()));
        Corvane::Variant coreRead;
        const Corvane::Result cr = Corvane::JSON::parse(coreText, coreRead);
        ASSERT_TRUE(cr.ok) << cr.message.toUTF8();
        ASSERT_EQ(coreRead.getObjectMembers().size(), 1);
        const Corvane::String& coreString
            = coreRead.getObjectMembers().get(0).value.getArrayElements().get(0).getStringReference();
        EXPECT_EQ(std::string(coreString.toUTF8(), static_cast<size_t>(coreString.getSizeInBytes(false))),
                  c.coreReads.empty() ? c.text : c.coreReads);
        const Corvane::String coreOnce = Corvane::JSON::toString(coreRead);
        Corvane::Variant coreBack;
        ASSERT_TRUE(Corvane::JSON::parse(coreOnce, coreBack).ok) << coreOnce.toUTF8();
        EXPECT_TRUE(coreBack == coreRead) << coreOnce.toUTF8();
        EXPECT_TRUE(Corvane::JSON::toString(coreBack) == coreOnce) << coreOnce.toUTF8();
    }
}
