/*
 * Drives saving, "save as", renaming and deleting of presets through the manager's dialogs, and
 * checks that memory, bank file, selection and favourites agree afterwards. A test opens a dialog
 * with a manager call, fills in its fields and answers it by button number; the manager then reads
 * the bank file, merges its change and writes it back. FlakyPersistence sits between manager and
 * files to make one read or write fail, and elsewhere() edits a file behind the manager's back, as
 * a second instance would. The last test does this with two real application objects.
 */
#include "PresetsFixture.h"

#include "../../support/FileSizeLimit.h"
#include "app/presets/FavoritePresetStore.h"
#include "framework/juce_ext/JuceConversions.h"

using namespace AppTest;
using namespace PresetsTest;
using Corvane::juce_ext::toJuce;

namespace
{
// The folder is asked for at each call, so the text follows the folder the product uses while the
// test runs.
std::string withFolder(const char* text)
{
    return std::string(text) + PluginProperties::getPresetsFolder().getFullPathName().toStdString();
}

// Both permission texts end in a blank line because withFolder() appends the folder path directly.
// They are expected when writing fails, while a file that cannot be read gives one of the reasons
// below.
const char* const savingFailed = "Error saving the Preset.\nPlease check your user permissions for the Bank path:\n\n";
const char* const removingFailed =
    "Error removing the Preset.\nPlease check your user permissions for the Bank path:\n\n";
// The reasons a failure gives after its first line, before the folder.
const char* const damagedFile = "The Bank file is damaged; it stays as it is. Bank path:\n\n";
const char* const laterFile =
    "The Bank file was written by a later release, whose presets this one could lose; it stays as it is. Bank path:\n\n";
// Builds the text for a bank file that was refused on reading: the headline, a line break, the
// reason and then the folder path, which the reason's closing blank line sets apart.
std::string failure(const char* headline, const char* reason)
{
    return std::string(headline) + "\n" + reason + PluginProperties::getPresetsFolder().getFullPathName().toStdString();
}

/** The application's bank files, with one failing save or load on request. */
class FlakyPersistence : public Corvane::ProgramBankPersistenceManager
{
public:
    // Keeps a reference and does not own the wrapped manager, which must outlive this object.
    explicit FlakyPersistence(Corvane::ProgramBankPersistenceManager& real) : real(real) {}
    Corvane::Result load(const Corvane::File& file, Corvane::ProgramBank& bank,
                         Corvane::ProgramBackwardCompatibilityHandler* handler) override
    {
        // With failLoads at 1 this call fails and leaves 0; the next one stops at the first test
        // and goes through. The double check keeps the counter from sinking below zero on ordinary
        // calls.
        if (failLoads > 0 && failLoads-- > 0)
            return Corvane::Result(false, "Error reading file");
        return real.load(file, bank, handler);
    }
    Corvane::Result save(const Corvane::File& file, const Corvane::ProgramBank& bank) override
    {
        // Counted before the failure check, so a failed attempt counts as well. A test that finds
        // the number unchanged knows that no write was even tried.
        ++saves;
        if (failSaves > 0 && failSaves-- > 0)
            return Corvane::Result(false, "Error writing file");
        return real.save(file, bank);
    }

    Corvane::ProgramBankPersistenceManager& real;
    int failLoads = 0;
    int failSaves = 0;
    int saves = 0;
};

// Adds to the preset banks a writable bank "Live" at index 2, bank files on disk for both writable
// banks, a failing persistence layer and an open editor.
class PresetOperationsTest : public PresetBanksTest
{
protected:
    void SetUp() override
    {
        PresetBanksTest::SetUp();
        flaky = std::make_unique<FlakyPersistence>(*app.getProgramBankPersistenceManager());
        // The manager is made again on the flaky layer, so its reads and writes can be counted and
        // made to fail. The application itself keeps its own persistence manager.
        makeManager(flaky.get());
        addBank("Live", {"L1"}, false);
        // Both writable banks are put on disk, because the tests compare files, or change them
        // from elsewhere, before the manager has written any.
        storeBank(1);
        storeBank(2);
        editor.reset(openStandInEditor(app));
        // The store is shared by the whole process, so it is loaded again for each test.
        FavoritePresetStore::getInstance().load();
    }
    void TearDown() override
    {
        // Open dialogs go first, while the editor and the manager they were opened for still
        // exist. The flaky layer is a member of this class and is destroyed before the base
        // class's members, so the manager must not read or write after this.
        dialogs->dismissAll();
        editor.reset();
        PresetBanksTest::TearDown();
    }

