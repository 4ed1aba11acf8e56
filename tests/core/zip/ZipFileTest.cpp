/*
 * Writes small archives with libzip, reads them back through ZipFile and compares the result with
 * what went in. fixtureEntries() is both the content written and the expected answer. ZipSources
 * runs each of its tests twice, once on the archive file and once on a copy of its bytes in
 * memory. The last two tests build their own input: things that are not archives, and an archive
 * damaged after writing.
 */
#include "core/streams/MemoryOutputStream.h"
#include "support/TempFolder.h"
#include "core/zip/ZipFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <zip.h>

using Corvane::File;
using Corvane::HeapBlock;
using Corvane::MemoryOutputStream;
using Corvane::String;
using Corvane::ZipFile;
using Corvane::test::TempFolder;

namespace
{
// Building a std::string from a null pointer is undefined, so a null string becomes a visible
// "<null>" in the comparison instead.
std::string text(const String& s) { return s.toUTF8() != nullptr ? s.toUTF8() : "<null>"; }

// Bitwise CRC-32 (the zip polynomial), independent of the libraries under test.
Corvane::uint32 crc32Of(const std::string& bytes)
{
    // The register starts as all ones and is inverted at the end, so empty input gives 0, the
    // value expected for the entry named "empty".
    Corvane::uint32 crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
    {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is mixed in just for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct FixtureEntry
{
    std::string name;
    std::string data;
    bool deflate;
};

std::string compressible(std::size_t n)
{
    std::string s;
    // The squares modulo 7 repeat every seven steps, giving "abecceb" over and over, which deflate
    // shrinks strongly.
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + (i * i) % 7));
    return s;
}

// Letters from a small alphabet in a pseudo-random order: deflate shrinks them
// to roughly a quarter, so the compressed data is long enough to damage.
std::string lettersOf(std::size_t n)
{
    std::string s;
    Corvane::uint32 state = 12345;
    for (std::size_t i = 0; i < n; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The top two bits give 0 to 3, so the letters are 'a' to 'd'. The fixed start value makes
        // each run produce the same text.
        s.push_back(static_cast<char>('a' + (state >> 30)));
    }
    return s;
}

// The order matters: tests take index 1 as the deflated entry, and writeArchive() puts its comment
// on index 0.
const std::vector<FixtureEntry>& fixtureEntries()
{
    static const std::vector<FixtureEntry> entries = {
        { "a.txt", "hello zip", false },
        { "images/knob.png", compressible(10000), true },
        { "empty", "", false },
    };
    return entries;
}

// Writes an archive with libzip; entries in the given order.
void writeArchive(const std::string& path, const std::vector<FixtureEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& e : entries)
    {
        // The last argument 0 leaves the buffer with the caller. libzip reads it as late as
        // zip_close(), so entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    }
    zip_file_set_comment(archive, 0, "first", 5, 0);
    ASSERT_EQ(zip_close(archive), 0);
}

HeapBlock<unsigned char> blockOf(const std::string& bytes)
{
    HeapBlock<unsigned char> block(static_cast<Corvane::int64>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), block.getData());
    return block;
}

constexpr Corvane::uint64 noLimit = ~Corvane::uint64(0);

// Returns the bytes that reached the stream, cut to the stream's position, and hands the outcome
// back through result. A refused or failed extraction that wrote nothing gives an empty string.
std::string extracted(ZipFile& zip, const String& name, Corvane::Result& result, Corvane::uint64 limit = noLimit)
{
    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    result = zip.extractEntry(name, out, limit);
    return std::string(reinterpret_cast<const char*>(block.getData()), static_cast<std::size_t>(out.getPosition()));
}

// The same archive, opened from its file or from a copy in memory.
class ZipSources : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        writeArchive(temp / "a.rsc", fixtureEntries());
        if (GetParam())
        {
            // image ends with this branch, before a test body runs, so the ZipFile must have its
            // own hold on the bytes by then.
            HeapBlock<unsigned char> image = blockOf(Corvane::test::readBytes(temp / "a.rsc"));
            zip = std::make_unique<ZipFile>(image);
        }
        else
            zip = std::make_unique<ZipFile>(File(String((temp / "a.rsc").c_str())));
    }

    // Members are destroyed in reverse order, so zip goes before the folder that holds its file.
    TempFolder temp;
    std::unique_ptr<ZipFile> zip;
};
} // namespace

