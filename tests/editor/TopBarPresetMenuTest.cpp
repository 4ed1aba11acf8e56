/*
 * Checks the top bar's preset menu against the banks behind it: what it lists, ticks and enables,
 * and what its entries do. Rows and the preset selector share one id scheme, (bank index + 1) *
 * 1000 + preset index + 1, and many checks turn on that arithmetic. A test lays out banks, opens
 * the editor, and then reads the items of a built menu or picks an id in the selector. A pick is
 * delivered when pending messages are dispatched, so the current bank and preset are read after
 * that. A built menu is a snapshot, so a changed bank or selection needs a new one.
 */
#include "TopBarFixture.h"

#include <set>

using namespace EditorTest;

namespace
{
// Finds a form control by its label's text and returns what it shows. When there is no form, no
// such label or a control of another type, the result is a "<no ...>" text, so the comparison in
// the test fails and says which caption was missing.
juce::String controlText(const ScriptedDialogs::Dialog& dialog, const juce::String& caption)
{
    for (int i = 0; dialog.fields != nullptr && i < dialog.fields->getNumCustomComponents(); ++i)
    {
        juce::Component* control = dialog.fields->getCustomComponent(i);
        juce::Label* label = dialog.fields->getLabelForComponent(control);
        if (label == nullptr || label->getText() != caption)
            continue;
        if (auto* field = dynamic_cast<juce::TextEditor*>(control))
            return field->getText();
        if (auto* box = dynamic_cast<juce::ComboBox*>(control))
            return box->getText();
    }
    return "<no " + caption + ">";
}

// The preset rows of a bank's sub-menu, in order.
std::vector<const juce::PopupMenu::Item*> rowsOf(const juce::PopupMenu& bankMenu)
{
    // Separators and commands such as "Delete Bank" have no row component and are left out, so a
    // position in the result equals the preset's index in its bank.
    std::vector<const juce::PopupMenu::Item*> rows;
    for (const juce::PopupMenu::Item* item : itemsOf(bankMenu))
        if (rowOf(*item) != nullptr)
            rows.push_back(item);
    return rows;
}

const juce::PopupMenu& subMenu(const juce::PopupMenu& menu, const juce::String& text)
{
    // A missing entry gives this empty menu, so nested lookups can be chained without null checks
    // and the later expectations fail instead. It is static because the function returns a
    // reference to it.
    static const juce::PopupMenu none;
    const juce::PopupMenu::Item* item = findItem(menu, text);
    return item != nullptr && item->subMenu != nullptr ? *item->subMenu : none;
}

// The text of every item below the menu, at any depth.
void collectIds(const juce::PopupMenu& menu, std::vector<int>& ids)
{
    // Gathers the ids depth first, an item's own before those of its sub-menu. Items with id 0,
    // such as separators, are skipped, since they would show up as duplicates in the uniqueness
    // checks.
    for (const juce::PopupMenu::Item* item : itemsOf(menu))
    {
        if (item->itemID != 0)
            ids.push_back(item->itemID);
        if (item->subMenu != nullptr)
            collectIds(*item->subMenu, ids);
    }
}

/** A read-only bank "Factory" of 3 presets, writable banks "One", "Twenty"
    and "TwentyOne" of 1, 20 and 21. */
class PresetMenuTest : public TopBarTest
{
protected:
    void SetUp() override
    {
        TopBarTest::SetUp();
        // The order fixes the bank indices the tests use: Factory 0, One 1, Twenty 2, TwentyOne 3.
        // "One 1" is current at the start of each test, so a move to another bank can be seen.
        addBank("Factory", 3, true);
        addBank("One", 1, false);
        addBank("Twenty", 20, false);
        addBank("TwentyOne", 21, false);
        select(1, 0);
    }

    // Each call builds a new menu and returns it by value. Keep it in a local when items or
    // sub-menus are used later, because the helpers return pointers and references into it.
    juce::PopupMenu menu() { return editor->getTopBar().getPresetMenu().build(); }

    // A choice the user makes in the open list: the selector takes the id and
    // tells its listeners later.
    void choose(int id)
    {
        editor->getPresetSelector().setSelectedId(id, juce::sendNotificationAsync);
        dispatchPendingMessages();
    }
};
} // namespace

