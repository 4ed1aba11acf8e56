/*
 * Checks the low-level text helpers by table: UTF-8 validation, stepping through UTF-8 text and
 * mapping single code points to lower case. The tables also record where the helpers are more
 * lenient than the Unicode standard, so a stricter rewrite would fail here.
 */
#include "core/text/LowerCaseTable.h"
#include "core/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace Corvane
{
namespace
{
TEST(Utf8Validity, TableOfByteSequences)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        // When true, a NUL is accepted only as the last byte. When false, checking stops at the
        // first NUL, which is why the FF behind it does no harm in the table.
        bool nulOnlyAtEnd;
        bool valid;
    };
    // Checked are the continuation bytes after a lead and the upper limit: F4 90 80 80 would be
    // 110000, one above 10FFFF. Overlong forms, surrogates and a lone continuation byte pass.
    const Case cases[] = {
        { "ascii", "abc", false, true },
        { "two-byte", "\xC3\xA9", false, true },
        { "three-byte", "\xE2\x82\xAC", false, true },
        { "U+10FFFF", "\xF4\x8F\xBF\xBF", false, true },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", false, false },
        { "F7 lead beyond", "\xF7\xBF\xBF\xBF", false, false },
        { "missing continuation", "\xC3\x28", false, false },
        { "lone continuation", "\xA9", false, true },
        { "truncated two-byte", "a\xC3", false, false },
        { "truncated three-byte", "\xE2\x82", false, false },
        { "five-byte form", std::string("\xF8\x80\x80\x80\x80", 5), false, true },
        { "five-byte beyond", "\xF8\x88\x80\x80\x80", false, false },
        { "six-byte lead", "\xFC\x80\x80\x80\x80\x80", false, false },
        { "overlong not tested", "\xC0\xAF", false, true },
        { "surrogate not tested", "\xED\xA0\x80", false, true },
        { "NUL last with flag", std::string("ab\0", 3), true, true },
        { "NUL inside with flag", std::string("a\0b", 3), true, false },
        { "NUL inside without flag", std::string("a\0\xFF", 3), false, true },
        { "empty", "", true, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUTF8(c.bytes.data(), static_cast<int32>(c.bytes.size()), c.nulOnlyAtEnd), c.valid) << c.name;
    // With a length of zero or less no byte is looked at, so even FF passes.
    EXPECT_TRUE(isValidUTF8("\xFF", 0, true));
    EXPECT_TRUE(isValidUTF8("\xFF", -3, false));
}

TEST(Utf8Stepping, NeverPassesTheTerminator)
{
    // Each lead byte announces more continuation bytes than follow it.
    const char* const truncated[] = { "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xF8\x80", "\xFC" };
    for (const char* text : truncated)
    {
        // The terminator's address. E2 announces two more bytes but only one follows, so trusting
        // the lead byte would step past the end.
        const char* end = text + std::char_traits<char>::length(text);
        EXPECT_EQ(Utf8::next(text), end);
        EXPECT_EQ(Utf8::countCodePoints(text), 1);
        // Only one code point is there, so asking for five must stop at the terminator.
        EXPECT_EQ(Utf8::advance(text, 5), end);
        uint32 value = 0;
        // decode() may stop earlier but not later; the value it yields is left unchecked.
        EXPECT_LE(Utf8::decode(text, value), end);
    }
}

TEST(LowerCaseTable, SizeAndEdgeEntries)
{
    // Fixes the number of entries, so adding or dropping a mapping fails here.
    EXPECT_EQ(LowerCaseTable::size(), 669);
    struct Case
    {
        uint32 from;
        uint32 to;
    };
    // The pairs sit at the edges of ranges and at gaps inside them: D6 and DE map 20 hex higher,
    // while D7 between them stays. Code points without a mapping come back unchanged, as 10400
    // does.
    const Case cases[] = {
        { 'A', 'a' }, { 'Z', 'z' }, { '@', '@' }, { '[', '[' }, { 'a', 'a' },
        { 0xC0, 0xE0 }, { 0xD6, 0xF6 }, { 0xD7, 0xD7 }, { 0xDE, 0xFE }, { 0xDF, 0xDF },
        { 0x0100, 0x0101 }, { 0x0101, 0x0101 }, { 0x012E, 0x012F },
        { 0x0130, 0x0069 }, { 0x0131, 0x0131 }, { 0x0178, 0x00FF },
        { 0x018E, 0x0258 }, { 0x01C4, 0x01C6 }, { 0x01C5, 0x01C6 },
        { 0x0391, 0x03B1 }, { 0x03A2, 0x03A2 }, { 0x03A3, 0x03C3 },
        { 0x0401, 0x0451 }, { 0x040D, 0x040D }, { 0x0410, 0x0430 },
        { 0x10A0, 0x10D0 }, { 0x10C5, 0x10F5 }, { 0x10C7, 0x10C7 },
        { 0x1E9E, 0x1E9E }, { 0x1E94, 0x1E95 }, { 0x1E96, 0x1E96 },
        { 0x1F59, 0x1F51 }, { 0x1F5A, 0x1F5A }, { 0x1F5F, 0x1F57 },
        { 0x24B6, 0x24D0 }, { 0x24CF, 0x24E9 },
        { 0xFF21, 0xFF41 }, { 0xFF3A, 0xFF5A }, { 0xFF3B, 0xFF3B },
        { 0x10400, 0x10400 }, { 0x10FFFF, 0x10FFFF },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowerCaseTable::toLower(c.from), c.to) << std::hex << c.from;
}
} // namespace
} // namespace Corvane