    // What another instance of the product does to a bank's file.
    void elsewhere(const char* bank, const std::function<void(Corvane::ProgramBank&)>& change)
    {
        Corvane::ProgramBank onDisk = readBankFile(bank);
        change(onDisk);
        // An ASSERT in a helper ends just the helper, so the calling test goes on after a failure
        // here.
        ASSERT_TRUE(app.getProgramBankPersistenceManager()->save(bankFile(bank), onDisk).ok);
    }
    // Takes the number from the JSON text itself, so the check does not depend on how a loaded
    // bank presents it. The file must contain the member, since the pointer is used unchecked;
    // gtest allows no ASSERT in a function that returns a value, hence the EXPECT.
    int defaultProgramOf(const char* bank)
    {
        Corvane::Variant json;
        EXPECT_TRUE(Corvane::JSON::parse(Corvane::String(readBytes(bankFile(bank))), json).ok);
        return Corvane::getMember(json.getObjectMembers(), "Default Program")->getInt();
    }
    std::string current() { return toJuce(banks.getCurrentBank().getCurrentProgram().getName()).toStdString(); }

    // "Save Preset": choose a bank in the box (-1: leave it), type the names, press Save.
    void saveAs(int boxIndex, const char* bankName, const char* presetName)
    {
        manager->addPresetIntoBank("", false);
        ASSERT_FALSE(dialogs->isEmpty());
        ScriptedDialogs::Dialog& form = dialogs->front();
        ASSERT_EQ(form.title, "Save Preset");
        // The notification is synchronous, so the box has already put its own text into the bank
        // field when the name is typed below; a later one would overwrite it.
        if (boxIndex >= 0)
            form.box("Bank")->setSelectedItemIndex(boxIndex, juce::sendNotificationSync);
        if (bankName != nullptr)
            form.field("Bank name")->setText(bankName);
        form.field("Preset name")->setText(presetName);
        dialogs->answer(1);
    }