TEST_P(ZipSources, ListsEntriesInArchiveOrder)
{
    ASSERT_TRUE(zip->getStatus().ok) << text(zip->getStatus().message);
    const auto& expected = fixtureEntries();
    ASSERT_EQ(zip->getNumEntries(), static_cast<int>(expected.size()));
    for (int i = 0; i < zip->getNumEntries(); ++i)
    {
        const ZipFile::Entry* e = zip->getEntry(i);
        EXPECT_EQ(e->index, i);
        EXPECT_EQ(e->zip, zip.get());
        EXPECT_EQ(text(e->name), expected[i].name);
        EXPECT_EQ(e->uncompressedSize, expected[i].data.size());
        EXPECT_EQ(e->crc32, crc32Of(expected[i].data)) << expected[i].name;
        // The zip format numbers its methods 8 for deflate and 0 for stored.
        EXPECT_EQ(e->method, expected[i].deflate ? 8 : 0);
        EXPECT_GT(e->time, 0);
    }
    EXPECT_LT(zip->getEntry(1)->compressedSize, zip->getEntry(1)->uncompressedSize);
    EXPECT_EQ(text(zip->getEntry(0)->comment), "first");
    EXPECT_EQ(text(zip->getEntry(1)->comment), "");
}

TEST_P(ZipSources, ExtractsByNameAndIndex)
{
    // Starts as a failure with an empty message, so the first success and "OK" seen below must
    // come from extractEntry().
    Corvane::Result result(false, "", 0);
    for (const auto& e : fixtureEntries())
    {
        EXPECT_EQ(extracted(*zip, String(e.name.c_str()), result), e.data) << e.name;
        EXPECT_TRUE(result.ok) << text(result.message);
        EXPECT_EQ(text(result.message), "OK");
    }

    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    EXPECT_TRUE(zip->extractEntry(1, out, noLimit).ok);
    EXPECT_EQ(out.getPosition(), static_cast<Corvane::int64>(fixtureEntries()[1].data.size()));
}

TEST_P(ZipSources, MissingNamesAndBadIndices)
{
    EXPECT_EQ(zip->getEntry(String("A.TXT")), nullptr);
    EXPECT_NE(zip->getEntry(String("images/knob.png")), nullptr);
    Corvane::Result result(true, "", 0);
    extracted(*zip, String("A.TXT"), result);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(text(result.message), "File not found");

    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    for (int index : { zip->getNumEntries(), -1, 1000 })
    {
        const auto bad = zip->extractEntry(index, out, noLimit);
        EXPECT_FALSE(bad.ok);
        EXPECT_EQ(text(bad.message), "KO");
    }
    EXPECT_EQ(out.getPosition(), 0);
}

// A small archive may inflate to far more than anyone needs: the caller's
// limit refuses such an entry by name before anything reaches the stream.
TEST_P(ZipSources, EntriesLargerThanTheCallersLimitAreRefused)
{
    const Corvane::uint64 size = fixtureEntries()[1].data.size();
    const struct
    {
        Corvane::uint64 limit;
        bool ok;
    } cases[] = { { size, true }, { size + 1, true }, { size - 1, false }, { 0, false } };
    // The limit is inclusive: for the 10000-byte entry, 10000 and 10001 pass while 9999 and 0 are
    // refused.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        Corvane::Result result(! c.ok, "", 0);
        const std::string data = extracted(*zip, String("images/knob.png"), result, c.limit);
        EXPECT_EQ(result.ok, c.ok);
        if (c.ok)
            EXPECT_EQ(data, fixtureEntries()[1].data);
        else
        {
            EXPECT_EQ(text(result.message), "Cannot extract \"images/knob.png\" from zip archive: larger than "
                                                + std::to_string(c.limit) + " bytes");
            EXPECT_TRUE(data.empty());
        }
    }
    Corvane::Result empty(false, "", 0);
    extracted(*zip, String("empty"), empty, 0);
    EXPECT_TRUE(empty.ok) << "an empty entry fits any limit";
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, ZipSources, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Memory" : "File"; });

