/*
 * Drives creating, deleting and renaming preset banks through the preset manager and its scripted
 * dialogs, then compares three places that must agree: the banks in memory, the bank files on disk
 * and the favourites. A test starts with Factory at index 0 and User at index 1, with User stored
 * in a file. An operation opens a dialog, answer(1) confirms it and answer(0) cancels or closes
 * it, which after a refusal may open the form again. Failures are forced with bad names, a file
 * size limit or unreadable files, and must leave banks and files as they were.
 */
#include "PresetsFixture.h"

#include "../../support/FileSizeLimit.h"
#include "app/presets/FavoritePresetStore.h"
#include "framework/juce_ext/JuceConversions.h"

#include <map>

using namespace AppTest;
using namespace PresetsTest;
using Corvane::juce_ext::toJuce;

namespace
{
std::string folderPath()
{
    return PluginProperties::getPresetsFolder().getFullPathName().toStdString();
}

// Every file below the product's root.
std::vector<std::string> allFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ProductFolders::path()))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    // Directory iteration has no set order, so the paths are sorted to make two listings
    // comparable. Contents are not looked at here.
    std::sort(files.begin(), files.end());
    return files;
}

class BankOperationsTest : public PresetBanksTest
{
protected:
    void SetUp() override
    {
        PresetBanksTest::SetUp();
        // The User bank gets a file up front, since the rename and delete tests compare or move
        // it.
        storeBank(1);
        editor.reset(openStandInEditor(app));
        FavoritePresetStore::getInstance().load();
    }
    void TearDown() override
    {
        // Open dialogs go first, then the editor, because JUCE wants an editor deleted before the
        // processor it belongs to.
        dialogs->dismissAll();
        editor.reset();
        PresetBanksTest::TearDown();
    }
    std::vector<std::string> bankNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < banks.getNumBanks(); ++i)
            names.emplace_back(banks.getBank(i).getName().toUTF8());
        return names;
    }
    // Opens "Save Preset in new Bank", types the names and presses Save.
    void addBankThroughTheDialog(const juce::String& bankName, const juce::String& presetName)
    {
        manager->addBank();
        // A failed ASSERT leaves only this helper, not the calling test, which then carries on
        // with whatever dialogs are open.
        ASSERT_EQ(dialogs->size(), 1u);
        ScriptedDialogs::Dialog& form = dialogs->front();
        ASSERT_EQ(form.title, "Save Preset in new Bank");
        form.field("Bank name")->setText(bankName);
        form.field("Preset name")->setText(presetName);
        // Answering takes the dialog off the list, so form must not be used after this.
        dialogs->answer(1);
    }
    void renameThroughTheDialog(int bank, const juce::String& newName)
    {
        manager->renameBank(bank);
        ASSERT_EQ(dialogs->size(), 1u);
        ASSERT_EQ(dialogs->front().title, "Rename Bank");
        dialogs->front().field("Bank name")->setText(newName);
        dialogs->answer(1);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F(BankOperationsTest, TheNewBankDialogOffersItsFieldsInOrder)
{
    manager->addBank();
    EXPECT_EQ(log.types, std::vector<int>({PraxelPresetManager::addingBankMessage}));
    ASSERT_EQ(dialogs->size(), 1u);
    const ScriptedDialogs::Dialog& form = dialogs->front();
    EXPECT_EQ(form.text, "");
    EXPECT_EQ(form.buttons, juce::StringArray("Save", "Cancel"));
    // Preset name comes before Bank name here, while the cases in the next test show that the bank
    // name is judged first.
    EXPECT_EQ(form.captions(), juce::StringArray("Preset name", "Bank name"));
    EXPECT_EQ(form.field("Bank name")->getText(), "My Bank");
    EXPECT_EQ(form.field("Preset name")->getText(), "A");
    EXPECT_EQ(form.field("Bank name")->getWidth(), 220);
    EXPECT_EQ(form.field("Bank name")->getHeight(), 32);
    dialogs->answer(0);
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
}

TEST_F(BankOperationsTest, NewBankNamesFromATable)
{
    struct Case
    {
        const char* bank;
        const char* preset;
        const char* error; // null: created
    };
    // Names are trimmed before they are judged but quoted with the case typed: ' MY FAVORITES ' is
    // reported as 'MY FAVORITES'. Reserved and existing names match regardless of case, so 'user'
    // collides with User. When both names are empty only the bank name is reported.
    const Case cases[] = {
        {"my favorites", "Lead", "'my favorites' is a reserved name, please choose another one."},
        {"My Favorites", "Lead", "'My Favorites' is a reserved name, please choose another one."},
        {" MY FAVORITES ", "Lead", "'MY FAVORITES' is a reserved name, please choose another one."},
        {"user", "Lead", "A Bank named 'user' already exists, please delete it and try again or choose another name."},
        {"   ", "Lead", "Bank name cannot be empty."},
        {"", "", "Bank name cannot be empty."},
        {"Live", "  ", "Preset name cannot be empty."},
        {"../x", "Lead", "Bank name contains characters that cannot be used in a file name."},
        {"a/b", "Lead", "Bank name contains characters that cannot be used in a file name."},
        {"tab\there", "Lead", "Bank name contains characters that cannot be used in a file name."},
    };
    // Taken once before the loop, so a stray file from one refused name also fails the later
    // cases.
    const std::vector<std::string> files = allFiles();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bank);
        log.types.clear();
        addBankThroughTheDialog(c.bank, c.preset);
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().title, "Error");
        EXPECT_EQ(dialogs->front().text, c.error);
        EXPECT_EQ(dialogs->front().buttons, juce::StringArray("Close"));
        dialogs->answer(0); // the retry: a fresh dialog
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().title, "Save Preset in new Bank");
        EXPECT_EQ(dialogs->front().field("Bank name")->getText(), "My Bank");
        dialogs->answer(0);
        EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
        EXPECT_EQ(allFiles(), files);
        EXPECT_EQ(log.count(PraxelPresetManager::bankCreatedMessage), 0);
    }
}

