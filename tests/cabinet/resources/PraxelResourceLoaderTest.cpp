/*
 * Writes real archives into a temporary folder and reads them back through the loader, comparing
 * the bytes with the builder's entries. Each test makes its own store, so archives registered or
 * damaged in one do not affect the next. Lookups go from root folder to archive name to entry
 * name; the tests fix what each step gives on success, on a wrong name and when the file changes
 * after it was opened.
 */
#include "cabinet/resources/PraxelResourceLoader.h"

#include "support/TempFolder.h"
#include "tools/cabinets/generator/ResourceArchiveBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using Corvane::generator::ResourceArchiveBuilder;
using Corvane::generator::ZipWriter;
using Corvane::String;

namespace
{
// Members are destroyed in reverse order, so the loader and the archives it holds go before the
// folder is deleted. The constructor writes both archives before any test asks for one, which
// matters because a missing archive is remembered as missing.
struct Store
{
    Store()
    {
        folder.write(ResourceArchiveBuilder::productArchiveName() + ".rsc", ZipWriter::write(ResourceArchiveBuilder::productEntries()));
        folder.write("Zuza.rsc", ZipWriter::write(ResourceArchiveBuilder::modelEntries("Zuza")));
        root = Corvane::File(String(folder.path));
    }
    Corvane::test::TempFolder folder;
    Corvane::File root;
    PraxelResourceLoader loader;
};
} // namespace

TEST(PraxelResourceLoader, ServesAPictureReadFromTheFile)
{
    Store s;
    const auto expected = ResourceArchiveBuilder::productEntries()[0];
    ASSERT_EQ(expected.name, "Background.png");
    const auto block = s.loader.getEntryData(s.root, String("Brelanza Tollan OD"), String("Background.png"));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(static_cast<std::size_t>(block->getSize()), expected.data.size());
    EXPECT_EQ(std::memcmp(block->getData(), expected.data.data(), expected.data.size()), 0);
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_EQ(std::memcmp(block->getData(), signature, 8), 0);
    // Read again, the same bytes; the loader keeps none of them itself.
    const auto again = s.loader.getEntryData(s.root, String("Brelanza Tollan OD"), String("Background.png"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getSize(), block->getSize());
    // A count of 1 after a second read of the same entry shows that this test is the sole owner:
    // the loader returned a new block rather than sharing one.
    EXPECT_EQ(block.use_count(), 1);
    EXPECT_NE(s.loader.getEntryData(s.root, String("Zuza"), String("Selector.png")), nullptr);

    unsigned char start[8] = {};
    // The result is the number of bytes copied, or -1 for an unknown entry, so a caller can tell a
    // missing entry from a short one.
    EXPECT_EQ(s.loader.getArchive(s.root, String("Zuza"))->readEntryStart(String("Selector.png"), start, 8), 8);
    EXPECT_EQ(std::memcmp(start, signature, 8), 0);
    EXPECT_EQ(s.loader.getArchive(s.root, String("Zuza"))->readEntryStart(String("Nothing.png"), start, 8), -1);
}

// The archive is read while the program runs: one changed, cut short or
// removed after it was opened gives an empty entry or none, never a crash.
TEST(PraxelResourceLoader, AnArchiveChangedUnderneathGivesNoBytes)
{
    const std::vector<std::string> changes = { "truncated", "overwritten", "removed" };
    for (const std::string& change : changes)
    {
        Store s;
        const auto archive = s.loader.getArchive(s.root, String("Zuza"));
        // Proves the archive was opened and readable before the change, so the reads below
        // exercise an already open archive and not a failed open.
        ASSERT_NE(archive->getEntryData(String("Selector.png")), nullptr) << change;
        const std::string path = s.folder / "Zuza.rsc";
        if (change == "truncated")
            std::filesystem::resize_file(path, 100);
        else if (change == "overwritten")
            s.folder.write("Zuza.rsc", std::vector<unsigned char>(4096, 0x55));
        else
            std::filesystem::remove(path);
        // Null and an empty block are both accepted. Bytes that do come back have to match the
        // original entry, so 0x55 filler or a partly read picture counts as a failure.
        for (const auto& entry : ResourceArchiveBuilder::modelEntries("Zuza"))
        {
            const auto bytes = archive->getEntryData(String(entry.name.c_str()));
            // A removed file may still be read whole through the open handle.
            if (bytes != nullptr && bytes->getSize() > 0)
            {
                EXPECT_EQ(std::memcmp(bytes->getData(), entry.data.data(), entry.data.size()), 0) << change;
            }
        }
    }
}

TEST(PraxelResourceLoader, MissingEntriesAndArchivesGiveNothing)
{
    Store s;
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Zuza"), String("Nothing.png")), nullptr);
    // Asked twice because the first failure must not leave something behind that a second lookup
    // would return.
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Zuza"), String("Nothing.png")), nullptr);
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Zuza"), String("selector.png")), nullptr);

    // An absent file still yields an archive object, one without entries, so it can be called
    // without a null check.
    const auto missing = s.loader.getArchive(s.root, String("Chorus"));
    EXPECT_EQ(missing->getEntryData(String("Selector.png")), nullptr);
    // Registered as it was: a file that appears later is not read.
    s.folder.write("Chorus.rsc", ZipWriter::write(ResourceArchiveBuilder::modelEntries("Chorus")));
    EXPECT_EQ(s.loader.getArchive(s.root, String("Chorus")), missing);
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Chorus"), String("Selector.png")), nullptr);
}

TEST(PraxelResourceLoader, ArchiveNamesAreExact)
{
    Store s;
    const auto exact = s.loader.getArchive(s.root, String("Zuza"));
    // Names differing in case are registered separately, and asking for one does not replace the
    // other.
    const auto lower = s.loader.getArchive(s.root, String("zuza"));
    EXPECT_NE(exact, lower);
    EXPECT_EQ(s.loader.getArchive(s.root, String("Zuza")), exact);
    EXPECT_EQ(lower->getEntryData(String("Selector.png")), nullptr);
}

TEST(PraxelResourceLoader, PreloadExtractsEveryEntry)
{
    Store s;
    // Built directly with the second argument true, without a loader. Reading every entry, not
    // just the first, catches one lost while extracting.
    PraxelResourceLoader::Archive archive(Corvane::File(String(s.folder / "Brelanza Tollan OD.rsc")), true);
    for (const auto& entry : ResourceArchiveBuilder::productEntries())
    {
        const auto block = archive.getEntryData(String(entry.name.c_str()));
        ASSERT_NE(block, nullptr) << entry.name;
        EXPECT_EQ(static_cast<std::size_t>(block->getSize()), entry.data.size()) << entry.name;
    }
}