TEST_F(PresetMenuTest, ListsEveryBankUnderItsKindWithItsEntriesAndColumns)
{
    openTopBar();
    const juce::PopupMenu root = menu();

    std::vector<juce::String> rootTexts;
    for (const juce::PopupMenu::Item* item : itemsOf(root))
        rootTexts.push_back(item->isSeparator ? "-" : item->text);
    EXPECT_EQ(rootTexts, (std::vector<juce::String>{ "Factory Presets", "My Presets", "-", "Open Presets location" }));

    const juce::PopupMenu& factory = subMenu(root, "Factory Presets");
    const juce::PopupMenu& user = subMenu(root, "My Presets");
    ASSERT_EQ(itemsOf(factory).size(), 1u);
    EXPECT_EQ(itemsOf(factory)[0]->text, "Factory");
    std::vector<juce::String> userTexts;
    for (const juce::PopupMenu::Item* item : itemsOf(user))
        userTexts.push_back(item->isSeparator ? "-" : item->text);
    EXPECT_EQ(userTexts, (std::vector<juce::String>{ "One", "Twenty", "TwentyOne", "-", "Add new Bank..." }));

    // Read-only rows: no buttons, and their bank no bank entries.
    const juce::PopupMenu& factoryBank = subMenu(factory, "Factory");
    // Exactly three items means the presets alone: a separator or a bank command would raise the
    // count.
    ASSERT_EQ(itemsOf(factoryBank).size(), 3u);
    for (const juce::PopupMenu::Item* row : rowsOf(factoryBank))
    {
        EXPECT_FALSE(rowOf(*row)->getDeleteButton().isVisible()) << row->text;
        EXPECT_FALSE(rowOf(*row)->getRenameButton().isVisible()) << row->text;
    }

    const struct
    {
        const char* bank;
        int bankIndex;
        int presets;
    } writable[] = { { "One", 1, 1 }, { "Twenty", 2, 20 }, { "TwentyOne", 3, 21 } };
    for (const auto& w : writable)
    {
        const juce::PopupMenu& bankMenu = subMenu(user, w.bank);
        const auto rows = rowsOf(bankMenu);
        ASSERT_EQ(static_cast<int>(rows.size()), w.presets) << w.bank;
        // A break is expected at index 19 only. "One" never gets there, in "Twenty" the last
        // preset carries the break so the bank commands open the second column, and in "TwentyOne"
        // the 21st preset does.
        for (int p = 0; p < w.presets; ++p)
        {
            // For "Twenty", bank index 2, the row at index 4 has the id (2 + 1) * 1000 + 4 + 1 =
            // 3005. The 1 added to each part keeps 0 out of both, so bank 0 starts at 1001.
            EXPECT_EQ(rows[static_cast<size_t>(p)]->itemID, (w.bankIndex + 1) * 1000 + p + 1) << w.bank << " " << p;
            EXPECT_EQ(rowOf(*rows[static_cast<size_t>(p)])->getLabel().getText(),
                      juce::String(w.bank) + " " + juce::String(p + 1));
            EXPECT_TRUE(rowOf(*rows[static_cast<size_t>(p)])->getDeleteButton().isVisible());
            EXPECT_TRUE(rowOf(*rows[static_cast<size_t>(p)])->getRenameButton().isVisible());
            // A column holds 20 rows; what follows the 20th starts the next one.
            EXPECT_EQ(rows[static_cast<size_t>(p)]->shouldBreakAfter, p == 19) << w.bank << " " << p;
        }
        const auto items = itemsOf(bankMenu);
        // The four extra items are a separator and three bank commands, which a writable bank has
        // after its last preset.
        ASSERT_EQ(items.size(), rows.size() + 4) << w.bank;
        EXPECT_TRUE(items[rows.size()]->isSeparator);
        EXPECT_EQ(items[rows.size() + 1]->text, "Add new Preset...");
        EXPECT_EQ(items[rows.size() + 2]->text, "Rename Bank");
        EXPECT_EQ(items[rows.size() + 3]->text, "Delete Bank");
    }
    EXPECT_EQ(rowsOf(subMenu(user, "Twenty"))[4]->itemID, 3005);

    // Ids name one item each.
    std::vector<int> ids;
    collectIds(root, ids);
    // The set drops duplicates, so the sizes agree only when no id occurs twice anywhere in the
    // tree.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(PresetMenuTest, ChoosingARowMakesThatPresetCurrent)
{
    Editor& e = openTopBar();
    // With false the selector's list is rebuilt from the banks, with true only its text is
    // refreshed. The rebuild comes first so that the list holds the id about to be chosen.
    e.refreshPresetSelector(false);
    // 3005 decodes to bank 3005 / 1000 - 1 = 2 and preset 3005 % 1000 - 1 = 4, the fifth preset of
    // "Twenty".
    choose(3005);
    EXPECT_TRUE(dialogs->isEmpty());
    EXPECT_EQ(currentBank(), 2);
    EXPECT_EQ(currentPreset(), 4);
    EXPECT_EQ(e.getPresetSelector().getText(), "Twenty 5");
    EXPECT_FALSE(e.getPresetSelector().isChangePending());

    // A choice goes through the preset manager's question.
    addTemporary(2, "Never saved");
    // The 20 stored presets take indices 0 to 19, so the temporary one is at 20. Leaving it is
    // what raises the question below.
    select(2, 20);
    e.refreshPresetSelector(false);
    // 1001 is the first factory preset. The selector has taken this id by the time the question is
    // open, so declining must restore its text as well as leave the bank and preset alone.
    choose(1001);
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Warning");
    dialogs->press("No");
    EXPECT_EQ(currentBank(), 2) << "declined";
    EXPECT_EQ(currentPreset(), 20);
    EXPECT_EQ(e.getPresetSelector().getText(), "Never saved") << "the text names the unchanged preset";
    EXPECT_FALSE(e.getPresetSelector().isChangePending());
}

TEST_F(PresetMenuTest, APendingChoiceSurvivesATextRefreshAndIsDeliveredAfterwards)
{
    Editor& e = openTopBar();
    e.refreshPresetSelector(false);
    // The choice is only queued here, with no dispatch yet. Both refreshes that follow run while
    // the selector and the current preset disagree, and neither may reset the selector to the old
    // preset or drop the queued notification.
    e.getPresetSelector().setSelectedId(3005, juce::sendNotificationAsync);
    e.refreshPresetSelector(true);
    e.refreshViews();
    EXPECT_EQ(e.getPresetSelector().getSelectedId(), 3005);
    EXPECT_EQ(e.getPresetSelector().getText(), "Twenty 5");
    EXPECT_EQ(currentBank(), 1) << "not yet delivered";
    dispatchPendingMessages();
    EXPECT_EQ(currentBank(), 2);
    EXPECT_EQ(currentPreset(), 4);
}

TEST_F(PresetMenuTest, TheBankEntriesAndRowButtonsReachTheirBank)
{
    openTopBar();
    // Must outlive twenty and row below, which refer into this menu.
    const juce::PopupMenu root = menu();
    const juce::PopupMenu& twenty = subMenu(subMenu(root, "My Presets"), "Twenty");

    // Runs the item's callback directly, as picking it would. Every dialog is cancelled before the
    // next entry is tried, so a size of 1 shows that this entry opened exactly one.
    findItem(twenty, "Delete Bank")->action();
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Delete Bank");
    EXPECT_EQ(dialogs->front().text, "Are you sure to delete 'Twenty'?");
    dialogs->press("Cancel");

    findItem(twenty, "Rename Bank")->action();
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Rename Bank");
    EXPECT_EQ(controlText(dialogs->front(), "Bank name"), "Twenty");
    dialogs->press("Cancel");

    findItem(twenty, "Add new Preset...")->action();
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Save Preset");
    // The current bank is still "One", so "Twenty" in the form shows that the entry passes on the
    // bank it is listed under and not the current one.
    EXPECT_EQ(controlText(dialogs->front(), "Bank"), "Twenty");
    dialogs->press("Cancel");

    findItem(subMenu(root, "My Presets"), "Add new Bank...")->action();
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Save Preset in new Bank");
    dialogs->press("Cancel");

    // The row buttons act once the menu is gone.
    PopupMenuEditableAndRemovableItem* row = rowOf(*rowsOf(twenty)[6]);
    // triggerClick posts the click as a message, so nothing happens until the dispatch. The row is
    // at index 6 and therefore stands for "Twenty 7".
    row->getDeleteButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Delete Preset");
    EXPECT_TRUE(dialogs->front().text.contains("'Twenty 7'")) << dialogs->front().text;
    dialogs->press("Cancel");
    row->getRenameButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Rename Preset");
    EXPECT_EQ(controlText(dialogs->front(), "Preset name"), "Twenty 7");
    dialogs->press("Cancel");
    // Every dialog was cancelled, so no preset may have been added or deleted.
    EXPECT_EQ(banks().getBank(2).getNumPrograms(), 20);
}

TEST_F(PresetMenuTest, TicksFollowTheCurrentStoredPreset)
{
    // Ticks are expected along one path: the kind, the bank and the preset's row. A temporary
    // preset has a null kind and expects no tick at any level, not even on the bank that holds it.
    const struct
    {
        const char* what;
        int bank;
        int preset;
        bool temporary;
        const char* kind; // the ticked kind, or null
        const char* bankName;
    } cases[] = {
        { "factory preset", 0, 1, false, "Factory Presets", "Factory" },
        { "user preset", 2, 4, false, "My Presets", "Twenty" },
        { "temporary preset", 3, 21, true, nullptr, "TwentyOne" },
    };
    // "TwentyOne" has stored presets at indices 0 to 20, so this one gets 21, as the last case
    // expects.
    addTemporary(3, "Never saved");
    openTopBar();
    for (const auto& c : cases)
    {
        select(c.bank, c.preset);
        ASSERT_EQ(banks().getCurrentBank().getCurrentProgram().isTemporary(), c.temporary) << c.what;
        const juce::PopupMenu root = menu();
        for (const char* kind : { "Factory Presets", "My Presets" })
        {
            EXPECT_EQ(findItem(root, kind)->isTicked, c.kind != nullptr && juce::String(kind) == c.kind)
                << c.what << ": " << kind;
            for (const juce::PopupMenu::Item* bankItem : itemsOf(subMenu(root, kind)))
            {
                // The separator and "Add new Bank..." are on the same level as the banks but have
                // no sub-menu to check.
                if (bankItem->subMenu == nullptr)
                    continue;
                EXPECT_EQ(bankItem->isTicked, ! c.temporary && bankItem->text == c.bankName)
                    << c.what << ": " << bankItem->text;
                const auto rows = rowsOf(*bankItem->subMenu);
                for (size_t p = 0; p < rows.size(); ++p)
                    EXPECT_EQ(rowOf(*rows[p])->isTicked,
                              ! c.temporary && bankItem->text == c.bankName && static_cast<int>(p) == c.preset)
                        << c.what << ": " << rows[p]->text;
            }
        }
        // The rebuild selects the current preset's item, the temporary one's too.
        editor->refreshPresetSelector(false);
        // For the temporary preset this is (3 + 1) * 1000 + 21 + 1 = 4022. It has no tick in the
        // menu, yet the selector must have its item selected.
        EXPECT_EQ(editor->getPresetSelector().getSelectedId(), (c.bank + 1) * 1000 + c.preset + 1) << c.what;
        EXPECT_FALSE(editor->getPresetSelector().isChangePending()) << c.what;
    }
}

TEST_F(TopBarTest, FactoryPresetsIsDisabledWithoutAReadOnlyBankAndMyPresetsNever)
{
    openTopBar();
    // SetUp removed all banks and none has been added, so this is the menu over no banks at all.
    const juce::PopupMenu none = editor->getTopBar().getPresetMenu().build();
    EXPECT_FALSE(findItem(none, "Factory Presets")->isEnabled);
    EXPECT_TRUE(findItem(none, "My Presets")->isEnabled) << "it always holds Add new Bank...";
    EXPECT_FALSE(findItem(none, "My Presets")->isTicked);

    addBank("Mine", 2, false);
    select(0, 1);
    const juce::PopupMenu writable = editor->getTopBar().getPresetMenu().build();
    EXPECT_FALSE(findItem(writable, "Factory Presets")->isEnabled);
    EXPECT_TRUE(findItem(writable, "My Presets")->isEnabled);

    addBank("Factory", 1, true);
    // The earlier menus don't change with the banks, so each stage builds its own. One read-only
    // bank is enough to enable the factory entry, even while a writable preset is current.
    const juce::PopupMenu both = editor->getTopBar().getPresetMenu().build();
    EXPECT_TRUE(findItem(both, "Factory Presets")->isEnabled);
}

TEST_F(TopBarTest, AnEmptyBankListsNoPresetsAndNamesShowAsTheyAre)
{
    // 400 characters, to show that a label is neither cut nor shortened.
    const juce::String longName = juce::String::repeatedString("Long", 100);
    const juce::String unicode = juce::String::fromUTF8("Cr\xc3\xa8me \xe2\x9c\x93 \xf0\x9f\x8e\xb8");
    addBank("Names", std::vector<juce::String>{ unicode, "", longName, "Same" }, false);
    addBank("", std::vector<juce::String>{}, false);
    addBank("Other", std::vector<juce::String>{ "Same" }, false);
    Editor& e = openTopBar();
    // Makes the "Same" of bank "Other" current, while "Names" has a preset of that name at index
    // 3. Only the position can tell the two apart.
    select(2, 0);
    const juce::PopupMenu root = e.getTopBar().getPresetMenu().build();
    const juce::PopupMenu& user = subMenu(root, "My Presets");
    const auto userItems = itemsOf(user);
    // Three banks, a separator and "Add new Bank...". The bank without a name and without presets
    // still gets its own entry.
    ASSERT_EQ(userItems.size(), 5u);
    EXPECT_EQ(userItems[0]->text, "Names");
    EXPECT_EQ(userItems[1]->text, "");
    EXPECT_EQ(userItems[2]->text, "Other");
    const auto rows = rowsOf(*userItems[0]->subMenu);
    ASSERT_EQ(rows.size(), 4u);
    const juce::String expected[] = { unicode, "", longName, "Same" };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rowOf(*rows[i])->getLabel().getText(), expected[i]) << i;
    EXPECT_FALSE(rowOf(*rows[3])->isTicked) << "the same name in another bank is another preset";
    EXPECT_TRUE(rowOf(*rowsOf(*userItems[2]->subMenu)[0])->isTicked);

    // A bank without presets keeps its commands, so it can still be deleted from the menu.
    const juce::PopupMenu& empty = *userItems[1]->subMenu;
    EXPECT_TRUE(rowsOf(empty).empty());
    EXPECT_NE(findItem(empty, "Delete Bank"), nullptr);

    // The text refresh keeps the second "Same" selected, not the first.
    e.refreshPresetSelector(false);
    e.refreshPresetSelector(true);
    // (2 + 1) * 1000 + 0 + 1 = 3001. A search by text would stop at the first "Same", bank 0 and
    // index 3, which is 1004.
    EXPECT_EQ(e.getPresetSelector().getSelectedId(), 3001);
    EXPECT_EQ(e.getPresetSelector().getText(), "Same");
    // The current preset changes without a rebuild of the list, so the text refresh alone must
    // bring the selector to the new name.
    select(0, 0);
    e.refreshPresetSelector(true);
    EXPECT_EQ(e.getPresetSelector().getText(), unicode);
    EXPECT_FALSE(e.getPresetSelector().isChangePending());
}

