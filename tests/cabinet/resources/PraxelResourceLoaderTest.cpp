#include "cabinet/resources/PraxelResourceLoader.h"

#include "support/TempFolder.h"
#include "tools/cabinets/generator/ResourceArchiveBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

using Corvane::generator::ResourceArchiveBuilder;
using Corvane::generator::ZipWriter;
using Corvane::String;

namespace
{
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

TEST(PraxelResourceLoader, ServesAPictureOnceExtracted)
{
    Store s;
    const auto expected = ResourceArchiveBuilder::productEntries()[0];
    ASSERT_EQ(expected.name, "Background.png");
    const auto* block = s.loader.getEntryData(s.root, String("Brelanza Tollan OD"), String("Background.png"));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(static_cast<std::size_t>(block->getSize()), expected.data.size());
    EXPECT_EQ(std::memcmp(block->getData(), expected.data.data(), expected.data.size()), 0);
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_EQ(std::memcmp(block->getData(), signature, 8), 0);
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Brelanza Tollan OD"), String("Background.png")), block);
    EXPECT_NE(s.loader.getEntryData(s.root, String("Zuza"), String("Selector.png")), nullptr);
}

TEST(PraxelResourceLoader, MissingEntriesAndArchivesGiveNothing)
{
    Store s;
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Zuza"), String("Nothing.png")), nullptr);
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Zuza"), String("Nothing.png")), nullptr);
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Zuza"), String("selector.png")), nullptr);

    PraxelResourceLoader::Archive* missing = s.loader.getArchive(s.root, String("Chorus"));
    EXPECT_EQ(missing->getEntryData(String("Selector.png")), nullptr);
    // Registered as it was: a file that appears later is not read.
    s.folder.write("Chorus.rsc", ZipWriter::write(ResourceArchiveBuilder::modelEntries("Chorus")));
    EXPECT_EQ(s.loader.getArchive(s.root, String("Chorus")), missing);
    EXPECT_EQ(s.loader.getEntryData(s.root, String("Chorus"), String("Selector.png")), nullptr);
}

TEST(PraxelResourceLoader, ArchiveNamesAreExact)
{
    Store s;
    PraxelResourceLoader::Archive* exact = s.loader.getArchive(s.root, String("Zuza"));
    PraxelResourceLoader::Archive* lower = s.loader.getArchive(s.root, String("zuza"));
    EXPECT_NE(exact, lower);
    EXPECT_EQ(s.loader.getArchive(s.root, String("Zuza")), exact);
    EXPECT_EQ(lower->getEntryData(String("Selector.png")), nullptr);
}

TEST(PraxelResourceLoader, PreloadExtractsEveryEntry)
{
    Store s;
    PraxelResourceLoader::Archive archive(Corvane::File(String(s.folder / "Brelanza Tollan OD.rsc")), true);
    for (const auto& entry : ResourceArchiveBuilder::productEntries())
    {
        const auto* block = archive.getEntryData(String(entry.name.c_str()));
        ASSERT_NE(block, nullptr) << entry.name;
        EXPECT_EQ(static_cast<std::size_t>(block->getSize()), entry.data.size()) << entry.name;
    }
}