TEST_F(BankOperationsTest, ANewBankTakesATrimmedNameAndACopyOfTheCurrentPreset)
{
    // Three leftovers of the old state are set up: a changed parameter, slot metadata and an undo
    // step. The new bank must take over the value as its saved state and drop the undo history.
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
    app.setProgramMetadata("Stompbox 8", Corvane::Variant());
    // Guards the later canUndo check, which would pass for nothing if no undo step existed.
    ASSERT_TRUE(app.getUndoRedoHandler().canUndo());
    addBankThroughTheDialog(" Live ", " Lead ");
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User", "Live"}));
    EXPECT_EQ(banks.getCurrentBankIndex(), 2);
    EXPECT_EQ(presetNames(banks.getBank(2)), std::vector<std::string>{"Lead"});
    EXPECT_FLOAT_EQ(banks.getCurrentBank().getCurrentProgram().getParameterValue(probe), 0.66f);
    EXPECT_FALSE(banks.getCurrentBank().getCurrentProgram().isModified());
    EXPECT_FALSE(app.getUndoRedoHandler().canUndo());
    EXPECT_EQ(log.count(PraxelPresetManager::bankCreatedMessage), 1);
    const Corvane::ProgramBank stored = readBankFile("Live");
    EXPECT_EQ(presetNames(stored), std::vector<std::string>{"Lead"});
    EXPECT_FLOAT_EQ(stored.getProgram(0).getParameterValue(probe), 0.66f);
}

TEST_F(BankOperationsTest, ANewBankFromATemporaryPresetTakesItOutOfItsBankOnlyOnceStored)
{
    // Preset A, the current one, becomes temporary; a temporary preset is moved into the new bank
    // rather than copied.
    preset(1, 0).setTemporary(true);
    {
        // The file cannot be written: the temporary preset stays where it was.
        const Corvane::test::ScopedFileSizeLimit limit(8);
        manager->addBank("Live", "Kept", {});
    }
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text.toStdString(),
              "Error creating the Bank.\nThe disk is full. Please free some space on the disk of the Bank path:\n\n"
                  + folderPath());
    dialogs->answer(0);
    // A is still listed and still selected, so the move must not start before the file is written.
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(banks.getCurrentBankIndex(), 1);
    EXPECT_EQ(banks.getBank(1).getCurrentProgramIndex(), 0);

    manager->addBank("Live", "Kept", {});
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User", "Live"}));
    EXPECT_FALSE(banks.getCurrentBank().getCurrentProgram().isTemporary());
}

TEST_F(BankOperationsTest, ABankFileNoBankCameFromIsNotWrittenOver)
{
    // The file exists but no bank in memory has that name, as when reading it failed at start. The
    // check therefore has to look at the disk as well as at the bank list.
    writeBytes(bankFile("Live"), "{ a bank this instance could not read");
    const FileSnapshot before(bankFile("Live"));
    manager->addBank("Live", "Lead", {});
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text,
              "A Bank named 'Live' already exists, please delete it and try again or choose another name.");
    EXPECT_TRUE(FileSnapshot(bankFile("Live")) == before);
}