TEST_F(PresetMenuTest, OpenPresetsLocationHandsTheFolderToTheLauncher)
{
    openTopBar();
    // Set up before the action runs, so the folder goes into targets and no file browser opens.
    // The former function returns at the end of the test.
    LaunchRecorder launched;
    // The temporary menu lives until the end of this statement, which covers both the item pointer
    // and the call. The pointer must not be kept beyond it.
    findItem(menu(), "Open Presets location")->action();
    ASSERT_EQ(launched.targets.size(), 1);
    // Compared as files and not as strings.
    EXPECT_EQ(juce::File(launched.targets[0]),
              Corvane::juce_ext::toJuce(PluginProperties::getPresetsFolder()));

    std::error_code ignored;
    // With the folder gone, the same entry must not reach the launcher, so the count stays at the
    // 1 from the first call.
    std::filesystem::remove_all(PluginProperties::getPresetsFolder().getFullPathName().toUTF8(), ignored);
    findItem(menu(), "Open Presets location")->action();
    EXPECT_EQ(launched.targets.size(), 1) << "a missing folder opens nothing";
    // Puts the folder back, so it exists again when the test ends.
    emptyPresetsFolder();
}

// Ids of a bank of more than 999 presets would name presets of the next bank.
TEST_F(TopBarTest, ABankOfMoreThan999PresetsNeverSelectsAnotherPreset)
{
    // By the formula, index 999 would get 1000 + 1000 = 2000, whose preset part is 0, and index
    // 1000 would get 2001, which is the first preset of "Next". Index 998 with id 1999 is the last
    // one that decodes to itself.
    addBank("Big", 1001, false);
    addBank("Next", 2, false);
    Editor& e = openTopBar();
    select(0, 0);
    const juce::PopupMenu root = e.getTopBar().getPresetMenu().build();
    const auto rows = rowsOf(subMenu(subMenu(root, "My Presets"), "Big"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.size(), 999u) << "the rows whose id would not decode to them are not listed";
    for (const juce::PopupMenu::Item* row : rows)
        EXPECT_NE(rowOf(*row)->getLabel().getText(), "Big 1000");
    std::vector<int> ids;
    collectIds(root, ids);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());

    // Ids naming no listed preset only refresh the text.
    e.refreshPresetSelector(false);
    // 2000, 1000 and 5000 have a preset part of 0; 1000000 and 999999 decode to banks far beyond
    // the two that exist; 0 and -5 lie below the first id, 1001. After each the current preset,
    // the text and the pending state must be as before.
    for (const int id : { 2000, 0, 1000, 1000000, 999999, -5, 5000 })
    {
        e.getPresetSelector().setSelectedId(id, juce::sendNotificationAsync);
        dispatchPendingMessages();
        EXPECT_TRUE(dialogs->isEmpty()) << id;
        EXPECT_EQ(currentBank(), 0) << id;
        EXPECT_EQ(currentPreset(), 0) << id;
        EXPECT_EQ(e.getPresetSelector().getText(), "Big 1") << id;
        EXPECT_FALSE(e.getPresetSelector().isChangePending()) << id;
    }
    // The 999th row and the first of the next bank are the presets they name.
    e.getPresetSelector().setSelectedId(1999, juce::sendNotificationAsync);
    dispatchPendingMessages();
    // 1999 decodes to bank 1999 / 1000 - 1 = 0 and preset 999 - 1 = 998, whose name counts from 1.
    EXPECT_EQ(currentName(), "Big 999");
    e.refreshPresetSelector(false);
    // 2001 must reach bank 1, preset 0, and not the preset of "Big" at index 1000, for which the
    // formula gives the same number.
    e.getPresetSelector().setSelectedId(2001, juce::sendNotificationAsync);
    dispatchPendingMessages();
    EXPECT_EQ(currentName(), "Next 1");
}

