/*
 * Drives the settings menus of the stompbox and effect views: a test fills slots through the
 * controller, takes a menu from a view's content, chooses an entry by its text, then reads the
 * controller or the view back. Small helpers turn menus, models and parameters into plain values
 * that can be compared whole. The clipboard is reached through static functions and keyed by
 * family and view name, so it is not tied to one view object. Tests that change it from outside a
 * view call refreshAllSettingsPopups on that view before reading its menus again.
 */
#include "SlotViewsFixture.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"

using namespace EditorTest;
using namespace SlotViewsTest;
using AmplifierViewTest::choose;
using AmplifierViewTest::entriesOf;
using AmplifierViewTest::MenuEntry;

namespace
{
const char* const copyText = SlotContentComponent::copyItemText;
const char* const pasteText = SlotContentComponent::pasteItemText;
const char* const saveText = SlotContentComponent::saveDefaultItemText;
const char* const resetText = SlotContentComponent::resetDefaultItemText;

// Expected menu in display order. Paste depends on the clipboard alone and the other three entries
// on the slot alone, so menuOf(false, true) enables nothing but paste. The separator is listed as
// a disabled "---" entry.
std::vector<MenuEntry> menuOf(bool occupied, bool clipboard)
{
    return { { copyText, occupied }, { pasteText, clipboard }, { "---", false }, { saveText, occupied },
             { resetText, occupied } };
}

// Values of the first processor in index order. An empty slot gives an empty vector, so two empty
// slots compare equal; tests that need a module to be there check the instance or the model as
// well.
std::vector<float> parametersOf(PraxelAudioApplication& app, Slot::Value slot)
{
    std::vector<float> values;
    if (auto* instance = app.controller.getSlotInstance(slot))
        for (int i = 0; i < instance->getProcessor(0)->getNumParameters(); ++i)
            values.push_back(instance->getProcessor(0)->getParameterValue(i));
    return values;
}

// Gives neighbouring parameters different values, so a mix-up in their order shows. With 0.3,
// parameter 1 gets 0.31, parameter 4 gets 0.34 and parameter 5 is back at 0.30. The ASSERT leaves
// only this helper; the calling test runs on.
void turnKnobs(PraxelAudioApplication& app, Slot::Value slot, float value)
{
    auto* instance = app.controller.getSlotInstance(slot);
    ASSERT_NE(instance, nullptr);
    // Starts at 1: parameter 0 keeps the value it had.
    for (int i = 1; i < instance->getProcessor(0)->getNumParameters(); ++i)
        instance->getProcessor(0)->setParameterValue(i, value + 0.01f * static_cast<float>(i % 5));
}

// An empty slot gives an empty string, so comparing two slots by model also passes when both are
// empty.
juce::String modelIn(PraxelAudioApplication& app, Slot::Value slot)
{
    auto* instance = app.controller.getSlotInstance(slot);
    return instance != nullptr ? Corvane::juce_ext::toJuce(instance->getProcessor(0)->getName()) : juce::String();
}
} // namespace

