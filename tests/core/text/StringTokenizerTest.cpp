/*
 * Checks splitting text at a delimiter and building text by appending. For the tokenizer, tokens()
 * drains an object through hasMoreTokens() and nextToken(), and the list is compared with the
 * expected one. For the builder the tests follow the capacity as text is added, since that is
 * where the growth rule and the byte kept for the terminator show.
 */
#include "core/text/StringBuilder.h"
#include "core/text/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvane
{
namespace
{
// Takes the tokenizer by reference and leaves it at its end, so the caller can go on to check an
// exhausted one.
std::vector<std::string> tokens(StringTokenizer& tokenizer)
{
    std::vector<std::string> out;
    while (tokenizer.hasMoreTokens())
        out.push_back(tokenizer.nextToken().toStdString());
    return out;
}

TEST(StringTokenizer, SplitsAtDelimiters)
{
    struct Case
    {
        const char* text;
        const char* delimiter;
        bool returnDelimiters;
        std::vector<std::string> expected;
    };
    // Delimiters in a row, at the start or at the end never produce empty tokens. When delimiters
    // are returned, each one is a token of its own. A longer delimiter matches only as a whole, so
    // "b:c" stays together under "::".
    const Case cases[] = {
        { "//4//4//", "/", false, { "4", "4" } },
        { "4//", "/", false, { "4" } },
        { "a,,b", ",", true, { "a", ",", ",", "b" } },
        { ",a,", ",", true, { ",", "a", "," } },
        { "", "/", false, {} },
        { "", "/", true, {} },
        { "1.2.3", ".", false, { "1", "2", "3" } },
        { "no delimiter", ";", false, { "no delimiter" } },
        { "a::b:c::", "::", false, { "a", "b:c" } },
        { "a::::b", "::", true, { "a", "::", "::", "b" } },
        // A two-byte delimiter splits only where both bytes match.
        { "x\xC3\xA9y\xC3\xA8z", "\xC3\xA9", false, { "x", "y\xC3\xA8z" } },
    };
    for (const auto& c : cases)
    {
        StringTokenizer tokenizer(String(c.text), String(c.delimiter), c.returnDelimiters);
        EXPECT_EQ(tokenizer.countTokens(), static_cast<int32>(c.expected.size())) << c.text;
        EXPECT_EQ(tokens(tokenizer), c.expected) << c.text;
        // The count covers the whole text, not what is left, so reading must not change it.
        EXPECT_EQ(tokenizer.countTokens(), static_cast<int32>(c.expected.size())) << c.text << " after reading";
    }
}

TEST(StringTokenizer, CharacterDelimiter)
{
    StringTokenizer signature(String("3/4"), '/', false);
    EXPECT_EQ(signature.countTokens(), 2);
    EXPECT_EQ(tokens(signature), (std::vector<std::string> { "3", "4" }));

    StringTokenizer trimmed(String("//7/8/"), '/', false);
    EXPECT_EQ(tokens(trimmed), (std::vector<std::string> { "7", "8" }));

    StringTokenizer returned(String("a\\\\b"), '\\', true);
    EXPECT_EQ(tokens(returned), (std::vector<std::string> { "a", "\\", "\\", "b" }));

    // Past the end it gives the empty text rather than reading on.
    EXPECT_TRUE(returned.nextToken().isEmpty());
}

TEST(StringBuilder, GrowsOddAndKeepsATerminator)
{
    StringBuilder builder;
    EXPECT_EQ(builder.getCapacity(), 128);
    const std::string block(200, 'x');
    builder.append(block.c_str());
    // Growth goes from n to 2n - 1: 128 becomes 255, enough for 200 bytes and the terminator.
    EXPECT_EQ(builder.getCapacity(), 255);
    EXPECT_EQ(builder.toString().toStdString(), block);

    std::vector<int64> capacities;
    while (builder.getCapacity() < 1017)
    {
        builder.append(String("0123456789"));
        // Notes a capacity only when it changes. At 250 bytes the block of 255 still suffices; 260
        // bytes force 509, and 510 bytes force 1017.
        if (capacities.empty() || capacities.back() != builder.getCapacity())
            capacities.push_back(builder.getCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int64> { 255, 509, 1017 }));
    EXPECT_EQ(builder.toString().getSizeInBytes(false), builder.getNumBytesUsed());
}

TEST(StringBuilder, AppendsFromAByteOffsetAndChains)
{
    StringBuilder builder;
    // The number is a byte offset into the appended text: "xx1" from 2 adds just "1".
    builder.append(String("{\"a\""), 1).append(":").append("xx1", 2).append(String(""));
    EXPECT_EQ(builder.toString().toStdString(), "\"a\":1");

    // Exactly filling the block still leaves room for the terminator.
    StringBuilder exact;
    exact.append(std::string(127, 'y').c_str());
    EXPECT_EQ(exact.getCapacity(), 128);
    exact.append("y");
    // 128 characters need 129 bytes with the terminator, one more than the block has.
    EXPECT_EQ(exact.getCapacity(), 255);
    EXPECT_EQ(exact.toString().length(), 128);

    StringBuilder empty;
    empty.append("");
    EXPECT_EQ(empty.getNumBytesUsed(), 0);
    // A builder that received no bytes still yields empty text, not null.
    EXPECT_FALSE(empty.toString().isNull());
}
} // namespace
} // namespace Corvane