TEST(ZipFile, NonArchivesListNothing)
{
    TempFolder temp;
    Corvane::test::writeBytes(temp / "not.rsc", "this is not a zip archive at all, just some text");
    Corvane::test::writeBytes(temp / "empty.rsc", "");

    std::vector<std::unique_ptr<ZipFile>> archives;
    archives.push_back(std::make_unique<ZipFile>(File(String((temp / "not.rsc").c_str()))));
    archives.push_back(std::make_unique<ZipFile>(File(String((temp / "missing.rsc").c_str()))));
    archives.push_back(std::make_unique<ZipFile>(File()));
    archives.push_back(std::make_unique<ZipFile>(HeapBlock<unsigned char>()));
    // Begins with the signature of a local file header but has no central directory to list
    // entries from.
    archives.push_back(std::make_unique<ZipFile>(blockOf("PK\x03\x04 truncated header")));
    for (std::size_t i = 0; i < archives.size(); ++i)
    {
        ZipFile& zip = *archives[i];
        EXPECT_EQ(zip.getNumEntries(), 0) << i;
        EXPECT_FALSE(zip.getStatus().ok) << i;
        HeapBlock<unsigned char> block;
        MemoryOutputStream out(block);
        EXPECT_EQ(text(zip.extractEntry(0, out, noLimit).message), "KO");
        EXPECT_EQ(text(zip.extractEntry(String("a.txt"), out, noLimit).message), "File not found");
    }

    // An empty file is an empty archive.
    ZipFile empty(File(String((temp / "empty.rsc").c_str())));
    EXPECT_EQ(empty.getNumEntries(), 0);
}

TEST(ZipFile, CorruptEntryDataFailsClearly)
{
    TempFolder temp;
    const std::string stored = "stored payload that will be damaged";
    writeArchive(temp / "c.rsc", { { "stored.bin", stored, false }, { "deflated.bin", lettersOf(5000), true } });
    std::string bytes = Corvane::test::readBytes(temp / "c.rsc");

    // Damage one byte inside each entry's data.
    const auto storedAt = bytes.find(stored);
    ASSERT_NE(storedAt, std::string::npos);
    // XOR with a nonzero value is sure to change the byte: 'r' (0x72) becomes 0x27. The length
    // stays the same, so the entry's checksum is what gives the damage away.
    bytes[storedAt + 3] ^= 0x55;
    // The name also stands in the directory at the end, but find() returns the first hit, the
    // entry's local header. Skipping the 12 characters of the name and 100 more bytes lands inside
    // the compressed data, which is roughly 1250 bytes long.
    const auto deflatedHeader = bytes.find("deflated.bin");
    ASSERT_NE(deflatedHeader, std::string::npos);
    bytes[deflatedHeader + 12 + 100] ^= 0xFF;

    ZipFile zip(blockOf(bytes));
    ASSERT_EQ(zip.getNumEntries(), 2);
    for (const char* name : { "stored.bin", "deflated.bin" })
    {
        Corvane::Result result(true, "", 0);
        const std::string data = extracted(zip, String(name), result);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_EQ(text(result.message).rfind("Cannot extract \"", 0), 0u) << text(result.message);
        // A stored entry's checksum can be compared only once all its bytes are read, so the data
        // has to be held back until then.
        EXPECT_TRUE(data.empty()) << "nothing reaches the stream";
    }

    // A cut archive: its directory is gone, so nothing is listed.
    ZipFile cut(blockOf(bytes.substr(0, bytes.size() / 2)));
    EXPECT_EQ(cut.getNumEntries(), 0);
    EXPECT_FALSE(cut.getStatus().ok);
}
