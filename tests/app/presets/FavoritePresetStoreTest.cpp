/*
 * Checks a list of bank and preset pairs that is held in memory and in a JSON file: adding,
 * removing, renaming, reading damaged text and failing to save. The fixture tests start from an
 * emptied folder, build a store on one file path and change it, then judge the result through a
 * second store on the same path or through file snapshots taken before and after. A helper
 * flattens a store to a string such as "(B,P)", so one comparison covers both content and order.
 * The shared instance is only checked for its path and its identity.
 */
#include "PresetsFixture.h"

#include "../../support/FileSizeLimit.h"
#include "app/presets/FavoritePresetStore.h"


using namespace PresetsTest;

namespace
{
class FavoritePresetStoreTest : public testing::Test
{
protected:
    // Runs before each test, so a store never loads entries that an earlier test left behind.
    void SetUp() override { emptyFolder(folder); }

    std::string entries(const FavoritePresetStore& store) const
    {
        std::string out;
        for (const FavoritePresetStore::Entry& entry : store.getEntries())
            out.append("(").append(entry.bank.toStdString()).append(",").append(entry.preset.toStdString()).append(")");
        return out;
    }
    // Makes the comparison independent of the JSON writer's layout. Blanks inside quoted names
    // vanish too, so it suits only names without spaces.
    static std::string withoutBlanks(const std::string& text)
    {
        std::string kept;
        for (const char c : text)
            if (c != ' ' && c != '\r' && c != '\n')
                kept.push_back(c);
        return kept;
    }

    // Must be declared before file: members are initialised in declaration order, and file is
    // derived from this one.
    const Corvane::File folder = PluginProperties::getPresetsFolder().getChildFile("favourites-test");
    const Corvane::File file = folder.getChildFile("FavoritePresets.ahf");
};

TEST_F(FavoritePresetStoreTest, FileHoldsTheListWithBankBeforePreset)
{
    FavoritePresetStore store(file);
    ASSERT_TRUE(store.addFavorite("B", "P").ok);
    const std::string text = readBytes(file);
    EXPECT_EQ(withoutBlanks(text), "{\"Favorites\":[{\"Bank\":\"B\",\"Preset\":\"P\"}]}");
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // rfind from position 0 can match only at the very start, so this rules out a UTF-8 byte order
    // mark there.
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u);

    FavoritePresetStore again(file);
    EXPECT_EQ(entries(again), "(B,P)");
}

TEST_F(FavoritePresetStoreTest, MatchingIsCaseSensitiveAndAPresentPairIsNotWrittenAgain)
{
    FavoritePresetStore store(file);
    ASSERT_TRUE(store.addFavorite("Live", "Lead").ok);
    EXPECT_TRUE(store.isFavorite("Live", "Lead"));
    EXPECT_FALSE(store.isFavorite("live", "Lead"));
    EXPECT_FALSE(store.isFavorite("Live", "LEAD"));
    EXPECT_TRUE(store.contains({"Live", "Lead"}));

    // Adding a pair that is already present reports success, but must neither touch the file nor
    // lengthen the list.
    const FileSnapshot before(file);
    EXPECT_TRUE(store.addFavorite("Live", "Lead").ok);
    EXPECT_TRUE(FileSnapshot(file) == before);
    EXPECT_EQ(entries(store), "(Live,Lead)");

    ASSERT_TRUE(store.addFavorite("live", "Lead").ok);
    EXPECT_EQ(entries(store), "(Live,Lead)(live,Lead)");
}

TEST_F(FavoritePresetStoreTest, RemovalTakesEveryCopyOfAPair)
{
    // Written by hand because addFavorite does not add a second copy of a pair.
    writeBytes(file, "{\"Favorites\": [{\"Bank\": \"A\", \"Preset\": \"1\"}, {\"Bank\": \"B\", \"Preset\": \"2\"},"
                     " {\"Bank\": \"A\", \"Preset\": \"1\"}, {\"Bank\": \"A\", \"Preset\": \"3\"}]}");
    FavoritePresetStore store(file);
    EXPECT_EQ(entries(store), "(A,1)(B,2)(A,1)(A,3)"); // read as it stands

    const FileSnapshot untouched(file);
    // Nothing matches, so the call succeeds without a write.
    EXPECT_TRUE(store.removeFavorite("A", "9").ok);
    EXPECT_TRUE(FileSnapshot(file) == untouched);

    // Both copies of (A,1) go; (A,3) shares only the bank and stays, and the remaining order is
    // kept.
    ASSERT_TRUE(store.removeFavorite("A", "1").ok);
    EXPECT_EQ(entries(store), "(B,2)(A,3)");
    EXPECT_EQ(entries(FavoritePresetStore(file)), "(B,2)(A,3)");

    ASSERT_TRUE(store.removeBankEntries("A").ok);
    EXPECT_EQ(entries(FavoritePresetStore(file)), "(B,2)");
}