TEST_F(SlotViewTest, EachSlotsMenuOffersWhatItsSlotAndItsViewsClipboardAllow)
{
    setSlot(app(), Slot::Stompbox1, Model::Comp);
    setSlot(app(), Slot::Stompbox3, std::nullopt);
    setSlot(app(), Slot::Effect1, Model::Chorus);
    setSlot(app(), Slot::Effect2, std::nullopt);
    auto& stomps = stompboxView().getContent();
    auto& rack = effectsView().getContent();
    // Menus are addressed by zero-based position within a view: 0 is Stompbox1, 2 is the emptied
    // Stompbox3, and 1 in the rack is the emptied Effect2.
    EXPECT_EQ(entriesOf(stomps.getSettingsMenu(0)), menuOf(true, false));
    EXPECT_EQ(entriesOf(stomps.getSettingsMenu(2)), menuOf(false, false));
    EXPECT_EQ(entriesOf(rack.getSettingsMenu(1)), menuOf(false, false));

    // A copy in the stompbox view: every one of its slots may paste, no effect slot.
    ASSERT_TRUE(choose(stomps.getSettingsMenu(0), copyText));
    // Only position 2 was emptied. Positions 1 and 3 are not set in this test but are expected to
    // be occupied, so the loop relies on the state the fixture starts with.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entriesOf(stomps.getSettingsMenu(i)), menuOf(i != 2, true)) << i;
    // The copy happened in the other view, so the rack is made to look at the clipboard again
    // before its paste entries are checked.
    rack.refreshAllSettingsPopups();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entriesOf(rack.getSettingsMenu(i)), menuOf(i != 1, false)) << "effect " << i;

    // And the reverse.
    SlotContentComponent::clearClipboards();
    stomps.refreshAllSettingsPopups();
    ASSERT_TRUE(choose(rack.getSettingsMenu(0), copyText));
    EXPECT_EQ(entriesOf(rack.getSettingsMenu(1)), menuOf(false, true));
    stomps.refreshAllSettingsPopups();
    EXPECT_EQ(entriesOf(stomps.getSettingsMenu(2)), menuOf(false, false));
    // Looks past the menus at the store itself: the rack's copy must sit under the rack's key and
    // under no stompbox key.
    EXPECT_EQ(SlotContentComponent::findClipboardEntry(Family::pedalboard, StompboxesComponent::viewName), nullptr);
    EXPECT_NE(SlotContentComponent::findClipboardEntry(Family::rack, EffectsComponent::viewName), nullptr);
}

TEST_F(SlotViewTest, ACopyPastesTheModelWithItsSettingsIntoAnEmptySlot)
{
    struct Case
    {
        const char* name;
        bool rack;
        Slot::Value from, to;
        Model::Value model;
    };
    for (const Case c : { Case { "stompbox 1 to 3", false, Slot::Stompbox1, Slot::Stompbox3, Model::Scream },
                          Case { "effect 3 to 2", true, Slot::Effect3, Slot::Effect2, Model::DualDelay } })
    {
        SCOPED_TRACE(c.name);
        setSlot(app(), c.from, c.model);
        setSlot(app(), c.to, std::nullopt);
        // Moves the settings before the copy, so that a paste which only creates a fresh module of
        // the same model is told apart from one that carries the settings over.
        turnKnobs(app(), c.from, 0.3f);
        const auto copied = parametersOf(app(), c.from);
        // The casts give both branches of the conditional one common type.
        SlotContentComponent& content = c.rack ? static_cast<SlotContentComponent&>(effectsView().getContent())
                                               : static_cast<SlotContentComponent&>(stompboxView().getContent());
        content.refreshModuleEditors();
        // Slot values run across both views, while menus and hosted editors go by position within
        // one. Effect3 becomes 2 and Effect2 becomes 1; stompbox values already equal their
        // positions.
        const int from = c.rack ? c.from - Slot::Effect1 : c.from;
        const int to = c.rack ? c.to - Slot::Effect1 : c.to;
        ASSERT_TRUE(choose(content.getSettingsMenu(from), copyText));
        ASSERT_TRUE(choose(content.getSettingsMenu(to), pasteText));
        EXPECT_EQ(modelIn(app(), c.to), modelIn(app(), c.from));
        EXPECT_EQ(parametersOf(app(), c.to), copied);
        auto* pasted = app().controller.getSlotInstance(c.to);
        ASSERT_NE(pasted, nullptr);
        EXPECT_NE(pasted, app().controller.getSlotInstance(c.from)) << "a module of its own";
        // No refresh is called between the paste and this check, so the paste itself must bring
        // the new module's editor into the view.
        EXPECT_EQ(content.getHostedEditor(to), pasted->getEditor()) << "shown at once";
        EXPECT_EQ(entriesOf(content.getSettingsMenu(to)), menuOf(true, true));
    }
}