    std::unique_ptr<FlakyPersistence> flaky;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F(PresetOperationsTest, TheSaveDialogPreselectsTheFirstWritableBankOrANewOne)
{
    manager->addPresetIntoBank("", true);
    ScriptedDialogs::Dialog& form = dialogs->front();
    EXPECT_EQ(log.types, std::vector<int>({PraxelPresetManager::addingPresetMessage}));
    EXPECT_EQ(form.text, "This is a factory Preset, if you want to save it, select an existing Bank or create a new one");
    EXPECT_EQ(form.captions(), juce::StringArray("Preset name", "Bank", "Bank name"));
    juce::ComboBox& box = *form.box("Bank");
    juce::TextEditor& bankField = *form.field("Bank name");
    EXPECT_EQ(box.getNumItems(), 3);
    EXPECT_EQ(box.getItemText(0), "Create new Bank...");
    // Entry 1 is "User", the first writable bank. Its name is already in the bank field, but the
    // field and its label are transparent and the field is disabled, as there is nothing to type
    // for an existing bank.
    EXPECT_EQ(box.getSelectedItemIndex(), 1);
    EXPECT_EQ(box.getText(), "User");
    EXPECT_EQ(bankField.getText(), "User");
    EXPECT_FALSE(bankField.isEnabled());
    EXPECT_EQ(bankField.getAlpha(), 0.0f);
    EXPECT_EQ(form.fields->getLabelForComponent(&bankField)->getAlpha(), 0.0f);

    // Back to "Create new Bank...": "My Bank", shown and enabled.
    box.setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(bankField.getText(), "My Bank");
    EXPECT_TRUE(bankField.isEnabled());
    EXPECT_EQ(bankField.getAlpha(), 1.0f);
    EXPECT_EQ(form.fields->getLabelForComponent(&bankField)->getAlpha(), 1.0f);
    // The answer closes the form, so the references to its box and field are not used after this.
    dialogs->answer(0);

    // A given name, letter case included.
    manager->addPresetIntoBank("Live", false);
    EXPECT_EQ(dialogs->front().box("Bank")->getText(), "Live");
    EXPECT_EQ(dialogs->front().text, "");
    dialogs->answer(0);
    // The given name is matched with its case: "live" does not find "Live", and the choice falls
    // back to "User".
    manager->addPresetIntoBank("live", false);
    EXPECT_EQ(dialogs->front().box("Bank")->getText(), "User");
    dialogs->answer(0);

    // No writable bank: "Create new Bank..." with "My Bank".
    banks.removeBank(2);
    banks.removeBank(1);
    select(0, 0);
    manager->addPresetIntoBank("", false);
    EXPECT_EQ(dialogs->front().box("Bank")->getSelectedItemIndex(), 0);
    EXPECT_EQ(dialogs->front().field("Bank name")->getText(), "My Bank");
}

TEST_F(PresetOperationsTest, SaveAsNewPresetMovesTheChangesIntoTheNewPreset)
{
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f); // 'A' modified
    // The name is trimmed to "A 2", and box entry 2 is "Live".
    saveAs(2, nullptr, " A 2 ");
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_EQ(banks.getCurrentBankIndex(), 2);
    EXPECT_EQ(current(), "A 2");
    // What plays does not jump: the new preset takes over the edited 0.66, while A falls back to
    // its saved 0.1.
    EXPECT_FLOAT_EQ(hostValue(), 0.66f);
    EXPECT_FALSE(banks.getCurrentBank().getCurrentProgram().isModified());
    EXPECT_FLOAT_EQ(preset(1, 0).getParameterValue(probe), 0.1f);
    EXPECT_FALSE(preset(1, 0).isModified());
    EXPECT_EQ(presetNames(readBankFile("Live")), (std::vector<std::string>{"L1", "A 2"}));
    // The new preset is at index 1 and is the current one, yet the file still names index 0 as its
    // default.
    EXPECT_EQ(defaultProgramOf("Live"), 0);
    EXPECT_EQ(log.count(PraxelPresetManager::presetAddedMessage), 1);
}

// Either road of "Save as new Preset" leaves the preset it came from as it
// was saved, in memory and in its file: the unsaved changes go with the new
// preset only, and a later Save of the original stores its saved values.
TEST_F(PresetOperationsTest, SaveAsLeavesTheOriginalAsSavedOnBothRoads)
{
    struct Case
    {
        const char* what;
        int boxIndex;         // 2: the bank "Live"; 0: "Create new Bank..."
        const char* newBank;  // typed when a new bank is made
        bool edited;          // the original's probe moved to 0.66 first, unsaved
    };
    const Case cases[] = {
        {"into an existing bank, original saved", 2, nullptr, false},
        {"into an existing bank, original edited", 2, nullptr, true},
        {"into a new bank, original saved", 0, "New saved", false},
        {"into a new bank, original edited", 0, "New edited", true},
    };
    // Numbers the copies. Two cases save into "Live", and a repeated name would bring up the
    // overwrite question.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::String copyName = "Copy " + juce::String(++n);
        // The case before left its copy as the current preset, so A has to be selected again.
        select(1, 0);
        if (c.edited)
            AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
        ASSERT_EQ(preset(1, 0).isModified(), c.edited);
        // Taken after the edit and before the save, so that any write to the original's file shows
        // up as a difference.
        const FileSnapshot before(bankFile("User"));

        saveAs(c.boxIndex, c.newBank, copyName.toRawUTF8());
        EXPECT_TRUE(dialogs->isEmpty());
        EXPECT_EQ(dialogs->errors, juce::StringArray());
        EXPECT_EQ(current(), copyName.toStdString());
        // The new preset holds what was playing: 0.66 if A was edited, otherwise A's saved 0.1.
        const float expected = c.edited ? 0.66f : 0.1f;
        EXPECT_FLOAT_EQ(hostValue(), expected);
        EXPECT_FLOAT_EQ(banks.getCurrentBank().getCurrentProgram().getParameterValue(probe), expected);

        // The original, in memory and on disk.
        EXPECT_FALSE(preset(1, 0).isModified());
        EXPECT_FLOAT_EQ(preset(1, 0).getParameterValue(probe), 0.1f);
        EXPECT_TRUE(FileSnapshot(bankFile("User")) == before) << "User.bank was rewritten";

        // Loaded again it plays its saved values; Save stores nothing else.
        manager->changeCurrentPreset(1, 0);
        EXPECT_EQ(current(), "A");
        EXPECT_FLOAT_EQ(hostValue(), 0.1f);
        // Saving rewrites the file, so this has to come after the snapshot comparison. Had the
        // edit stayed behind in memory, 0.66 would be stored here in place of 0.1.
        manager->saveCurrentPreset();
        EXPECT_EQ(dialogs->errors, juce::StringArray());
        const Corvane::ProgramBank stored = readBankFile("User");
        EXPECT_FLOAT_EQ(stored.getProgram(stored.indexOfProgram("A")).getParameterValue(probe), 0.1f);
    }
}

