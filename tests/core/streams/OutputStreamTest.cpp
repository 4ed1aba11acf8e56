/*
 * Checks the exact bytes that OutputStream produces, using a MemoryOutputStream over a HeapBlock
 * as the destination. Most cases are table rows holding a small writer function and the expected
 * bytes, which the helper written() runs on a fresh stream. The write overloads give raw
 * little-endian values, the << operators give readable text, and writeString and writeText turn
 * line ends into the Windows form. The last test looks at the memory stream itself and how its
 * block grows.
 */
#include "core/streams/MemoryOutputStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using Corvane::HeapBlock;
using Corvane::MemoryOutputStream;
using Corvane::OutputStream;
using Corvane::String;

namespace
{
// The end position serves as the length, so writers must not seek back. Building the string by
// length keeps zero bytes.
std::string written(const std::function<void(OutputStream&)>& writer)
{
    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    writer(out);
    return std::string(reinterpret_cast<const char*>(block.getData()), static_cast<std::size_t>(out.getPosition()));
}

// Allows zero bytes, which would cut a literal short; the cast keeps the low 8 bits, so 0xFE
// becomes the byte FE.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}
} // namespace

TEST(OutputStream, TypedValuesAreLittleEndian)
{
    struct Case
    {
        const char* what;
        std::function<void(OutputStream&)> writer;
        std::string expected;
    };
    // The casts choose the overload, and with it the width. For example, -2 as int16 is FFFE and
    // goes out as FE FF, and 1.0f is 3F800000 and goes out as 00 00 80 3F. A wchar_t takes two
    // bytes in the stream even where the platform's type has four.
    const Case cases[] = {
        { "int16", [](OutputStream& o) { o.write(static_cast<Corvane::int16>(-2)); }, bytes({ 0xFE, 0xFF }) },
        { "uint16", [](OutputStream& o) { o.write(static_cast<Corvane::uint16>(0x1234)); }, bytes({ 0x34, 0x12 }) },
        { "int32", [](OutputStream& o) { o.write(static_cast<Corvane::int32>(0x01020304)); }, bytes({ 4, 3, 2, 1 }) },
        { "uint32", [](OutputStream& o) { o.write(static_cast<Corvane::uint32>(0xA0B0C0D0u)); }, bytes({ 0xD0, 0xC0, 0xB0, 0xA0 }) },
        { "int64", [](OutputStream& o) { o.write(static_cast<Corvane::int64>(-1)); }, std::string(8, '\xFF') },
        { "uint64", [](OutputStream& o) { o.write(static_cast<Corvane::uint64>(0x0102030405060708ull)); }, bytes({ 8, 7, 6, 5, 4, 3, 2, 1 }) },
        { "float 1.0", [](OutputStream& o) { o.write(1.0f); }, bytes({ 0, 0, 0x80, 0x3F }) },
        { "double -2.0", [](OutputStream& o) { o.write(-2.0); }, bytes({ 0, 0, 0, 0, 0, 0, 0, 0xC0 }) },
        { "bool", [](OutputStream& o) { o.write(true); o.write(false); }, bytes({ 1, 0 }) },
        { "char", [](OutputStream& o) { o.write('A'); }, "A" },
        { "unsigned char", [](OutputStream& o) { o.write(static_cast<unsigned char>(0xE9)); }, bytes({ 0xE9 }) },
        { "wchar_t", [](OutputStream& o) { o.write(L'\u00E9'); }, bytes({ 0xE9, 0x00 }) },
        { "C text without its NUL", [](OutputStream& o) { o.write("ab"); }, "ab" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.writer), c.expected) << c.what;
}