TEST_F(SlotViewTest, ASecondCopyReplacesTheFirstAndTheEntryOutlivesTheEditorWindow)
{
    setSlot(app(), Slot::Stompbox1, Model::Comp);
    setSlot(app(), Slot::Stompbox2, Model::Rattus);
    setSlot(app(), Slot::Stompbox4, std::nullopt);
    Editor& first = openEditor();
    auto& content = first.getStompboxesView().getContent();
    ASSERT_TRUE(choose(content.getSettingsMenu(0), copyText));
    turnKnobs(app(), Slot::Stompbox2, 0.6f);
    // Taken before the copy and kept as plain values, so it can still be compared after the editor
    // has been closed and reopened.
    const auto second = parametersOf(app(), Slot::Stompbox2);
    ASSERT_TRUE(choose(content.getSettingsMenu(1), copyText));
    // The references first and content belong to this window and are not used past this point; the
    // view is fetched anew from the reopened editor.
    closeEditor();

    Editor& again = openEditor();
    auto& reopened = again.getStompboxesView().getContent();
    ASSERT_TRUE(choose(reopened.getSettingsMenu(3), pasteText)) << "the copy was kept";
    EXPECT_EQ(modelIn(app(), Slot::Stompbox4), "Rattus") << "the second copy pastes";
    EXPECT_EQ(parametersOf(app(), Slot::Stompbox4), second);
    // One entry per view.
    EXPECT_NE(SlotContentComponent::findClipboardEntry(Family::pedalboard, "StompboxView"), nullptr);
}

TEST_F(SlotViewTest, APasteOfAnUnknownModelAndACopyOfASlotEmptiedMeanwhileChangeNothing)
{
    setSlot(app(), Slot::Stompbox2, Model::Comp);
    setSlot(app(), Slot::Stompbox3, std::nullopt);
    auto& content = stompboxView().getContent();
    auto* before = app().controller.getSlotInstance(Slot::Stompbox2);
    const auto settings = parametersOf(app(), Slot::Stompbox2);
    // Each name goes through the same two pastes, one into an occupied slot and one into an empty
    // slot.
    for (const char* model : { "Nobody", "", "Brelanza Tollan Overdrive" })
    {
        SCOPED_TRACE(model);
        // Storing the entry directly bypasses the copy command, which takes its model from a real
        // slot, and so puts a model into the clipboard that cannot be created.
        SlotContentComponent::storeClipboardEntry(Family::pedalboard, StompboxesComponent::viewName,
                                                  Corvane::Program("Stray", 4, model, "someone"));
        content.refreshAllSettingsPopups();
        ASSERT_TRUE(choose(content.getSettingsMenu(1), pasteText));
        ASSERT_TRUE(choose(content.getSettingsMenu(2), pasteText));
        // Compares the pointer, not just the model: the old module must stay in place rather than
        // be removed and rebuilt with equal settings.
        EXPECT_EQ(app().controller.getSlotInstance(Slot::Stompbox2), before);
        EXPECT_EQ(parametersOf(app(), Slot::Stompbox2), settings);
        EXPECT_EQ(app().controller.getSlotInstance(Slot::Stompbox3), nullptr);
        EXPECT_EQ(content.getHostedEditor(1), before->getEditor());
    }

    // The menu was built with the slot full; the controller empties it before the choice.
    SlotContentComponent::clearClipboards();
    content.refreshAllSettingsPopups();
    // Held by value, so it keeps its enabled copy entry after the slot is emptied. Asking the view
    // for a menu later could give one that already reflects the change.
    const juce::PopupMenu shown = content.getSettingsMenu(1);
    app().controller.removeSlotModule(Slot::Stompbox2);
    ASSERT_TRUE(choose(shown, copyText));
    EXPECT_EQ(SlotContentComponent::findClipboardEntry(Family::pedalboard, StompboxesComponent::viewName), nullptr);
    // This test never sets Stompbox1, so the expected occupancy is read from the controller.
    EXPECT_EQ(entriesOf(content.getSettingsMenu(0)), menuOf(app().controller.getSlotInstance(Slot::Stompbox1) != nullptr, false));

    // A menu still open when its view goes does nothing when chosen.
    setSlot(app(), Slot::Stompbox2, Model::Comp);
    content.refreshModuleEditors();
    const juce::PopupMenu orphan = content.getSettingsMenu(1);
    // Destroys the view, leaving content dangling, while the menu copy lives on. Stompbox2 is
    // still occupied, so an empty clipboard afterwards is due to the missing view and not to an
    // empty slot.
    stompboxes.reset();
    ASSERT_TRUE(choose(orphan, copyText));
    EXPECT_EQ(SlotContentComponent::findClipboardEntry(Family::pedalboard, StompboxesComponent::viewName), nullptr);
    ASSERT_TRUE(choose(orphan, resetText));
}