TEST_F(PresetOperationsTest, ANameTakenInTheChosenBankIsAskedAboutAndOverwritten)
{
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
    // Both names are matched without regard to case, so "live" finds the bank "Live" and "l1" its
    // preset "L1". The question quotes the preset as typed and the bank as it is stored.
    saveAs(0, "live", "l1"); // an existing bank typed as a new one
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text,
              "A Preset named 'l1' already exists in the selected Bank 'Live'.\n\nDo you want to overwrite it?");
    dialogs->answer(0); // No: the dialog again
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Save Preset");
    dialogs->answer(0);
    EXPECT_EQ(presetNames(readBankFile("Live")), std::vector<std::string>{"L1"});

    // The second time the question is answered with yes: L1 keeps its place as the one preset of
    // the bank and takes the 0.66 that is playing.
    saveAs(2, nullptr, "L1");
    dialogs->answer(1);
    const Corvane::ProgramBank stored = readBankFile("Live");
    EXPECT_EQ(presetNames(stored), std::vector<std::string>{"L1"});
    EXPECT_FLOAT_EQ(stored.getProgram(0).getParameterValue(probe), 0.66f);
    EXPECT_EQ(current(), "L1");
}

TEST_F(PresetOperationsTest, AFactoryBanksNameTypedForANewBankIsRefused)
{
    // SetUp has already stored two banks, so the count is compared with its value at this point
    // and not with zero.
    const int saves = flaky->saves;
    saveAs(0, "factory", "Mine");
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text, "Factory presets cannot be overwritten.");
    EXPECT_EQ(flaky->saves, saves);
    EXPECT_EQ(presetNames(banks.getBank(0)), std::vector<std::string>{"Balanced Start"});
}

TEST_F(PresetOperationsTest, SaveAsFromATemporaryPresetTakesItOutOfItsBank)
{
    preset(1, 0).setTemporary(true);
    saveAs(2, nullptr, "Kept");
    // A was temporary and is gone from its bank once its content is kept under the new name; an
    // ordinary preset would have stayed.
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(current(), "Kept");
}

TEST_F(PresetOperationsTest, APresetAnotherInstanceStoredUnderTheNameIsNotOverwritten)
{
    // The bank in memory still holds just L1, so the clash shows up only when the file is read. As
    // the user has not seen that preset, the name is refused and no overwriting is offered.
    elsewhere("Live", [this](Corvane::ProgramBank& bank) { bank.addProgram(makePreset("Theirs", 0.9f), false); });
    saveAs(2, nullptr, "theirs");
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text,
              "A Preset named 'theirs' has already been stored by another instance, please choose another name.");
    dialogs->answer(0);
    EXPECT_EQ(dialogs->front().title, "Save Preset");
    // Index 1 in the file is still the other instance's preset with its 0.9.
    EXPECT_FLOAT_EQ(readBankFile("Live").getProgram(1).getParameterValue(probe), 0.9f);
}

TEST_F(PresetOperationsTest, SavingKeepsWhatAnotherInstanceStoredAndRestoresAMissingPreset)
{
    // The file now holds A, B and Theirs, while memory holds A, B and C. Writing memory over the
    // file would lose Theirs and bring back C.
    elsewhere("User", [this](Corvane::ProgramBank& bank) {
        bank.addProgram(makePreset("Theirs", 0.9f), true);
        bank.removeProgram(bank.indexOfProgram("C"));
    });
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
    manager->saveCurrentPreset();
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_EQ(log.types, (std::vector<int>{PraxelPresetManager::savingCurrentPresetMessage,
                                           PraxelPresetManager::presetSavedMessage}));
    EXPECT_FALSE(preset(1, 0).isModified());
    Corvane::ProgramBank stored = readBankFile("User");
    // Saving A replaces A and nothing else: Theirs stays, and C is not put back, because C was not
    // what was saved.
    EXPECT_EQ(presetNames(stored), (std::vector<std::string>{"A", "B", "Theirs"}));
    EXPECT_FLOAT_EQ(stored.getProgram(0).getParameterValue(probe), 0.66f);
    EXPECT_EQ(defaultProgramOf("User"), 0);

    // A preset the file no longer has is added at its end, so C is at index 3 in the file and at
    // index 2 in memory. Code must find presets in the file by name and not by position.
    manager->savePreset(1, 2); // 'C', gone from the file
    EXPECT_EQ(presetNames(readBankFile("User")), (std::vector<std::string>{"A", "B", "Theirs", "C"}));
}