TEST_F(BankOperationsTest, DeletingTheCurrentFirstBankSelectsTheNextOneFirst)
{
    banks.removeBank(0); // User at 0
    addBank("Live", {"L1", "L2"}, false);
    // Index 1 is Live here, not User, because Factory was removed above.
    storeBank(1);
    select(0, 1);
    FavoritePresetStore::getInstance().addFavorite("User", "A");
    FavoritePresetStore::getInstance().addFavorite("Live", "L1");

    manager->removeBank(0);
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Delete Bank");
    EXPECT_EQ(dialogs->front().icon, juce::MessageBoxIconType::QuestionIcon);
    // The second paragraph appears only because User holds the current preset; the next test shows
    // the short text.
    EXPECT_EQ(dialogs->front().text, "Are you sure to delete 'User'?\n\nThe selected Bank contains your current "
                                     "Preset, settings will be discarded.");
    EXPECT_EQ(dialogs->front().buttons, juce::StringArray("Delete", "Cancel"));
    dialogs->answer(1);
    EXPECT_EQ(bankNames(), std::vector<std::string>{"Live"});
    EXPECT_EQ(banks.getCurrentBankIndex(), 0);
    EXPECT_FLOAT_EQ(hostValue(), 0.1f); // Live's current preset was loaded
    EXPECT_FALSE(bankFile("User").exists());
    EXPECT_FALSE(FavoritePresetStore::getInstance().isFavorite("User", "A"));
    EXPECT_TRUE(FavoritePresetStore::getInstance().isFavorite("Live", "L1"));
    EXPECT_EQ(log.count(PraxelPresetManager::bankRemovedMessage), 1);

    // The only bank left.
    EXPECT_FALSE(manager->removeBankUnchecked(0));
    // removeBankUnchecked asks no question first, but still refuses the last bank and reports it
    // in a dialog.
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text,
              "You're attempting to delete the only Bank available.\n\nThis operation cannot be completed.");
    dialogs->answer(0);
    EXPECT_TRUE(dialogs->isEmpty()); // no retry
    EXPECT_EQ(bankNames(), std::vector<std::string>{"Live"});
}

TEST_F(BankOperationsTest, AReadOnlyBankIsNotOfferedAndAMissingFileCountsAsDeleted)
{
    // Factory is read-only: the request ends without a dialog.
    manager->removeBank(0);
    EXPECT_TRUE(dialogs->isEmpty());

    addBank("Live", {"L1"}, false); // never stored
    manager->removeBank(2);
    // Live is not the current bank, so the warning about discarded settings is left out.
    EXPECT_EQ(dialogs->front().text, "Are you sure to delete 'Live'?");
    // Live has no file to delete; its absence must not turn into an error that keeps the bank.
    dialogs->answer(1);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
    EXPECT_EQ(banks.getCurrentBankIndex(), 1);
}

TEST_F(BankOperationsTest, RenamesThatGiveNoNewNameDoNothing)
{
    // The name is trimmed and compared without case, so 'USER' and 'user ' count as User and cause
    // neither a message nor a change. A rename that only changes case is thus a no-op too.
    for (const char* same : {"User", "USER", "user ", " User"})
    {
        SCOPED_TRACE(same);
        log.types.clear();
        renameThroughTheDialog(1, same);
        EXPECT_TRUE(dialogs->isEmpty());
        EXPECT_TRUE(log.types.empty());
        EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
    }
}

TEST_F(BankOperationsTest, RefusedNewNamesReopenTheDialog)
{
    struct Case
    {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"My Favorites", "'My Favorites' is a reserved name, please choose another one."},
        {"  ", "Bank name cannot be empty."},
        {"factory", "A Bank named 'factory' already exists, please delete it and try again or choose another name."},
        {"..", "Bank name contains characters that cannot be used in a file name."},
        {"a\\b", "Bank name contains characters that cannot be used in a file name."},
    };
    const FileSnapshot before(bankFile("User"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renameThroughTheDialog(1, c.name);
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().text, c.error);
        dialogs->answer(0);
        ASSERT_EQ(dialogs->size(), 1u);
        // The form opens with the bank's present name, so a refused one is not carried over.
        EXPECT_EQ(dialogs->front().field("Bank name")->getText(), "User");
        dialogs->answer(0);
        EXPECT_TRUE(FileSnapshot(bankFile("User")) == before);
        EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
    }
}