TEST_F(SlotViewTest, ASavedDefaultComesBackOnReset)
{
    setSlot(app(), Slot::Effect3, Model::Reverb);
    auto& content = effectsView().getContent();
    turnKnobs(app(), Slot::Effect3, 0.15f);
    const auto saved = parametersOf(app(), Slot::Effect3);
    ASSERT_TRUE(choose(content.getSettingsMenu(2), saveText));
    // The file is named after the model, not the slot, so the default applies per model.
    const auto file = Corvane::juce_ext::toJuce(PluginProperties::getModelSettingsFolder()).getChildFile(modelIn(app(), Slot::Effect3) + ".default");
    EXPECT_TRUE(file.existsAsFile());
    turnKnobs(app(), Slot::Effect3, 0.8f);
    // Taken just before the reset, so the later check demands exactly one more editor refresh:
    // none would leave old values showing, two would be wasted work.
    const int refreshes = content.getModuleEditorRefreshes();
    ASSERT_TRUE(choose(content.getSettingsMenu(2), resetText));
    EXPECT_EQ(parametersOf(app(), Slot::Effect3), saved);
    EXPECT_EQ(content.getModuleEditorRefreshes(), refreshes + 1);
    // The default lives both on disk and in a process-wide cache. Both are cleared so that later
    // tests don't pick up these settings.
    file.deleteFile();
    PraxelController::DefaultModelSettingsCache::getInstance().clear();
}

TEST_F(SlotViewTest, ASaveThatFailsSaysWhyInAnErrorAlertOverTheEditor)
{
    if (! juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        GTEST_SKIP() << "needs a display";
    const juce::File folder = Corvane::juce_ext::toJuce(PluginProperties::getModelSettingsFolder());
    // The path has to be free before a plain file can take it, and the parent folder has to exist
    // for that file to be written.
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(folder.getParentDirectory().createDirectory());
    // A file stands where the folder should be made.
    ASSERT_TRUE(folder.replaceWithText("not a folder"));

    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    for (const bool rack : { false, true })
    {
        SCOPED_TRACE(rack);
        SlotContentComponent& content = rack ? static_cast<SlotContentComponent&>(e.getEffectsView().getContent())
                                             : static_cast<SlotContentComponent&>(e.getStompboxesView().getContent());
        const Slot::Value slot = content.getSlotOfPosition(0);
        ASSERT_NE(app().controller.getSlotInstance(slot), nullptr);
        // Saves once directly to learn the message to expect, since its wording may depend on the
        // system. The obstacle stays in place, so the save through the menu fails the same way.
        const Corvane::Result expected = app().controller.saveSlotSettingsAsDefault(slot);
        ASSERT_FALSE(expected.ok);
        ASSERT_TRUE(choose(content.getSettingsMenu(0), saveText));
        dispatchPendingMessages();

        juce::AlertWindow* alert = nullptr;
        // The alert is expected as a direct child of the editor, not as a desktop window of its
        // own.
        for (auto* child : e.getChildren())
            if (auto* found = dynamic_cast<juce::AlertWindow*>(child))
                alert = found;
        ASSERT_NE(alert, nullptr) << "the failed save went unsaid";
        EXPECT_EQ(alert->getName(), "Error");
        // Gathers the text of all labels, so the check doesn't depend on which of them carries the
        // message.
        juce::StringArray texts;
        for (auto* child : alert->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                texts.add(label->getText());
        EXPECT_TRUE(texts.joinIntoString("|").contains(Corvane::juce_ext::toJuce(expected.message)))
            << texts.joinIntoString("|");
        EXPECT_TRUE(alert->isCurrentlyModal());
        // Closes the alert before the next pass; otherwise the search for the rack's alert could
        // find this one.
        alert->exitModalState(0);
        dispatchPendingMessages();
    }
    EXPECT_TRUE(folder.existsAsFile()) << "the file in the way is kept";
    e.removeFromDesktop();
    // Frees the path again, so that later saves can create the folder there.
    folder.deleteFile();
}