TEST_F(PresetOperationsTest, TheSaveQuestionOffersSaveAndSaveAs)
{
    struct Case
    {
        int answer;
        const char* next; // the dialog that follows, or null
    };
    // The answers follow the buttons: 1 is "Save", 2 is "Save as new Preset" and 0 is "Cancel".
    for (const Case& c : {Case {1, nullptr}, Case {2, "Save Preset"}, Case {0, nullptr}})
    {
        SCOPED_TRACE(c.answer);
        log.types.clear();
        manager->saveCurrentPresetWithConfirmDialog(false);
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().title, "Save Preset");
        EXPECT_EQ(dialogs->front().text, "Would you like to replace your currently saved preset?");
        EXPECT_EQ(dialogs->front().buttons, juce::StringArray("Save", "Save as new Preset", "Cancel"));
        dialogs->answer(c.answer);
        EXPECT_EQ(log.count(PraxelPresetManager::presetSavedMessage), c.answer == 1 ? 1 : 0);
        // The question and the form share the title "Save Preset". The question was the one open
        // dialog and has been answered, so a dialog found here is the form that followed.
        if (c.next != nullptr)
            EXPECT_EQ(dialogs->front().title, c.next);
        else
            EXPECT_TRUE(dialogs->isEmpty());
        dialogs->dismissAll();
    }
    // A factory preset goes straight to "Save Preset", told why.
    select(0, 0);
    manager->saveCurrentPresetWithConfirmDialog(true);
    EXPECT_EQ(dialogs->front().text,
              "This is a factory Preset, if you want to save it, select an existing Bank or create a new one");
    dialogs->dismissAll();
    // Asked to save in place, the manager refuses a factory preset outright; the call above led to
    // the form with an explanation.
    manager->savePreset(0, 0);
    EXPECT_EQ(dialogs->front().text, "Factory presets cannot be overwritten.");
}

TEST_F(PresetOperationsTest, RenamingOntoAnExistingNameKeepsTheRenamedValues)
{
    FavoritePresetStore::getInstance().addFavorite("User", "A");
    // C is made current so that neither the renamed preset nor the overwritten one is, which shows
    // that the rename itself moves the selection.
    select(1, 2);
    manager->renamePreset(1, 0);
    ASSERT_EQ(dialogs->front().title, "Rename Preset");
    EXPECT_EQ(dialogs->front().field("Preset name")->getText(), "A");
    dialogs->front().field("Preset name")->setText("B");
    dialogs->answer(1);
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text,
              "A Preset named 'B' already exists in the current Bank 'User'.\n\nDo you want to overwrite it?");
    dialogs->answer(1);
    EXPECT_TRUE(dialogs->isEmpty());

    // The old B is removed and A takes its name, so index 0 is "B" with A's 0.1 and not the old
    // B's 0.2. The favourite on A moves along to the new name.
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"B", "C"}));
    EXPECT_FLOAT_EQ(preset(1, 0).getParameterValue(probe), 0.1f);
    EXPECT_EQ(current(), "B");
    EXPECT_FLOAT_EQ(hostValue(), 0.1f); // what plays is the preset now current
    const Corvane::ProgramBank stored = readBankFile("User");
    EXPECT_EQ(presetNames(stored), (std::vector<std::string>{"B", "C"}));
    EXPECT_FLOAT_EQ(stored.getProgram(0).getParameterValue(probe), 0.1f);
    EXPECT_TRUE(FavoritePresetStore::getInstance().isFavorite("User", "B"));
    EXPECT_EQ(log.count(PraxelPresetManager::presetRenamedMessage), 1);
}

// A rename stores the preset's name, never its unsaved changes: they stay
// in memory, still unsaved, whether or not the file still held the preset.
TEST_F(PresetOperationsTest, RenamingAnEditedPresetStoresOnlyItsName)
{
    for (const bool missingFromFile : {false, true})
    {
        SCOPED_TRACE(missingFromFile ? "another instance removed it from the file" : "in the file");
        // The file is written afresh from memory for each round, so the preset missing from one
        // round's file does not carry over.
        emptyProductFolders();
        storeBank(1);
        if (missingFromFile)
            elsewhere("User", [](Corvane::ProgramBank& bank) { bank.removeProgram(bank.indexOfProgram("B")); });
        select(1, 1);
        // From here B has two values: 0.2 as saved and 0.66 as edited. The file must get the first
        // under the new name, while memory and host keep the second.
        AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
        ASSERT_TRUE(preset(1, 1).isModified());

        manager->renamePreset(1, 1);
        dialogs->front().field("Preset name")->setText("Bee");
        dialogs->answer(1);
        EXPECT_TRUE(dialogs->isEmpty());
        EXPECT_EQ(dialogs->errors, juce::StringArray());

        const Corvane::ProgramBank stored = readBankFile("User");
        ASSERT_GE(stored.indexOfProgram("Bee"), 0);
        EXPECT_FLOAT_EQ(stored.getProgram(stored.indexOfProgram("Bee")).getParameterValue(probe), 0.2f);
        EXPECT_EQ(current(), "Bee");
        EXPECT_TRUE(preset(1, 1).isModified());
        EXPECT_FLOAT_EQ(hostValue(), 0.66f);
        // Back as it was for the next case.
        manager->revertCurrentPreset();
        preset(1, 1).setName("B");
    }
}

