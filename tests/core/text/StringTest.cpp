/*
 * Pins down the string class through its visible results: null against empty text, buffer sharing,
 * UTF-8 and UTF-16 conversion, numbers, hashing, case folding, searching and replacing. Many tests
 * run a table of literals through one call and compare the stored bytes, which bytesOf() fetches
 * with a marker for null. Sharing is checked by comparing toUTF8() pointers instead of contents.
 * The locale test switches the thread's locale and the global C++ one, and puts both back before
 * it asserts anything.
 */
#include "core/text/String.h"

#include "core/containers/Array.h"
#include "core/containers/DefaultHashGenerator.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <locale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Corvane
{
namespace
{
// Null gets its own marker, so an expectation of "" fails for a null string, and toStdString() is
// called only on a string that has text.
std::string bytesOf(const String& s)
{
    return s.isNull() ? std::string("<null>") : s.toStdString();
}

TEST(StringNullAndEmpty, NullDiffersFromEmptyText)
{
    const String defaultString;
    const String fromEmpty("");
    EXPECT_TRUE(defaultString.isNull());
    EXPECT_TRUE(defaultString.isEmpty());
    EXPECT_TRUE(defaultString.isNullOrEmpty());
    EXPECT_FALSE(fromEmpty.isNull());
    EXPECT_TRUE(fromEmpty.isEmpty());
    EXPECT_TRUE(fromEmpty.isNullOrEmpty());
    EXPECT_EQ(defaultString.toUTF8(), nullptr);
    ASSERT_NE(fromEmpty.toUTF8(), nullptr);
    EXPECT_STREQ(fromEmpty.toUTF8(), "");

    EXPECT_TRUE(fromEmpty == String(""));
    // Null equals nothing, not even another null, so == can't serve as a null test; isNull() must
    // be used.
    EXPECT_FALSE(defaultString == String());
    EXPECT_FALSE(defaultString == fromEmpty);
    EXPECT_FALSE(fromEmpty == defaultString);
    EXPECT_FALSE(String::null == String::empty);
    EXPECT_TRUE(String::empty == fromEmpty);
    EXPECT_FALSE(defaultString.equalsIgnoreCase(String()));
    // The same object is passed twice: a shortcut that returns true for equal addresses would
    // break the null rule here.
    EXPECT_FALSE(String::CaseInsensitiveComparator::getInstance().equals(defaultString, defaultString));
}

TEST(StringSharing, CopiesShareOneBufferAndReleaseIt)
{
    String a("shared text");
    {
        String b(a);
        String c;
        c = b;
        // Equal pointers prove that no text was copied; equal contents would not.
        EXPECT_EQ(a.toUTF8(), b.toUTF8());
        EXPECT_EQ(a.toUTF8(), c.toUTF8());
        const String& sameString = c;
        // Self-assignment must leave the ownership balanced. One release too many would free the
        // text when the block ends, while a still uses it below.
        c = sameString;
        EXPECT_STREQ(c.toUTF8(), "shared text");
    }
    EXPECT_STREQ(a.toUTF8(), "shared text");
    // Only the target is read after the move; the test demands nothing of a's state.
    String moved(std::move(a));
    EXPECT_STREQ(moved.toUTF8(), "shared text");
}

// Copies made and dropped on several threads at once must neither free the
// shared buffer early nor leak it (run under the sanitizers).
TEST(StringSharing, ThreadsShareOneBufferSafely)
{
    String shared("shared across threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&shared] {
            // Each round takes two more references to the buffer and drops both, which makes
            // 320000 pairs of take and release over the eight threads.
            for (int i = 0; i < 20000; ++i)
            {
                String copy(shared);
                String other;
                other = copy;
                // A failing ASSERT in a lambda leaves only that lambda, so it ends this thread's
                // loop and the joins below still run.
                ASSERT_EQ(other.toUTF8(), shared.toUTF8());
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_STREQ(shared.toUTF8(), "shared across threads");
}

TEST(StringSharing, ConcatenationWithNothingSharesTheLeftBuffer)
{
    const String left("abc");
    // With a null or empty right side the result is the left buffer itself, so nothing is
    // allocated or copied.
    EXPECT_EQ((left + String()).toUTF8(), left.toUTF8());
    EXPECT_EQ((left + String("")).toUTF8(), left.toUTF8());
    EXPECT_EQ(bytesOf(left + "def"), "abcdef");
    EXPECT_EQ(bytesOf("x" + left), "xabc");
    EXPECT_EQ(bytesOf(left + u"\u00e9"), "abc\xC3\xA9");
    String grown("a");
    grown += String("b");
    EXPECT_EQ(bytesOf(grown), "ab");
    // The length counts code points: three letters and one two-byte character give 4, though the
    // text takes 5 bytes.
    EXPECT_EQ((left + String("\xC3\xA9")).length(), 4);
}

// The input and the bytes expected in the string after decoding; length is in code points, not
// bytes.
struct Utf8Case
{
    const char* name;
    std::string input;
    std::string stored;
    int64 length;
};

// Lenient decoding: every constructor but the raw-bytes one stores
// well-formed UTF-8 of code points up to U+10FFFF.
TEST(StringUtf8, ConstructorNormalisesInput)
{
    // Payload bits are joined without a check for the shortest form: C1 81 gives 1 << 6 | 1 =
    // 0x41, "A". A byte that should continue a sequence but doesn't is consumed and adds nothing,
    // so C3 28 leaves only the lead's payload, 3. At the end of the text decoding stops with the
    // bits it has: F0 9F gives 0x1F. F4 90 80 80 comes to 0x110000, just past the limit, and is
    // dropped whole while the text after it is kept.
    const Utf8Case cases[] = {
        { "ascii", "abc", "abc", 3 },
        { "two-byte", "\xC3\xA9", "\xC3\xA9", 1 },
        { "three-byte", "\xE2\x82\xAC", "\xE2\x82\xAC", 1 },
        { "four-byte max", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", 1 },
        { "lone continuation", "\xB0", "\xC2\xB0", 1 },
        { "lone continuation inside", "a\xA9z", "a\xC2\xA9z", 3 },
        { "overlong A", "\xC1\x81", "A", 1 },
        { "overlong slash three bytes", "\xE0\x80\xAF", "/", 1 },
        { "overlong NUL ends text", "a\xC0\x80z", "a", 1 },
        { "surrogate kept", "\xED\xA0\x80", "\xED\xA0\x80", 1 },
        { "F8 ends text", "ab\xF8\x80\x80\x80\x80z", "ab", 2 },
        { "FF ends text", "ab\xFFz", "ab", 2 },
        { "beyond U+10FFFF dropped", "a\xF4\x90\x80\x80z", "az", 2 },
        { "F5 dropped", "a\xF5\x80\x80\x80z", "az", 2 },
        { "missing continuation swallows next byte", "\xC3\x28z", "\x03z", 2 },
        { "truncated two-byte at end", "a\xC3", "a\x03", 2 },
        { "truncated four-byte at end", "a\xF0\x9F", "a\x1F", 2 },
    };
    for (const auto& c : cases)
    {
        const String s(c.input.c_str());
        EXPECT_EQ(bytesOf(s), c.stored) << c.name;
        EXPECT_EQ(s.length(), c.length) << c.name;
    }
}

TEST(StringUtf8, RawBytesAreKeptAndStepsStopAtTheTerminator)
{
    const char bytes[] = "x\xB0y\xE2\x82";
    // The two numbers are byte offsets, start included and end excluded: 1 to 5 takes four bytes.
    // The lone B0 stays as it is, where the decoding constructor would store C2 B0.
    const String raw(bytes, 1, 5);
    EXPECT_EQ(bytesOf(raw), std::string("\xB0y\xE2\x82"));
    // The cut-short three-byte sequence counts as one code point, and the
    // count never runs past the NUL.
    EXPECT_EQ(raw.length(), 3);
    // An empty range gives empty text, not null.
    EXPECT_EQ(String(bytes, 2, 2).length(), 0);
    EXPECT_FALSE(String(bytes, 2, 2).isNull());
}

TEST(StringUtf8, CodePointsAreAddressedByIndex)
{
    // One code point of each encoded size, from one to four bytes, so index and byte offset drift
    // apart: index 3 starts at byte 6.
    const String s("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    ASSERT_EQ(s.length(), 4);
    const uint32 expected[] = { 'a', 0xE9, 0x20AC, 0x1F600 };
    for (int64 i = 0; i < 4; ++i)
        EXPECT_EQ(s.getCodePoint(i), expected[i]) << i;
    for (const uint32 cp : expected)
        EXPECT_EQ(String::fromCodePoint(cp).getCodePoint(0), cp);
    // The flag says whether the terminator is counted.
    EXPECT_EQ(String::fromCodePoint(0x1F600).getSizeInBytes(false), 4);
    EXPECT_EQ(String::fromCodePoint(0x1F600).getSizeInBytes(true), 5);
}

TEST(StringUtf16, DecodesPairsAndEncodesBack)
{
    // The pair decodes as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one code point from two units.
    const char16_t smiley[] = { 0xD83D, 0xDE00, 0 };
    const String s = String::fromUTF16(smiley);
    EXPECT_EQ(s.length(), 1);
    EXPECT_EQ(bytesOf(s), "\xF0\x9F\x98\x80");
    EXPECT_EQ(s.toUTF16(), std::u16string(smiley));

    const char16_t text[] = { 'a', 0xE9, 0xD83D, 0xDE00, 'z', 0 };
    // The second argument skips UTF-16 units, not code points: 2 lands on the high surrogate, and
    // 5 on the terminator, which gives empty text.
    EXPECT_EQ(bytesOf(String::fromUTF16(text, 2)), "\xF0\x9F\x98\x80z");
    EXPECT_EQ(bytesOf(String::fromUTF16(text, 5)), "");

    // A high surrogate cut short by the terminator does not read past it.
    const char16_t cut[] = { 'a', 0xD83D, 0 };
    // The unpaired surrogate still counts as one code point beside the "a".
    EXPECT_EQ(String::fromUTF16(cut).length(), 2);

    // The highest code point: 0x10FFFF - 0x10000 = 0xFFFFF, so both halves carry 0x3FF and each
    // surrogate is the last of its range.
    EXPECT_EQ(String::fromCodePoint(0x10FFFF).toUTF16(), std::u16string({ char16_t(0xDBFF), char16_t(0xDFFF) }));
}

TEST(StringNumbers, FormattingFollowsPrintfInTheCLocale)
{
    struct Case
    {
        String made;
        const char* expected;
    };
    // Zero, negative zero included, comes out as "0" whatever precision the format asks for. -2.25
    // is exact in binary and lies halfway, so one decimal rounds to the even digit, -2.2.
    // 4000000000 doesn't fit a signed 32-bit int and so checks the unsigned path. The second bool
    // argument picks words or digits.
    const Case cases[] = {
        { String(0.0, "%f"), "0" },
        { String(-0.0, "%f"), "0" },
        { String(0.0, "%.3f"), "0" },
        { String(0.5, "%f"), "0.500000" },
        { String(-2.25, "%.1f"), "-2.2" },
        { String(0.25f, "%f"), "0.250000" },
        { String(7, "%i"), "7" },
        { String(-12, "%d"), "-12" },
        { String(4000000000u, "%u"), "4000000000" },
        { String(true, true), "true" },
        { String(false, true), "false" },
        { String(true, false), "1" },
        { String(false, false), "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytesOf(c.made), c.expected);
}

TEST(StringNumbers, ReadingFollowsTheStreamRules)
{
    struct Case
    {
        const char* text;
        int32 intValue;
        double doubleValue;
        bool isNumber;
    };
    // The getters read the longest usable prefix and give 0 when there is none, while isNumber()
    // wants the text used up to its last character. So leading white space is fine but "12 " is no
    // number. "1e5" differs by type: the integer stops at the "e" and gives 1, the double reads
    // 100000.
    const Case cases[] = {
        { "12abc", 12, 12.0, false },
        { "abc", 0, 0.0, false },
        { " 12", 12, 12.0, true },
        { "12 ", 12, 12.0, false },
        { "1e5", 1, 1e5, true },
        { "", 0, 0.0, false },
        { "1.5.2", 1, 1.5, false },
        { "3.5", 3, 3.5, true },
        { "-0.25", 0, -0.25, true },
        { "\t\n-7", -7, -7.0, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(String(c.text).getIntValue(), c.intValue) << c.text;
        EXPECT_DOUBLE_EQ(String(c.text).getDoubleValue(), c.doubleValue) << c.text;
        EXPECT_EQ(isNumber(c.text), c.isNumber) << c.text;
    }
}

// glibc keeps its parsed copy of LOCPATH for good; that is not our leak.
class IgnoredAllocations
{
public:
#if defined(__SANITIZE_ADDRESS__)
    // Allocations made between these two calls aren't reported as leaks. The calls must pair up,
    // which the object's scope ensures even when an exception leaves the block.
    IgnoredAllocations() { __lsan_disable(); }
    ~IgnoredAllocations() { __lsan_enable(); }
#else
    // Needed because the deleted copy constructor below suppresses the implicit default one.
    IgnoredAllocations() {}
#endif
    // A copy would run the destructor once more and call __lsan_enable() without a matching
    // disable.
    IgnoredAllocations(const IgnoredAllocations&) = delete;
    IgnoredAllocations& operator=(const IgnoredAllocations&) = delete;
};

// A comma-decimal locale, built in a temporary folder when the system has
// none installed.
locale_t commaDecimalLocale()
{
    // Stays alive until the function returns, so it covers both newlocale() calls.
    const IgnoredAllocations glibcLocalePath;
    // The first installed name wins. The caller owns the returned locale and has to free it.
    for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8" })
        if (locale_t installed = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr)))
            return installed;
    // Kept for the whole process: once the folder has a name, later calls go straight to the last
    // newlocale().
    static std::string folder;
    if (folder.empty())
    {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/corvane-locale-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return nullptr;
        folder = pattern;
        // The output folder must carry the same name that newlocale() asks for below, as glibc
        // looks it up under LOCPATH.
        const std::string command = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return nullptr;
        // Set only after localedef has succeeded. It holds for the whole process, and the test
        // below reads it to choose the name for the C++ streams.
        setenv("LOCPATH", folder.c_str(), 1);
    }
    return newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
}

// A comma-decimal locale on the calling thread and in the C++ streams must
// not leak into presets and JSON.
TEST(StringNumbers, ProcessLocaleDoesNotChangeTheDecimalPoint)
{
    const locale_t comma = commaDecimalLocale();
    if (comma == nullptr)
        GTEST_SKIP() << "no comma-decimal locale available";
    // Affects the calling thread only; the returned handle is needed to switch back.
    const locale_t previousThreadLocale = uselocale(comma);
    std::locale previous;
    bool streamsSwitched = false;
    // std::locale throws when it can't find the name. The streams then keep their locale, and the
    // test goes on with the thread locale alone.
    try
    {
        const IgnoredAllocations glibcLocalePath;
        previous = std::locale::global(std::locale(std::getenv("LOCPATH") != nullptr ? "de_DE.UTF-8" : ""));
        streamsSwitched = true;
    }
    catch (const std::runtime_error&)
    {
    }
    char probe[16];
    // Shows that the comma locale is really in force for the C library. Without this probe the
    // checks below could pass in a plain "C" locale and prove nothing.
    std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
    const std::string cLibrary = probe;
    // Results are only collected here and judged after the restore, since a failing ASSERT would
    // return with the foreign locale still set for later tests.
    const std::string formatted = bytesOf(String(0.5, "%f"));
    const double read = String("2.5").getDoubleValue();
    const bool complete = isNumber("2.5");
    if (streamsSwitched)
        std::locale::global(previous);
    // The thread has to leave the comma locale before it is freed; freeing a locale in use is
    // undefined.
    uselocale(previousThreadLocale);
    freelocale(comma);
    ASSERT_EQ(cLibrary, "0,5") << "the locale did not take effect";
    EXPECT_EQ(formatted, "0.500000");
    EXPECT_DOUBLE_EQ(read, 2.5);
    EXPECT_TRUE(complete);
}

TEST(StringHash, IsThirtyOneTimesOverSignedBytes)
{
    // Traced: 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354.
    EXPECT_EQ(DefaultHashGenerator::generateHash(String("abc")), 96354);
    // Bytes count as signed: C3 is -61 and A9 is -87, which gives -1978. Unsigned bytes would give
    // 6214.
    EXPECT_EQ(DefaultHashGenerator::generateHash(String("\xC3\xA9")), 31 * -61 + -87);
    EXPECT_EQ(DefaultHashGenerator::generateHash(String("")), 0);
    // Independent reference with wrap-around over a long text.
    const std::string longText(100, 'z');
    // Unsigned arithmetic wraps by definition, where signed overflow is undefined. The int8 cast
    // fixes the sign on platforms whose plain char is unsigned.
    uint32 h = 0;
    for (const char c : longText)
        h = h * 31u + static_cast<uint32>(static_cast<int32>(static_cast<int8>(c)));
    EXPECT_EQ(DefaultHashGenerator::generateHash(String(longText)), static_cast<int32>(h));
}

TEST(StringCase, LowerCasingUsesTheFixedTable)
{
    // The literals are split because a hex escape takes every hex digit that follows, and "B" and
    // "b" are such digits.
    EXPECT_TRUE(String("\xC3\x84" "BC").equalsIgnoreCase(String("\xC3\xA4" "bc")));
    // The result may be shorter than the source: two bytes become one here. The next character is
    // left as it is.
    EXPECT_EQ(bytesOf(String("\xC4\xB0").toLowerCase()), "i");
    EXPECT_EQ(bytesOf(String("\xE1\xBA\x9E").toLowerCase()), "\xE1\xBA\x9E");
    EXPECT_EQ(bytesOf(String("MiXeD \xCE\xA3").toLowerCase()), "mixed \xCF\x83");
    EXPECT_TRUE(String().toLowerCase().isNull());

    EXPECT_EQ(String("abc").compareIgnoreCase(String("ABD")), -1);
    EXPECT_EQ(String("ABC").compareIgnoreCase(String("abc")), 0);
    EXPECT_EQ(String("b").compareIgnoreCase(String("A")), 1);
    // Folding decides the order: "z" sorts after "a", whereas the raw bytes would put "Z" (90)
    // before "a" (97).
    EXPECT_EQ(String::CaseInsensitiveComparator::getInstance().compare(String("Zed"), String("alpha")), 1);
    EXPECT_EQ(&String::CaseInsensitiveComparator::getInstance(), &String::CaseInsensitiveComparator::getInstance());
}

TEST(StringCompare, PrefixSuffixAndOrdering)
{
    const String eb("\xC3\xA9" "b");
    // Both texts share the two bytes of the first character, so the comparison has to go on to the
    // next one.
    EXPECT_FALSE(eb.startsWith(String("\xC3\xA9" "a")));
    EXPECT_TRUE(eb.startsWith(String("\xC3\xA9")));
    EXPECT_TRUE(eb.startsWith(String("b"), 1));
    EXPECT_TRUE(eb.startsWith(uint32(0xE9)));
    EXPECT_TRUE(eb.endsWith(uint32('b')));
    EXPECT_FALSE(eb.endsWith(uint32(0xE9)));
    EXPECT_TRUE(String("xab").endsWith(String("ab")));
    // A suffix longer than the text is refused; lining up the ends would start before the text.
    EXPECT_FALSE(String("ab").endsWith(String("xab")));
    EXPECT_TRUE(String("ab").endsWith(String("")));
    EXPECT_FALSE(String("ab").startsWith(String("abc")));

    EXPECT_EQ(String("abc").compareFrom(String("abd")), -1);
    EXPECT_EQ(String("abc").compareFrom(String("abc")), 0);
    // The offset counts code points. Byte 2 would fall inside the two-byte character.
    EXPECT_EQ(String("x\xC3\xA9z").compareFrom(String("z"), 2), 0);
    EXPECT_EQ(String("b").compareFrom(String("a")), 1);
}

TEST(StringSearch, IndicesAreCodePoints)
{
    struct Case
    {
        const char* text;
        const char* needle;
        int64 from;
        int64 index;
    };
    // A result counts from the start of the text even when the search starts later: "ab" from 1 in
    // "abcab" gives 3. An empty needle is never found, unlike the empty suffix that endsWith()
    // accepts.
    const Case cases[] = {
        { "hello", "l", 0, 2 },
        { "hello", "l", 3, 3 },
        { "hello", "", 0, -1 },
        { "hello", "lo", 4, -1 },
        { "hello", "hello!", 0, -1 },
        { "hello", "h", 5, -1 },
        { "\xC3\xA9\xC3\xA9x", "x", 0, 2 },
        { "a\xC3\xA9" "b", "\xC3\xA9" "b", 0, 1 },
        { "abcab", "ab", 1, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).indexOf(String(c.needle), c.from), c.index) << c.text << " / " << c.needle;

    EXPECT_EQ(String("abcab").lastIndexOf(String("ab")), 3);
    EXPECT_EQ(String("\xC3\xA9" "a\xC3\xA9" "a").lastIndexOf(String("a")), 3);
    EXPECT_EQ(String("abc").lastIndexOf(String("x")), -1);
    EXPECT_EQ(String("").lastIndexOf(String("x")), -1);
    EXPECT_TRUE(String("abc").contains(String("bc")));
    EXPECT_TRUE(String("a\xC3\xA9").containsChar(0xE9));
    EXPECT_FALSE(String("a\xC3\xA9").containsChar(0xE9, 2));

    // Matches don't overlap: "aa" fits into "aaaa" at three places, but the search resumes behind
    // each match and counts two.
    EXPECT_EQ(String("aaaa").countOccurrencesOf(String("aa")), 2);
    EXPECT_EQ(String("aaaa").countOccurrencesOf(String("")), 0);
    EXPECT_EQ(String("a/b/c").countOccurrencesOf(String("/"), 2), 1);
}

TEST(StringExtract, SubstringUpToAndTrim)
{
    const String s("a\xC3\xA9" "cd");
    // Start included, end excluded, both in code points. A start equal to the length gives empty
    // text.
    EXPECT_EQ(bytesOf(s.substring(1, 3)), "\xC3\xA9" "c");
    EXPECT_EQ(bytesOf(s.substring(2)), "cd");
    EXPECT_EQ(bytesOf(s.substring(4)), "");
    EXPECT_EQ(s.substring(1, 3).length(), 2);

    EXPECT_EQ(bytesOf(String("key=value").upToFirstOccurrenceOf(String("="), false)), "key");
    EXPECT_EQ(bytesOf(String("key=value").upToFirstOccurrenceOf(String("="), true)), "key=");
    const String none("novalue");
    // Without a match the whole text comes back in the same buffer.
    EXPECT_EQ(none.upToFirstOccurrenceOf(String("="), false).toUTF8(), none.toUTF8());

    EXPECT_EQ(bytesOf(String("aaXaa").trim('a')), "X");
    EXPECT_EQ(bytesOf(String("aaa").trim('a')), "");
    // Trimming everything away leaves empty text, never null.
    EXPECT_FALSE(String("aaa").trim('a').isNull());
    EXPECT_EQ(bytesOf(String("  3 ").trim(' ')), "3");
    EXPECT_EQ(bytesOf(String("\xC3\xA9x\xC3\xA9").trim(0xE9)), "x");
}

TEST(StringReplace, AllOccurrencesWithoutRescanningInsertedText)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // The search resumes behind the inserted text. In the first row a rescan would find the new
    // "a" again and never end.
    const Case cases[] = {
        { "aaa", "a", "aa", "aaaaaa" },
        { "a.b.c", ".", "", "abc" },
        { "abab", "ab", "x", "xx" },
        { "abc", "z", "y", "abc" },
        { "\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", "ete" },
        { "aaaa", "aa", "b", "bb" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytesOf(String(c.text).replace(String(c.search), String(c.replacement))), c.expected) << c.text;

    const String unchanged("abc");
    // A replacement equal to the search text counts as no change, so the buffer is still shared.
    EXPECT_EQ(unchanged.replace(String("b"), String("b")).toUTF8(), unchanged.toUTF8());
    EXPECT_EQ(unchanged.replace(String("z"), String("y")).toUTF8(), unchanged.toUTF8());
    EXPECT_EQ(bytesOf(String("a/b/c").replace('/', '\\')), "a\\b\\c");
    EXPECT_EQ(unchanged.replace('z', 'y').toUTF8(), unchanged.toUTF8());
}

TEST(StringInArray, NullStringsAreEmptyElements)
{
    Array<String> names(0);
    names.resize(3);
    EXPECT_TRUE(names[0].isNull());
    names.add(String("x"));
    // The argument refers to an element of the array that is about to shift and perhaps
    // reallocate, so insert() has to keep the value intact. The old element moves from 3 to 4.
    names.insert(0, names[3]);
    EXPECT_EQ(bytesOf(names[0]), "x");
    EXPECT_EQ(bytesOf(names[4]), "x");
    // Three null elements take part, so the comparator must cope with null on either side. Their
    // order is left open.
    names.sort(String::CaseInsensitiveComparator::getInstance());
}
} // namespace
} // namespace Corvane
