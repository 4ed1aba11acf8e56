/*
 * Fixes the exact text the JSON writer produces, spaces included, because stored presets depend on
 * it. Small tables cover single values and escaped texts, then come member names that need special
 * care, and finally a whole program is compared with its full expected text. The escaping mirrors
 * what the reader undoes, so a change to one side has to be matched on the other.
 */
#include "JSONTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace json_test;
using Corvane::String;
using Corvane::Variant;
using Type = Corvane::Variant::Type;

TEST(JSONWriter, ValueTexts)
{
    struct Case { const char* name; Variant value; std::string expected; };
    // A double gets six decimals when that text reads back as the same value, as 0.5 does with
    // 0.500000. Otherwise the shortest exact form is used: 0.1234567 would be cut to 0.123457, so
    // it is written in full. Both zeros become 0 without decimals or sign. Infinity and NaN have
    // no JSON form and become null, and so does a null String, unlike an empty text.
    const std::vector<Case> cases {
        { "null", Variant(), "null" },
        { "true", Variant(true), "true" },
        { "false", Variant(false), "false" },
        { "int", Variant(-42), "-42" },
        { "int max", Variant(2147483647), "2147483647" },
        { "double zero", Variant(0.0), "0" },
        { "negative zero", Variant(-0.0), "0" },
        { "half", Variant(0.5), "0.500000" },
        { "whole double", Variant(3.0), "3.000000" },
        { "six decimals that read back", Variant(0.25), "0.250000" },
        { "negative", Variant(-1.5), "-1.500000" },
        // Values the six-decimal form would change get the shortest exact form.
        { "tiny", Variant(1e-7), "1e-07" },
        { "seven significant decimals", Variant(0.1234567), "0.1234567" },
        { "negative tiny", Variant(-2.5e-9), "-2.5e-09" },
        { "float widened", Variant(double(0.3f)), "0.30000001192092896" },
        { "infinity", Variant(std::numeric_limits<double>::infinity()), "null" },
        { "NaN", Variant(std::numeric_limits<double>::quiet_NaN()), "null" },
        { "null String", Variant(Type::String), "null" },
        { "empty text", Variant(""), "\"\"" },
        { "plain text", Variant("Clean Lead"), "\"Clean Lead\"" },
        { "non-ASCII and tab", Variant("\xc3\xa9\t"), "\"\xc3\xa9\t\"" },
        { "empty object", Variant(Type::Object), "{  }" },
        { "empty array", Variant(Type::Array), "[  ]" },
        { "object and array", object({ { "a", 1 }, { "b", array({ true, Variant(), "x" }) } }),
          "{ \"a\" : 1, \"b\" : [ true, null, \"x\" ] }" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.value), c.expected);
    }
}

TEST(JSONWriter, EscapesOnlyQuotesBackslashesAndLineBreaks)
{
    struct Case { const char* name; std::string value; std::string expected; };
    const std::vector<Case> cases {
        { "line feed", "a\nb", R"("a\\nb")" },
        { "carriage return", "a\rb", R"("a\\rb")" },
        { "backslash", R"(C:\presets\old)", R"("C:\\presets\\old")" },
        { "quote", R"(say "hi")", R"("say \"hi\"")" },
        { "trailing backslash", "end\\", R"("end\\")" },
        // A backslash before n or r must not read back as a line break.
        { "backslash before n", R"(C:\new)", R"("C:\u005cnew")" },
        { "backslash before r", R"(\rig)", R"("\u005crig")" },
        { "backslash then line feed", "\\\n", R"("\\\\n")" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(Variant(bytes(c.value))), c.expected);
    }
}

TEST(JSONWriter, MemberNamesThatCannotBeReadAreNotWrittenAsSuch)
{
    Variant withNullName = object({ { "a", 1 } });
    // Added straight to the array so that a member with a null name exists at all. The writer has
    // to leave it out together with its comma, so "a" and "b" follow each other directly.
    withNullName.getObjectMembers().add(Corvane::NamedVariant(String(), Variant(2)));
    Corvane::setMember(withNullName.getObjectMembers(), String("b"), Variant(3));
    EXPECT_EQ(write(withNullName), "{ \"a\" : 1, \"b\" : 3 }");

    const Variant quoted = object({ { "say \"x\"", 1 } });
    EXPECT_EQ(write(quoted), "{ \"say \\u0022x\\u0022\" : 1 }");
    Variant back;
    EXPECT_TRUE(Corvane::JSON::parse(Corvane::JSON::toString(quoted), back).ok);
}

// A program as the presets store it: the writer's exact text is the file format.
TEST(JSONWriter, ProgramFixtureText)
{
    // Brings the single rules together: a quoted name, a null String for Model beside an empty
    // Author, a 0.0 that is written as 0, and 0.75f, which is exact in binary and so keeps the
    // six-decimal form.
    const Variant program = object({
        { "Name", "Crunch \"Plexi\"" },
        { "Model", Variant(Type::String) },
        { "Author", "" },
        { "Attributes", object({ { "Read Only", false }, { "Copyable", true }, { "Bank", "Factory" }, { "Version", 3 } }) },
        { "Parameters", array({ object({ { "Gain", 0.5 } }), object({ { "Bass", 0.0 } }), object({ { "Level", double(0.75f) } }) }) },
        { "Metadata", object({ { "Routing", "MONO/STEREO" }, { "Slot 1", Variant() }, { "IR", "/home/user/IR\\new.wav" },
                               { "Notes", "line one\nline two" } }) },
    });
    const std::string expected =
        "{ \"Name\" : \"Crunch \\\"Plexi\\\"\", \"Model\" : null, \"Author\" : \"\", "
        "\"Attributes\" : { \"Read Only\" : false, \"Copyable\" : true, \"Bank\" : \"Factory\", \"Version\" : 3 }, "
        "\"Parameters\" : [ { \"Gain\" : 0.500000 }, { \"Bass\" : 0 }, { \"Level\" : 0.750000 } ], "
        "\"Metadata\" : { \"Routing\" : \"MONO/STEREO\", \"Slot 1\" : null, \"IR\" : \"/home/user/IR\\u005cnew.wav\", "
        "\"Notes\" : \"line one\\\\nline two\" } }";
    EXPECT_EQ(write(program), expected);
}

} // namespace