TEST_F(PresetOperationsTest, RenamesThatChangeOnlyCaseOrAreEmptyOrFactory)
{
    manager->renamePreset(1, 0);
    // Trimmed, this is "a", which differs from "A" in case alone. It counts as no change, so there
    // is no overwrite question about the preset itself and no message.
    dialogs->front().field("Preset name")->setText(" a ");
    dialogs->answer(1);
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_TRUE(log.types.empty());

    manager->renamePreset(1, 0);
    dialogs->front().field("Preset name")->setText("  ");
    dialogs->answer(1);
    EXPECT_EQ(dialogs->front().text, "Preset name cannot be empty.");
    // Closing the error brings the rename form back, so the user can try again.
    dialogs->answer(0);
    EXPECT_EQ(dialogs->front().title, "Rename Preset");
    dialogs->dismissAll();

    manager->renamePreset(0, 0);
    EXPECT_EQ(dialogs->front().text, "Factory presets cannot be renamed.");
}

TEST_F(PresetOperationsTest, AFailedRenameChangesNothingInMemory)
{
    // The file can be read and the one write after the overwrite question fails. Memory may change
    // only after a successful write; otherwise it would show a rename that the file does not have.
    flaky->failSaves = 1;
    manager->renamePreset(1, 0);
    dialogs->front().field("Preset name")->setText("B");
    dialogs->answer(1);
    dialogs->answer(1); // overwrite: yes
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text.toStdString(), withFolder(savingFailed));
    dialogs->answer(0);
    EXPECT_EQ(dialogs->front().title, "Rename Preset");
    dialogs->dismissAll();
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(presetNames(readBankFile("User")), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(PresetOperationsTest, DeletingTheCurrentFirstPresetSelectsTheNextOneFirst)
{
    // The added preset is in the file but not in memory, so deleting A must take A out of the file
    // without dropping Theirs.
    elsewhere("User", [this](Corvane::ProgramBank& bank) { bank.addProgram(makePreset("Theirs", 0.9f), false); });
    FavoritePresetStore::getInstance().addFavorite("User", "A");
    manager->removePreset(1, 0);
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Delete Preset");
    EXPECT_EQ(dialogs->front().text, "Are you sure to delete 'A' ? ");
    EXPECT_EQ(dialogs->front().buttons, juce::StringArray("Delete", "Cancel"));
    dialogs->answer(1);
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"B", "C"}));
    // A was current and first. B moves up to index 0, becomes the current preset and is loaded
    // into the host with its 0.2.
    EXPECT_EQ(banks.getBank(1).getCurrentProgramIndex(), 0);
    EXPECT_EQ(current(), "B");
    EXPECT_FLOAT_EQ(hostValue(), 0.2f);
    EXPECT_EQ(presetNames(readBankFile("User")), (std::vector<std::string>{"B", "C", "Theirs"}));
    EXPECT_EQ(defaultProgramOf("User"), 0);
    EXPECT_FALSE(FavoritePresetStore::getInstance().isFavorite("User", "A"));
    EXPECT_EQ(log.count(PraxelPresetManager::presetRemovedMessage), 1);

    // Not in the file: gone from memory, and the selector is told.
    elsewhere("User", [](Corvane::ProgramBank& bank) { bank.removeProgram(bank.indexOfProgram("C")); });
    // Index 1 is C now, since A is gone. The file does not have C any more, and that must not
    // count as an error.
    manager->removePreset(1, 1);
    dialogs->answer(1);
    EXPECT_EQ(presetNames(banks.getBank(1)), std::vector<std::string>{"B"});
    EXPECT_EQ(log.count(PraxelPresetManager::presetRemovedMessage), 2);

    manager->removePreset(0, 0);
    EXPECT_EQ(dialogs->front().text, "Factory presets cannot be removed");
}