TEST_F(FavoritePresetStoreTest, RenamesWriteOnlyWhenSomethingChanged)
{
    FavoritePresetStore store(file);
    ASSERT_TRUE(store.addFavorite("Rock", "Lead").ok);
    ASSERT_TRUE(store.addFavorite("Rock", "Rhythm").ok);
    ASSERT_TRUE(store.addFavorite("Jazz", "Lead").ok);

    const FileSnapshot before(file);
    // The list has neither a bank "Metal" nor a preset "Solo", so both calls have nothing to
    // change.
    EXPECT_TRUE(store.renameBankEntries("Metal", "Doom").ok);
    EXPECT_TRUE(store.renamePresetEntries("Rock", "Solo", "Solo 2").ok);
    EXPECT_TRUE(FileSnapshot(file) == before);

    ASSERT_TRUE(store.renameBankEntries("Rock", "Hard Rock").ok);
    EXPECT_EQ(entries(FavoritePresetStore(file)), "(Hard Rock,Lead)(Hard Rock,Rhythm)(Jazz,Lead)");
    // Bank and preset must both match: (Jazz,Lead) keeps its name.
    ASSERT_TRUE(store.renamePresetEntries("Hard Rock", "Lead", "Lead 2").ok);
    EXPECT_EQ(entries(FavoritePresetStore(file)), "(Hard Rock,Lead 2)(Hard Rock,Rhythm)(Jazz,Lead)");
}

TEST_F(FavoritePresetStoreTest, DamagedFilesGiveAnEmptyOrShorterListAndStayAsTheyAre)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The top level must be an object with an array under exactly "Favorites". In that array an
    // element counts only if it is an object whose Bank and Preset are both strings; their order
    // and extra members do not matter.
    const Case cases[] = {
        {"", ""},
        {"  \r\n\t ", ""},
        {"not json", ""},
        {"[{\"Bank\": \"A\", \"Preset\": \"1\"}]", ""},
        {"{\"Favorites\": {\"Bank\": \"A\", \"Preset\": \"1\"}}", ""},
        {"{\"Favourites\": []}", ""},
        {"{\"Favorites\": [{\"Bank\": \"A\"}, {\"Preset\": \"1\"}, {\"Bank\": 1, \"Preset\": \"1\"},"
         " {\"Bank\": \"A\", \"Preset\": null}, \"A\", 7, null, [\"A\", \"1\"], {\"Preset\": \"2\", \"Bank\": \"B\"}]}",
         "(B,2)"},
        {"{\"Favorites\": [{\"Bank\": \"A\", \"Preset\": \"1\", \"Extra\": true}]}", "(A,1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        writeBytes(file, c.text);
        const FileSnapshot before(file);
        FavoritePresetStore store(file);
        EXPECT_EQ(entries(store), c.expected);
        // Loading must not write back the shortened list.
        EXPECT_TRUE(FileSnapshot(file) == before);
    }

    // A long list of elements that are no favourites.
    std::string many = "{\"Favorites\": [";
    // The one valid entry comes after 100000 rejected ones, so work that grew with the square of
    // the rejected elements would run to billions of steps.
    for (int i = 0; i < 100000; ++i)
        many += "[1, 2], ";
    many += "{\"Bank\": \"A\", \"Preset\": \"1\"}]}";
    writeBytes(file, many);
    EXPECT_EQ(entries(FavoritePresetStore(file)), "(A,1)");

    std::filesystem::remove(file.getFullPathName().toUTF8());
    EXPECT_EQ(entries(FavoritePresetStore(file)), "");
}

TEST_F(FavoritePresetStoreTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    FavoritePresetStore store(file);
    ASSERT_TRUE(store.addFavorite("A", "1").ok);
    const FileSnapshot before(file);
    {
        // The limit is the size of the present file, so the list with one more entry cannot fit
        // and the write has to fail.
        const Corvane::test::ScopedFileSizeLimit limit(static_cast<rlim_t>(before.bytes.size()));
        const Corvane::Result result = store.addFavorite("A much longer bank name", "and a preset name");
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.startsWith("Error writing file")) << result.message.toUTF8();
    }
    EXPECT_TRUE(FileSnapshot(file) == before);
    // The list in memory keeps the change.
    EXPECT_TRUE(store.isFavorite("A much longer bank name", "and a preset name"));
}

TEST(FavoritePresetStoreInstance, UsesTheProductsFavouritesFile)
{
    EXPECT_EQ(FavoritePresetStore::getInstance().getFile(), PluginProperties::getFavoritePresetsFile());
    EXPECT_EQ(&FavoritePresetStore::getInstance(), &FavoritePresetStore::getInstance());
}
} // namespace