TEST_F(PresetMenuTest, TheLearnedBindingNamesTheCurrentBankAndPreset)
{
    Editor& e = openTopBar();
    select(2, 4);
    MidiLearnRequest request;
    // The completion fills the request in place. The binding holds the names of the bank and the
    // preset, not their indices or the menu id, with the bank as the first member.
    e.getPresetLearnCompletion()(request);
    ASSERT_TRUE(request.data.isObject());
    const auto& members = request.data.getObjectMembers();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(Corvane::getMemberName(members, 0), Corvane::String("Bank"));
    EXPECT_EQ(Corvane::getMemberValue(members, 0).getString(), Corvane::String("Twenty"));
    EXPECT_EQ(Corvane::getMemberName(members, 1), Corvane::String("Preset"));
    EXPECT_EQ(Corvane::getMemberValue(members, 1).getString(), Corvane::String("Twenty 5"));
}

TEST_F(PresetMenuTest, TheConfigurationMenuEnablesItemsByTheCurrentPreset)
{
    addTemporary(3, "Never saved");
    Editor& e = openTopBar();
    const char* const items[] = { "Save", "Rename", "Delete", "Edit Tags", "Save as new Preset in current Bank",
                                  "Revert", "Paste settings from clipboard", "MIDI Learn - Preset",
                                  "MIDI Learn - Global" };
    // The flags are in the order of items above, so a new entry must go at the same place in both,
    // and the 9 in the array and the loop must grow with it.
    const struct
    {
        const char* what;
        int bank;
        int preset;
        bool modify;
        bool enabled[9];
    } cases[] = {
        { "stored", 2, 4, false, { true, true, true, true, true, false, false, false, true } },
        { "read-only", 0, 1, false, { false, false, false, false, false, false, false, false, true } },
        { "modified", 2, 4, true, { true, true, true, true, true, true, false, false, true } },
        { "temporary", 3, 21, false, { true, true, true, true, true, false, false, false, true } },
    };
    const auto& checker = e.getPresetItemStatusChecker();
    for (const auto& c : cases)
    {
        select(c.bank, c.preset);
        // The change stays on the preset, so the "stored" case, which uses the same one, has to
        // come before this. Of the four cases this is the one that enables "Revert".
        if (c.modify)
            banks().getCurrentBank().getCurrentProgram().setModified();
        // The checker gets an id counted from 1 together with the item's text.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(checker.isItemEnabled(i + 1, items[i]), c.enabled[i]) << c.what << ": " << items[i];
    }
    // The selector's own menu holds only the two learn items; only the global one is enabled.
    e.getPresetSelector().refreshConfigurationMenuItems();
    std::vector<std::pair<juce::String, bool>> shown;
    // The temporary preset of the last case is still current here. Separators are skipped, so the
    // comparison covers the entries alone and their order.
    for (const juce::PopupMenu::Item* item : itemsOf(e.getPresetSelector().getConfigurationMenu()))
        if (! item->isSeparator)
            shown.emplace_back(item->text, item->isEnabled);
    EXPECT_EQ(shown, (std::vector<std::pair<juce::String, bool>>{ { "MIDI Learn - Preset", false },
                                                                   { "MIDI Learn - Global", true } }));
}