TEST_F(PresetOperationsTest, TheOnlyPresetTakesItsBankAlongUnlessTheFileHoldsOthers)
{
    // L1 is alone in "Live", in memory and in the file, so the question warns that the bank goes
    // as well.
    manager->removePreset(2, 0);
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(dialogs->front().title, "Warning");
    EXPECT_EQ(dialogs->front().text, "This is the only Preset available in the 'Live' Bank.\nRemoving this Preset will "
                                     "cause the Bank to be removed.\n\nDo you want to continue?");
    dialogs->answer(1);
    EXPECT_EQ(banks.getNumBanks(), 2);
    EXPECT_FALSE(bankFile("Live").exists());
    // The bank is announced before the preset, so a listener that handles the second message finds
    // the bank already gone.
    EXPECT_EQ(log.types, (std::vector<int>{PraxelPresetManager::bankRemovedMessage,
                                           PraxelPresetManager::presetRemovedMessage}));

    // Another instance stored a second preset in that bank meanwhile.
    addBank("Duo", {"D1"}, false);
    storeBank(2);
    elsewhere("Duo", [this](Corvane::ProgramBank& bank) { bank.addProgram(makePreset("Theirs", 0.9f), false); });
    manager->removePreset(2, 0);
    dialogs->answer(1);
    ASSERT_EQ(banks.getNumBanks(), 3);
    // The file still holds a preset after D1 is taken out, so the bank survives and memory takes
    // over what the file has.
    EXPECT_EQ(presetNames(banks.getBank(2)), std::vector<std::string>{"Theirs"});
    EXPECT_EQ(presetNames(readBankFile("Duo")), std::vector<std::string>{"Theirs"});
}

TEST_F(PresetOperationsTest, ADamagedOrNewerBankFileFailsTheOperationAndStaysAsItIs)
{
    // A later release's bank may hold what this one drops on reading it.
    const int later = app.getBackwardCompatibilityHandler()->getLatestVersion() + 1;
    elsewhere("User", [later](Corvane::ProgramBank& bank) { bank.setVersion(later); });
    const std::string newer = readBytes(bankFile("User"));
    // Makes sure that the higher version really got into the file. Had saving replaced it, the
    // third case below would test an ordinary bank.
    ASSERT_NE(newer.find("\"Version\" : " + std::to_string(later) + " }"), std::string::npos);

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    for (const Case& damaged : std::vector<Case>{{"truncated", "{ \"Name\": \"User\", \"Programs\": [", damagedFile},
                                                 {"not JSON", "not json at all", damagedFile},
                                                 {"from a later release", newer, laterFile}})
    {
        SCOPED_TRACE(damaged.what);
        writeBytes(bankFile("User"), damaged.bytes);
        // Each of the three operations below has to leave the file exactly like this, byte for
        // byte unreadable or newer as it is.
        const FileSnapshot before(bankFile("User"));
        AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);

        manager->saveCurrentPreset();
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().text.toStdString(), failure("Error saving the Preset.", damaged.reason));
        dialogs->dismissAll();
        // The edit must stay marked as unsaved, since it was not stored and the user can still
        // lose it.
        EXPECT_TRUE(preset(1, 0).isModified());

        manager->removePreset(1, 1);
        dialogs->answer(1);
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().text.toStdString(), failure("Error removing the Preset.", damaged.reason));
        dialogs->answer(0);
        EXPECT_EQ(dialogs->front().title, "Delete Preset"); // the retry asks again
        dialogs->dismissAll();

        manager->renameBank(1);
        dialogs->front().field("Bank name")->setText("Rock");
        dialogs->answer(1);
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().title, "Error");
        dialogs->dismissAll();
        // The failed bank rename must not leave a file under the new name either.
        EXPECT_FALSE(bankFile("Rock").exists());

        EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_TRUE(FileSnapshot(bankFile("User")) == before);
    }
}

TEST_F(PresetOperationsTest, FailedWritesLeaveMemoryFavouritesAndSelection)
{
    FavoritePresetStore::getInstance().addFavorite("User", "B");
    // Here the file can be read and the write fails, so the text is the one about permissions. B
    // stays a favourite, since the preset was not removed.
    flaky->failSaves = 1;
    manager->removePreset(1, 1);
    dialogs->answer(1);
    EXPECT_EQ(dialogs->front().text.toStdString(), withFolder(removingFailed));
    dialogs->dismissAll();
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(FavoritePresetStore::getInstance().isFavorite("User", "B"));
    EXPECT_EQ(current(), "A");

    // This time the read before the write fails. The manager does not write over a file it could
    // not read and reports it as damaged.
    flaky->failLoads = 1;
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.66f);
    saveAs(2, nullptr, "New");
    EXPECT_EQ(dialogs->front().text.toStdString(), failure("Error saving the Preset.", damagedFile));
    dialogs->answer(0);
    EXPECT_EQ(dialogs->front().title, "Save Preset");
    dialogs->dismissAll();
    // The new preset is neither selected nor left in its bank, and A keeps playing the unsaved
    // 0.66.
    EXPECT_EQ(current(), "A");
    EXPECT_FLOAT_EQ(hostValue(), 0.66f);
    EXPECT_EQ(presetNames(banks.getBank(2)), std::vector<std::string>{"L1"});
}

