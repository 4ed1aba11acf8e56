/*
 * Runs PraxelPresetManager on the banks of a real application object and checks menu state,
 * reverting, tag editing, the clipboard, the bank choice menu and the messages to listeners. A
 * test picks the current preset with select(), calls the manager, then compares the bank in memory
 * with the host parameter, the message log or the bank file. Bank 0 is the read-only "Factory";
 * bank 1 is the writable "User" with A, B and C, whose probe values are saved as 0.1, 0.2 and 0.3.
 * The favourites store and the clipboard are shared state that outlives a single manager.
 */
#include "PresetsFixture.h"

#include "app/presets/FavoritePresetStore.h"
#include "app/presets/PraxelPresetManager.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankPersistenceManager.h"

#include <set>

using namespace AppTest;
using namespace PresetsTest;
using Corvane::juce_ext::toJuce;

namespace
{
class PresetManagerTest : public PresetBanksTest
{
};

TEST_F(PresetManagerTest, MenuEntriesFollowTheStateOfTheCurrentPreset)
{
    // A row describes one kind of current preset, from bank to modified, and then the answers the
    // manager must give for it.
    struct Case
    {
        const char* state;
        int bank;
        bool temporary, presetReadOnly, modified;
        // Expected: Save/Rename/Delete, Edit Tags, Revert, favourites entry, both read-only queries.
        bool modify, tags, revert, favorite, bankReadOnly, readOnly;
    };
    // Compare rows to see what a state changes. "modified" differs from "stored" in Revert alone,
    // after the probe went from 0.1 to 0.77. The read-only preset in a user bank differs from the
    // factory one just in the bank query.
    const Case cases[] = {
        {"stored", 1, false, false, false, true, true, false, true, false, false},
        {"modified", 1, false, false, true, true, true, true, true, false, false},
        {"temporary", 1, true, false, false, false, false, false, false, false, false},
        {"factory bank", 0, false, false, false, false, false, false, true, true, true},
        {"read-only preset in a user bank", 1, false, true, false, false, false, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // gtest has already run SetUp before this body and runs TearDown after it, so the fixture
        // must stand a second SetUp without a TearDown between, and a TearDown after the last one
        // below.
        SetUp();
        select(c.bank, 0);
        Corvane::Program& current = banks.getCurrentBank().getCurrentProgram();
        current.setTemporary(c.temporary);
        // The flag is set but not cleared here, so the other rows rely on SetUp for a writable
        // preset in the user bank.
        if (c.presetReadOnly)
            current.setReadOnly(true);
        // A value that differs from the saved one is what makes the preset modified; the other
        // rows go back to the saved values so that no earlier change counts.
        if (c.modified)
            current.setParameterValue(probe, 0.77f);
        else
            current.revertToSaved(false);

        EXPECT_EQ(manager->canModifyCurrentPreset(), c.modify);
        EXPECT_EQ(manager->canEditCurrentPresetTags(), c.tags);
        EXPECT_EQ(manager->canRevertCurrentPreset(), c.revert);
        // Being modified and being revertible are expected to agree in each row, hence the same
        // column for both.
        EXPECT_EQ(manager->isCurrentPresetModified(), c.revert);
        EXPECT_EQ(manager->canFavoriteCurrentPreset(), c.favorite);
        EXPECT_EQ(manager->isCurrentBankReadOnly(), c.bankReadOnly);
        EXPECT_EQ(manager->isCurrentPresetReadOnly(), c.readOnly);
        EXPECT_EQ(manager->isCurrentPresetTemporary(), c.temporary);
        // Copying has no column because it is allowed in all five states, temporary and read-only
        // included.
        EXPECT_TRUE(manager->canCopyCurrentPreset());
        EXPECT_EQ(manager->getCurrentBankName(), c.bank == 0 ? "Factory" : "User");
        EXPECT_EQ(manager->getCurrentPresetName(), c.bank == 0 ? "Balanced Start" : "A");
        TearDown();
    }
}

TEST_F(PresetManagerTest, ConstructionReservesTheFavouritesBankNameAndLeavesTheTagsCallbackEmpty)
{
    // The reserved name is held in lower case, so code that compares bank names with it has to
    // ignore or fold case.
    EXPECT_EQ(manager->reservedBankNames, juce::StringArray("my favorites"));
    EXPECT_FALSE(manager->onEditPresetTags);
    EXPECT_FALSE(manager->warnOnUnsavedChanges);
    EXPECT_EQ(manager->persistenceManager, app.getProgramBankPersistenceManager());
    EXPECT_EQ(manager->compatibilityHandler, app.getBackwardCompatibilityHandler());
}

TEST_F(PresetManagerTest, TheFavouriteLabelFollowsTheStore)
{
    FavoritePresetStore& store = FavoritePresetStore::getInstance();
    // The store is one instance for the whole process, so an entry left by another test is removed
    // before the first expectation.
    store.removeFavorite("User", "A");
    EXPECT_FALSE(manager->isCurrentPresetFavorite());
    ASSERT_TRUE(store.addFavorite("User", "A").ok);
    EXPECT_TRUE(manager->isCurrentPresetFavorite());
    select(1, 1);
    EXPECT_FALSE(manager->isCurrentPresetFavorite());
    store.removeFavorite("User", "A");
}

TEST_F(PresetManagerTest, RevertReloadsTheSavedValuesAndClearsTheModifiedFlag)
{
    // The change enters through the host parameter, as automation would, and must reach the
    // current preset: 0.9 there and the modified flag set.
    hostParameter(app, probe).setValueNotifyingHost(0.9f);
    ASSERT_TRUE(preset(1, 0).isModified());
    ASSERT_FLOAT_EQ(preset(1, 0).getParameterValue(probe), 0.9f);

    manager->revertCurrentPreset();
    EXPECT_FALSE(preset(1, 0).isModified());
    EXPECT_FALSE(manager->canRevertCurrentPreset());
    EXPECT_FLOAT_EQ(preset(1, 0).getParameterValue(probe), 0.1f);
    EXPECT_FLOAT_EQ(hostValue(), 0.1f); // reloaded into the host parameters
    EXPECT_EQ(log.types, std::vector<int>({PraxelPresetManager::presetRevertedMessage}));

    // Another preset than the current one goes back without a reload.
    preset(1, 2).setParameterValue(probe, 0.66f);
    // C drops from 0.66 to its saved 0.3 while the host stays at 0.1, the value of the current
    // preset A. The message is sent all the same, which makes two.
    manager->revertPreset(1, 2);
    EXPECT_FLOAT_EQ(preset(1, 2).getParameterValue(probe), 0.3f);
    EXPECT_FLOAT_EQ(hostValue(), 0.1f);
    EXPECT_EQ(log.count(PraxelPresetManager::presetRevertedMessage), 2);
}

TEST_F(PresetManagerTest, TagEditingCallsTheEditorsCallbackOnlyWhenSet)
{
    // With no callback set, the call must end before the message too, so listeners are not told of
    // a tags editor that did not open.
    manager->editCurrentPresetTags();
    EXPECT_TRUE(log.types.empty());

    std::vector<std::pair<int, int>> calls;
    // The callback keeps a reference to the local vector, so tags must not be edited through this
    // manager once the body has returned.
    manager->onEditPresetTags = [&calls](int bank, int preset) { calls.emplace_back(bank, preset); };
    select(1, 2);
    manager->editCurrentPresetTags();
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(log.types, std::vector<int>({PraxelPresetManager::tagsEditorOpenedMessage}));
}

TEST_F(PresetManagerTest, ClipboardKeepsTheFirstNameAndTakesLaterValues)
{
    // The clipboard is static, so this expectation holds only if the tests before it left nothing
    // in it.
    EXPECT_FALSE(PraxelPresetManager::hasClipboardPreset());
    manager->pasteClipboardIntoCurrentPreset(false); // empty: nothing
    EXPECT_FALSE(preset(1, 0).isModified());

    manager->copyPresetToClipboard(1, 0);
    // The second copy replaces the values but not the name: after A and then B the clipboard is
    // called "A" and holds B's 0.2.
    manager->copyPresetToClipboard(1, 1);
    ASSERT_TRUE(PraxelPresetManager::hasClipboardPreset());
    EXPECT_EQ(toJuce(PraxelPresetManager::getClipboardPreset()->getName()), "A");
    EXPECT_FLOAT_EQ(PraxelPresetManager::getClipboardPreset()->getParameterValue(probe), 0.2f);

    // Into the current preset C, unsaved: reloaded, modified, its bank file untouched.
    const Corvane::Result stored = app.getProgramBankPersistenceManager()->save(
        PluginProperties::getPresetsFolder().getChildFile("User.bank"), banks.getBank(1));
    ASSERT_TRUE(stored.ok) << stored.message.toUTF8();
    // The bank was stored just above so that there is a file to compare; a paste without saving
    // must leave it identical.
    const FileSnapshot before(PluginProperties::getPresetsFolder().getChildFile("User.bank"));
    select(1, 2);
    manager->pasteClipboardIntoCurrentPreset(false);
    EXPECT_EQ(toJuce(preset(1, 2).getName()), "C");
    EXPECT_FLOAT_EQ(preset(1, 2).getParameterValue(probe), 0.2f);
    EXPECT_FLOAT_EQ(hostValue(), 0.2f);
    EXPECT_TRUE(preset(1, 2).isModified());
    EXPECT_TRUE(FileSnapshot(PluginProperties::getPresetsFolder().getChildFile("User.bank")) == before);

    // Equal values leave the flag as it was.
    select(1, 1);
    ASSERT_FALSE(preset(1, 1).isModified());
    // B is copied onto itself, 0.2 over 0.2. A paste that set the flag without comparing values
    // would offer Revert for an unchanged preset.
    manager->copyCurrentPresetToClipboard();
    manager->pasteClipboardIntoCurrentPreset(false);
    EXPECT_FALSE(preset(1, 1).isModified());

    // A factory preset takes the values in memory; it still cannot be saved in place.
    select(0, 0);
    manager->pasteClipboardIntoCurrentPreset(false);
    EXPECT_FLOAT_EQ(hostValue(), 0.2f);
    EXPECT_FALSE(manager->canModifyCurrentPreset());
}

TEST_F(PresetManagerTest, ClipboardOutlivesItsPresetManager)
{
    manager->copyPresetToClipboard(1, 1);
    manager->removeListener(&log);
    // The manager pointer is null from here to the end of the test, so the fixture's TearDown has
    // to cope with that.
    manager.reset();

    PraxelPresetManager second(app, app.getProgramBankPersistenceManager(), app.getBackwardCompatibilityHandler());
    ASSERT_TRUE(second.hasClipboardPreset());
    second.pastePresetFromClipboard(1, 2, false);
    EXPECT_FLOAT_EQ(preset(1, 2).getParameterValue(probe), 0.2f);
}

TEST_F(PresetManagerTest, PasteWithSaveStoresThePresetInItsBankFile)
{
    manager->copyPresetToClipboard(1, 1);
    manager->pastePresetFromClipboard(1, 2, true);
    EXPECT_FALSE(preset(1, 2).isModified());
    // Reading the file into a fresh bank shows what was written, not what is in memory. C keeps
    // its name and its place at index 2 and takes B's 0.2.
    Corvane::ProgramBank reread("User", *prototype, banks.getApplicationDescriptor());
    ASSERT_TRUE(app.getProgramBankPersistenceManager()
                    ->load(PluginProperties::getPresetsFolder().getChildFile("User.bank"), reread, nullptr)
                    .ok);
    ASSERT_EQ(reread.indexOfProgram("C"), 2);
    EXPECT_FLOAT_EQ(reread.getProgram(2).getParameterValue(probe), 0.2f);
    EXPECT_EQ(log.count(PraxelPresetManager::presetSavedMessage), 1);
}

// Flattens a menu into pairs of ID and text for comparison, with -1 standing for a separator. It
// also expects the entries to be enabled and unticked, so its callers need not check that.
std::vector<std::pair<int, std::string>> menuItems(const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, std::string>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        items.emplace_back(item.isSeparator ? -1 : item.itemID, item.text.toStdString());
        if (! item.isSeparator)
        {
            EXPECT_TRUE(item.isEnabled) << item.text;
            EXPECT_FALSE(item.isTicked) << item.text;
        }
    }
    return items;
}

TEST_F(PresetManagerTest, BankChoiceMenuOffersTheWritableBanksByAggregatorIndex)
{
    addBank("Live", {"L"}, false);
    addBank("Locked", {"K"}, true);
    juce::PopupMenu menu;
    manager->buildBankChoiceMenu(menu);
    // An entry's ID is 1000000 plus the bank's index in the aggregator: User at 1 gives 1000001,
    // Live at 2 gives 1000002. Factory at 0 and Locked at 3 are read-only and left out.
    EXPECT_EQ(menuItems(menu), (std::vector<std::pair<int, std::string>>{
                                   {2000000, "Create new Bank..."}, {-1, ""}, {1000001, "User"}, {1000002, "Live"}}));

    // The higher index goes first, because removing bank 1 would move Live down to 1 and Locked to
    // 2. Factory and Locked remain, neither of them writable.
    banks.removeBank(2);
    banks.removeBank(1);
    juce::PopupMenu factoryOnly;
    manager->buildBankChoiceMenu(factoryOnly);
    EXPECT_EQ(menuItems(factoryOnly),
              (std::vector<std::pair<int, std::string>>{{2000000, "Create new Bank..."}, {-1, ""}}));
}

TEST_F(PresetManagerTest, DestructionIsAnnouncedWhileTheManagerIsWhole)
{
    juce::String bankSeen;
    int reservedSeen = 0;
    // A plain pointer is needed because unique_ptr::reset() gives up its pointer before it deletes
    // the object, so manager.get() would be null inside the callback.
    PraxelPresetManager* going = manager.get();
    log.onDestroying = [going, &bankSeen, &reservedSeen] {
        bankSeen = going->getCurrentBankName();
        reservedSeen = going->reservedBankNames.size();
    };
    manager->removeListener(&log);
    app.controller.setPresetManager(manager.get());
    manager->addListener(&log); // after the controller, which forgets the manager on the message
    manager.reset();
    EXPECT_EQ(log.types, std::vector<int>({PraxelPresetManager::destroyingMessage}));
    EXPECT_EQ(bankSeen, "User");
    EXPECT_EQ(reservedSeen, 1);
    EXPECT_EQ(app.controller.getPresetManager(), nullptr);
}

TEST_F(PresetManagerTest, MessagesBeforeStoringMakeTheControllerWriteItsSlots)
{
    app.controller.setPresetManager(manager.get());
    app.setProgramMetadata("Stompbox 1", Corvane::Variant());
    manager->savePreset(1, 0);
    // Slot 0 may be filled or empty after setup. The metadata was cleared above, so it must be an
    // object again exactly when the controller has an instance in that slot.
    EXPECT_TRUE(app.getProgramMetadata("Stompbox 1").isObject() == (app.controller.getSlotInstance(0) != nullptr));
    app.controller.setPresetManager(nullptr);
}
} // namespace