// Banks as a new instance reads them from the presets folder.
TEST_F(TopBarTest, BanksReadFromThePresetsFolderAreListedAsTheirFilesName)
{
    const juce::String unicode = juce::String::fromUTF8("R\xc3\xb6hre \xf0\x9f\x8e\xb8");
    addBank("Stored", std::vector<juce::String>{ unicode, "Clean", juce::String::repeatedString("x", 200) }, false);
    addBank("Twenty", 20, false);
    // Both banks are written before the second application is created, because it reads the folder
    // as it starts.
    storeBank(0);
    storeBank(1);

    PraxelAudioApplication fresh;
    Corvane::ProgramBankAggregator& read = fresh.getProgramBankAggregator();
    // The unique_ptr takes ownership of the new editor. It is declared after fresh, so the editor
    // goes first even when an assertion ends the test early.
    std::unique_ptr<Editor> other(dynamic_cast<Editor*>(fresh.createEditorIfNeeded()));
    ASSERT_NE(other, nullptr);
    const juce::PopupMenu root = other->getTopBar().getPresetMenu().build();
    // The index in the new instance need not be the one the bank had here, so it is looked up by
    // name; -1 means the bank was not read.
    int stored = -1;
    for (int b = 0; b < read.getNumBanks(); ++b)
        if (read.getBank(b).getName() == Corvane::String("Stored"))
            stored = b;
    ASSERT_GE(stored, 0) << "the stored bank was read";
    const juce::PopupMenu::Item* user = findItem(root, "My Presets");
    ASSERT_NE(user, nullptr);
    const juce::PopupMenu::Item* bank = findItem(*user->subMenu, "Stored");
    ASSERT_NE(bank, nullptr);
    std::vector<juce::String> labels;
    for (const juce::PopupMenu::Item* item : itemsOf(*bank->subMenu))
        if (rowOf(*item) != nullptr)
        {
            labels.push_back(rowOf(*item)->getLabel().getText());
            // Integer division drops the preset part: an id of 1003 gives 1003 / 1000 - 1 = 0, the
            // bank's index in the new instance.
            EXPECT_EQ(item->itemID / 1000 - 1, stored);
        }
    ASSERT_EQ(labels.size(), 3u);
    // Only presence is checked, not order. Together with the count of 3 it shows that the bank has
    // these presets and no others.
    for (const juce::String& name : { unicode, juce::String("Clean"), juce::String::repeatedString("x", 200) })
        EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;
    // The editor is destroyed first and its remaining messages are delivered while the application
    // it belongs to still exists.
    other.reset();
    dispatchPendingMessages();
}