TEST_F(PresetOperationsTest, AnAnswerAfterTheEditorWentTouchesNothing)
{
    // Four dialogs wait in the order of these calls, and the scripted dialogs are answered from
    // the front.
    manager->saveCurrentPresetWithConfirmDialog(false);
    manager->removePreset(1, 1);
    manager->renamePreset(1, 2);
    manager->addPresetIntoBank("", false);
    editor.reset();
    const int saves = flaky->saves;
    // Answers the save question and the delete question with yes; both would write a file if the
    // editor were still open.
    dialogs->answer(1);
    dialogs->answer(1);
    // The rename form is next. A new, unused name is typed, so that an unchanged name cannot be
    // the reason why nothing happens.
    dialogs->front().field("Preset name")->setText("Z");
    dialogs->answer(1);
    dialogs->answer(1);
    // No error and no further dialog may follow such an answer either.
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_EQ(flaky->saves, saves);
    EXPECT_EQ(presetNames(banks.getBank(1)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(log.count(PraxelPresetManager::presetSavedMessage) == 0);
}

TEST(PresetsSharedFolder, TwoInstancesKeepEachOthersPresets)
{
    // This test has no fixture, so it starts JUCE itself and before the application objects; being
    // declared first, it is also shut down last.
    juce::ScopedJuceInitialiser_GUI gui;
    // Done before an application object exists, so that neither of them can load a bank from an
    // earlier test.
    emptyProductFolders();
    PraxelAudioApplication first;
    Corvane::ProgramBankAggregator& banks = first.getProgramBankAggregator();
    // The first instance stores a user bank, which the second one loads.
    Corvane::ProgramBank user("Shared", banks.getBank(0).getProgram(0), banks.getApplicationDescriptor());
    user.addProgram(Corvane::Program::createCopyNamed("Mine", banks.getBank(0).getProgram(0)), false);
    ASSERT_TRUE(first.getProgramBankPersistenceManager()
                    ->save(PluginProperties::getPresetsFolder().getChildFile("Shared.bank"), user)
                    .ok);
    banks.addBank(user, false);
    // Created after the file was written, because this instance gets the shared bank by loading
    // it. The first one has the bank from addBank().
    PraxelAudioApplication second;
    const int shared = second.getProgramBankAggregator().indexOfBank("Shared");
    ASSERT_GE(shared, 0);

    PraxelPresetManager here(first, first.getProgramBankPersistenceManager(), first.getBackwardCompatibilityHandler());
    PraxelPresetManager there(second, second.getProgramBankPersistenceManager(),
                              second.getBackwardCompatibilityHandler());
    // Scripted dialogs take the place of real windows, which nobody would answer here.
    here.setDialogs(std::make_unique<ScriptedDialogs>());
    there.setDialogs(std::make_unique<ScriptedDialogs>());

    // There: a new preset goes into the file.
    Corvane::ProgramBank& theirs = second.getProgramBankAggregator().getBank(shared);
    // The preset is added to the second instance's memory and then stored. The first instance
    // still knows nothing about it.
    theirs.addProgram(Corvane::Program::createCopyNamed("Theirs", theirs.getProgram(0)), false);
    there.savePreset(shared, theirs.indexOfProgram("Theirs"));

    // Here: saving another preset keeps it.
    const int mine = banks.indexOfBank("Shared");
    here.savePreset(mine, banks.getBank(mine).indexOfProgram("Mine"));
    // A fresh bank filled from the file proves that both presets are on disk, whatever the two
    // instances hold in memory.
    Corvane::ProgramBank onDisk("Shared", banks.getBank(0).getProgram(0), banks.getApplicationDescriptor());
    ASSERT_TRUE(first.getProgramBankPersistenceManager()
                    ->load(PluginProperties::getPresetsFolder().getChildFile("Shared.bank"), onDisk, nullptr)
                    .ok);
    EXPECT_GE(onDisk.indexOfProgram("Theirs"), 0);
    EXPECT_GE(onDisk.indexOfProgram("Mine"), 0);
}
} // namespace