TEST_F(BankOperationsTest, ARenameMovesTheFileKeepsTheCurrentPresetAndItsChangesAndMovesFavourites)
{
    // Preset B is selected and changed without saving; both facts have to survive the rename.
    select(1, 1);
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
    FavoritePresetStore::getInstance().addFavorite("User", "B");
    // Another instance stored a preset in the file meanwhile.
    {
        // The rename must build on the file as it is now: writing the bank from memory alone would
        // lose 'Theirs', and reloading it alone would lose the unsaved 0.66.
        Corvane::ProgramBank onDisk = readBankFile("User");
        onDisk.addProgram(makePreset("Theirs", 0.9f), false);
        ASSERT_TRUE(app.getProgramBankPersistenceManager()->save(bankFile("User"), onDisk).ok);
    }

    renameThroughTheDialog(1, " Rock ");
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "Rock"}));
    EXPECT_FALSE(bankFile("User").exists());
    EXPECT_EQ(presetNames(readBankFile("Rock")), (std::vector<std::string>{"A", "B", "C", "Theirs"}));
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"A", "B", "C", "Theirs"}));
    EXPECT_EQ(toJuce(banks.getCurrentBank().getCurrentProgram().getName()), "B");
    EXPECT_FLOAT_EQ(banks.getCurrentBank().getCurrentProgram().getParameterValue(probe), 0.66f);
    EXPECT_TRUE(banks.getCurrentBank().getCurrentProgram().isModified());
    // The preset carries its bank's name, which has to change along, as do the favourites keyed by
    // it.
    EXPECT_EQ(toJuce(banks.getCurrentBank().getCurrentProgram().getBank()), "Rock");
    EXPECT_TRUE(FavoritePresetStore::getInstance().isFavorite("Rock", "B"));
    EXPECT_FALSE(FavoritePresetStore::getInstance().isFavorite("User", "B"));
    EXPECT_EQ(log.count(PraxelPresetManager::bankRenamedMessage), 1);
}

TEST_F(BankOperationsTest, ARenameOfABankWithoutFileLeavesExactlyTheNewFile)
{
    // With no file to move, the new one has to be written from the presets in memory.
    std::filesystem::remove(bankFile("User").getFullPathName().toUTF8());
    renameThroughTheDialog(1, "Rock");
    EXPECT_FALSE(bankFile("User").exists());
    EXPECT_EQ(presetNames(readBankFile("Rock")), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(BankOperationsTest, AFailedRenameLeavesTheBankItsFileAndItsChanges)
{
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
    const FileSnapshot before(bankFile("User"));
    {
        // The new file cannot be completed within 16 bytes; a partial Rock left behind would fail
        // the exists check below.
        const Corvane::test::ScopedFileSizeLimit limit(16);
        renameThroughTheDialog(1, "Rock");
    }
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text.toStdString(),
              "Error saving the Bank.\nThe disk is full. Please free some space on the disk of the Bank path:\n\n"
                  + folderPath());
    dialogs->answer(0);
    ASSERT_EQ(dialogs->size(), 1u); // the retry
    dialogs->answer(0);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
    EXPECT_FALSE(bankFile("Rock").exists());
    EXPECT_TRUE(FileSnapshot(bankFile("User")) == before);
    // Both the program's value and the host parameter keep the unsaved 0.66, so the failure did
    // not reload the bank.
    EXPECT_FLOAT_EQ(banks.getCurrentBank().getCurrentProgram().getParameterValue(probe), 0.66f);
    EXPECT_FLOAT_EQ(hostValue(), 0.66f);

    // A file that no longer reads back is not renamed either.
    writeBytes(bankFile("User"), "{ \"Name\": ");
    // The text is cut-off JSON that cannot be parsed. Renaming would mean replacing it with the
    // copy in memory, so the file is left byte for byte as it is.
    const FileSnapshot broken(bankFile("User"));
    renameThroughTheDialog(1, "Rock");
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Error");
    dialogs->dismissAll();
    EXPECT_TRUE(FileSnapshot(bankFile("User")) == broken);
    EXPECT_FALSE(bankFile("Rock").exists());
}

TEST_F(BankOperationsTest, AnAnswerAfterTheEditorWentChangesNothing)
{
    manager->removeBank(1);
    // The question outlives the editor that opened it; its answer then must not act, even though
    // Delete is pressed.
    editor.reset();
    dialogs->answer(1);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
    EXPECT_TRUE(bankFile("User").existsAsFile());

    editor.reset(openStandInEditor(app));
    manager->addBank();
    dialogs->front().field("Bank name")->setText("Live");
    editor.reset();
    dialogs->answer(1);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "User"}));
}
} // namespace