TEST(OutputStream, TextGetsWindowsLineEnds)
{
    struct Case
    {
        const char* input;
        std::string expected;
    };
    // "\n" gains a "\r" only if none stands before it, so "\r\n" is not doubled. A lone "\r"
    // passes unchanged, and so do multi-byte characters.
    const Case cases[] = {
        { "a\nb\r\nc", "a\r\nb\r\nc" },
        { "\n", "\r\n" },
        { "\n\n", "\r\n\r\n" },
        { "lone\rcr", "lone\rcr" },
        { "end\n", "end\r\n" },
        { "", "" },
        { "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(written([&](OutputStream& o) { EXPECT_TRUE(o.writeString(String(c.input))); }), c.expected)
            << "input " << c.input;
    // A null String writes nothing and still counts as success.
    EXPECT_EQ(written([](OutputStream& o) { EXPECT_TRUE(o.writeString(String())); }), "");
}

TEST(OutputStream, Utf16TextWithAndWithoutMark)
{
    // The last argument asks for the byte order mark FF FE. The line end is widened as well and
    // becomes 0D 00 0A 00.
    EXPECT_EQ(written([](OutputStream& o) { o.writeText(String("\xC3\xA9\n"), true, true); }),
              bytes({ 0xFF, 0xFE, 0xE9, 0x00, 0x0D, 0x00, 0x0A, 0x00 }));
    EXPECT_EQ(written([](OutputStream& o) { o.writeText(String("a\r\n"), true, false); }),
              bytes({ 'a', 0, 0x0D, 0, 0x0A, 0 }));
    // U+1F600 becomes the surrogate pair D83D DE00.
    EXPECT_EQ(written([](OutputStream& o) { o.writeText(String("\xF0\x9F\x98\x80"), true, false); }),
              bytes({ 0x3D, 0xD8, 0x00, 0xDE }));
}

TEST(OutputStream, NumbersAsText)
{
    struct Case
    {
        const char* what;
        std::function<void(OutputStream&)> writer;
        std::string expected;
    };
    // Floating-point values get six decimals, except that zero of either sign is just "0". A char
    // is taken as a code point, so E9 becomes the UTF-8 pair C3 A9, whereas write() would emit the
    // single byte. A wchar_t is printed as its number, and text gets Windows line ends here too.
    const Case cases[] = {
        { "zero", [](OutputStream& o) { o << 0.0; }, "0" },
        { "negative zero", [](OutputStream& o) { o << -0.0; }, "0" },
        { "1.5", [](OutputStream& o) { o << 1.5; }, "1.500000" },
        { "float", [](OutputStream& o) { o << 0.25f; }, "0.250000" },
        { "rounding", [](OutputStream& o) { o << -2.0000005; }, "-2.000001" },
        { "bool", [](OutputStream& o) { o << true << false; }, "truefalse" },
        { "char above 127", [](OutputStream& o) { o << static_cast<char>(0xE9); }, "\xC3\xA9" },
        { "ascii char", [](OutputStream& o) { o << 'x'; }, "x" },
        { "int32", [](OutputStream& o) { o << static_cast<Corvane::int32>(-5); }, "-5" },
        { "uint32", [](OutputStream& o) { o << std::numeric_limits<Corvane::uint32>::max(); }, "4294967295" },
        { "int64", [](OutputStream& o) { o << std::numeric_limits<Corvane::int64>::min(); }, "-9223372036854775808" },
        { "uint64", [](OutputStream& o) { o << std::numeric_limits<Corvane::uint64>::max(); }, "18446744073709551615" },
        { "int16", [](OutputStream& o) { o << static_cast<Corvane::int16>(-300); }, "-300" },
        { "uint16", [](OutputStream& o) { o << static_cast<Corvane::uint16>(65535); }, "65535" },
        { "wchar_t", [](OutputStream& o) { o << L'A'; }, "65" },
        { "text", [](OutputStream& o) { o << "x\ny" << String("z"); }, "x\r\nyz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.writer), c.expected) << c.what;
}

TEST(MemoryOutputStream, GrowsToExactlyTheWrittenEnd)
{
    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    EXPECT_TRUE(out.write("abc", 3));
    EXPECT_TRUE(out.write("def", 3));
    // The block has no spare room: its size is exactly the end of the furthest write.
    EXPECT_EQ(block.getSize(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.getData()), 6), "abcdef");

    // A refused seek leaves the position where it was.
    EXPECT_FALSE(out.setPosition(-1));
    EXPECT_EQ(out.getPosition(), 6);
    // Seeking past the end does not grow the block; the next write does. Bytes 6 and 7 are filled
    // with zeros and "g" lands at 8, which makes 9 bytes.
    EXPECT_TRUE(out.setPosition(8));
    EXPECT_EQ(block.getSize(), 6);
    EXPECT_TRUE(out.write("g", 1));
    EXPECT_EQ(block.getSize(), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.getData()), 9), std::string("abcdef\0\0g", 9));

    // Overwriting inside a larger block leaves its size.
    EXPECT_TRUE(out.setPosition(1));
    EXPECT_TRUE(out.write("X", 1));
    EXPECT_EQ(block.getSize(), 9);
    EXPECT_EQ(block[1], 'X');
    EXPECT_TRUE(out.status.ok);
}
