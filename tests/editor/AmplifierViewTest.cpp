/*
 * Exercises the amplifier view on a live application: its layout, module menu, clipboard, saved
 * defaults, selector and shade. Menu tests run an item's action through choose and then read the
 * module's parameters and the view's refresh counter to see what it did. The clipboard and the
 * cache of default settings are shared by the whole process, so the fixture empties them before
 * each test. Tests of the view alone take it from ownView, while those that need view switching,
 * an alert or a second instance open a complete editor.
 */
#include "AmplifierViewFixture.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "support/UiPainting.h"

using namespace EditorTest;
using namespace AmplifierViewTest;

namespace
{
class AmplifierView : public MainEditorTest
{
protected:
    AmplifierView()
    {
        // The clipboard is static, so a copy made by an earlier test would leave paste enabled
        // here and break the tests that expect menuOf(true, false) at the start.
        AmplifierComponent::clearClipboard();
        PraxelController::DefaultModelSettingsCache::getInstance().clear();
    }
    ~AmplifierView() override
    {
        // This destructor runs before the base fixture's, so the view goes while the application
        // it was built on still exists.
        view.reset();
        AmplifierComponent::clearClipboard();
    }

    // A view of its own on the product, hosting the amplifier's editor.
    AmplifierComponent& ownView()
    {
        // Built on first use, so a test can prepare the slot and the clipboard beforehand. After
        // view.reset() the next call makes a new one.
        if (view == nullptr)
        {
            view = std::make_unique<AmplifierComponent>(app(), "AmpView");
            view->refreshModuleEditors();
        }
        return *view;
    }

    std::unique_ptr<AmplifierComponent> view;
};

// The menu expected for a given slot and clipboard. Copy, save and reset need a module in the
// slot, while paste depends on the clipboard alone: menuOf(false, true) has paste as its only
// enabled item. The separator is written the way entriesOf reports it, as three dashes and not
// enabled.
const std::vector<MenuEntry> menuOf(bool occupied, bool clipboard)
{
    return { { AmplifierComponent::copyItemText, occupied },
             { AmplifierComponent::pasteItemText, clipboard },
             { "---", false },
             { AmplifierComponent::saveDefaultItemText, occupied },
             { AmplifierComponent::resetDefaultItemText, occupied } };
}
} // namespace

// Places are given for a 1600 by 900 design and multiplied by the scale. At 0.75 the view is 1200
// by 675, the selector starts at y 60 with a height of 615, and the menu area is 1080 wide and 608
// high, rounded from 607.5.
TEST_F(AmplifierView, SelectorMenuAreaAndEditorKeepTheirDesignPlacesAtEveryScale)
{
    AmplifierComponent& v = ownView();
    auto* editor = v.getHostedEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor, amplifierOf(app())->getEditor());
    ASSERT_NE(editor->getResizeHelper(), nullptr);
    // The editor brings its own base size, so the expected bounds are that size times the scale
    // and hold for whatever size the module's editor has.
    const int editorWidth = editor->getResizeHelper()->getBaseWidth();
    const int editorHeight = editor->getResizeHelper()->getBaseHeight();
    for (const double scale : { 0.75, 1.0 })
    {
        SCOPED_TRACE(scale);
        const auto s = [scale](double value) { return juce::roundToInt(value * scale); };
        v.setSize(s(1600), s(900));
        EXPECT_EQ(v.getModelSelector().getBounds(), juce::Rectangle<int>(0, s(80), s(1600), s(820)));
        EXPECT_EQ(v.getMenuTriggerArea().getBounds().getCentre(), juce::Point<int>(s(800), s(450)));
        EXPECT_EQ(v.getMenuTriggerArea().getWidth(), s(1440));
        EXPECT_EQ(v.getMenuTriggerArea().getHeight(), s(810));
        EXPECT_EQ(editor->getBounds().getCentre(), juce::Point<int>(s(800), s(450)));
        EXPECT_EQ(editor->getWidth(), s(editorWidth));
        EXPECT_EQ(editor->getHeight(), s(editorHeight));
        EXPECT_EQ(v.getModelButton().getBounds().getCentre(), juce::Point<int>(s(800), s(200)));
    }
    // The editor lies over the menu area, the selector over both.
    EXPECT_GT(v.getIndexOfChildComponent(editor), v.getIndexOfChildComponent(&v.getMenuTriggerArea()));
    // JUCE paints children in index order, so a larger index lies nearer the front.
    EXPECT_GT(v.getIndexOfChildComponent(&v.getModelSelector()), v.getIndexOfChildComponent(editor));
    EXPECT_EQ(v.getModelButton().getParentComponent(), nullptr) << "the model button is built, not shown";
}

TEST_F(AmplifierView, TheMenuOffersWhatTheSlotAndTheClipboardAllow)
{
    struct Case
    {
        bool occupied;
        bool clipboard;
    };
    for (const Case c : { Case { true, false }, Case { true, true }, Case { false, false }, Case { false, true } })
    {
        SCOPED_TRACE(std::to_string(c.occupied) + " " + std::to_string(c.clipboard));
        AmplifierComponent::clearClipboard();
        // The view goes before the application it refers to. The app() calls that follow then work
        // on a new application, so an emptied slot does not carry over into the next case.
        view.reset();
        application.reset();
        // The program is taken while the amplifier is still in its slot. In the case false, true
        // the slot is emptied only afterwards, because an empty slot has no processor to ask. Both
        // steps come before ownView, so the view is built on the final state.
        if (c.clipboard)
            AmplifierComponent::replaceClipboard(amplifierOf(app())->getProcessor(0)->getProgram());
        if (! c.occupied)
            app().controller.removeSlotModule(Slot::Amplifier);
        AmplifierComponent& v = ownView();
        EXPECT_EQ(entriesOf(v.getModuleMenu()), menuOf(c.occupied, c.clipboard));
        EXPECT_EQ(v.getHostedEditor() != nullptr, c.occupied);
        // The area shows this very menu.
        v.onIdle();
        // Read after the tick, which brings the button's text in line with the slot: the model's
        // name, or the prompt when the slot is empty.
        EXPECT_EQ(v.getModelButton().getButtonText(),
                  c.occupied ? juce::String("Brelanza Tollan Overdrive") : juce::String("Select..."));
    }
}

TEST_F(AmplifierView, ACopyEnablesPasteAtOnceAndASecondCopyReplacesTheFirst)
{
    AmplifierComponent& v = ownView();
    ASSERT_EQ(entriesOf(v.getModuleMenu()), menuOf(true, false));
    // Sets the four knobs to 0.2, 0.21, 0.22 and 0.23, so that a value pasted into the wrong
    // parameter would show as well.
    turnKnobs(app(), 0.2f);
    ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::copyItemText));
    // The same view's menu must change through the copy itself; no refresh is asked for in
    // between.
    EXPECT_EQ(entriesOf(v.getModuleMenu()), menuOf(true, true));
    const auto first = knobsOf(app());

    turnKnobs(app(), 0.7f);
    ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::copyItemText));
    const auto second = knobsOf(app());
    ASSERT_NE(first, second);
    // Moves the knobs away from both copies. Without this step the second copy's values would
    // still be in place, and a paste that did nothing would pass.
    turnKnobs(app(), 0.4f);
    ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::pasteItemText));
    EXPECT_EQ(knobsOf(app()), second) << "the latest copy is what pastes";
    EXPECT_EQ(v.getHostedEditor(), amplifierOf(app())->getEditor());
}

TEST_F(AmplifierView, ACopyInOneInstancesEditorPastesInAnotherInstancesEditor)
{
    Editor& first = openEditor();
    turnKnobs(app(), 0.3f);
    const auto copied = knobsOf(app());
    ASSERT_TRUE(choose(first.getAmplifierView().getModuleMenu(), AmplifierComponent::copyItemText));

    // The second application has a module of its own but lives in the same process, so the static
    // clipboard is what links the two.
    PraxelAudioApplication second;
    // The unique_ptr takes ownership of the editor that the call returns raw. The cast gives null
    // if the editor is of another type, which the next line catches.
    std::unique_ptr<Editor> secondEditor(dynamic_cast<Editor*>(second.createEditorIfNeeded()));
    ASSERT_NE(secondEditor, nullptr);
    // A precondition: if the second instance already had the copied values, the comparison after
    // the paste would prove nothing.
    ASSERT_NE(knobsOf(second), copied);
    auto& secondView = secondEditor->getAmplifierView();
    // Its menu was built after the copy, so paste is there.
    ASSERT_TRUE(choose(secondView.getModuleMenu(), AmplifierComponent::pasteItemText));
    EXPECT_EQ(knobsOf(second), copied);
    EXPECT_EQ(secondView.getHostedEditor(), amplifierOf(second)->getEditor());
    // The host parameters follow the module.
    const int hostIndex = PraxelController::getHostParameterIndex(Slot::Amplifier, 0);
    // Looks at the paste from the host's side: a paste that reached only the module would leave
    // the host parameter at its old value.
    EXPECT_FLOAT_EQ(second.getParameters()[hostIndex]->getValue(), copied[0]);
    // An editor must be deleted before its processor, and second is destroyed when the test ends.
    // Messages the editor left in the queue are dispatched while second is still alive.
    secondEditor.reset();
    dispatchPendingMessages();
}

TEST_F(AmplifierView, APasteOfAProgramThatNamesNoModelChangesNothingAndHostsTheEditorAgain)
{
    AmplifierComponent& v = ownView();
    turnKnobs(app(), 0.6f);
    const auto before = knobsOf(app());
    auto* instance = amplifierOf(app());
    for (const char* model : { "Nobody", "", "Zuza" })
    {
        SCOPED_TRACE(model);
        AmplifierComponent::replaceClipboard(Corvane::Program("Stray", 96, model, "someone"));
        // A view's menu follows the clipboard from its next re-hosting on.
        v.refreshModuleEditors();
        // Read after the explicit refresh, so the increase of one checked below is the paste's own
        // re-hosting.
        const int refreshes = v.getModuleEditorRefreshes();
        ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::pasteItemText));
        // Comparing pointers shows that the module was kept, and not swapped for a new one with
        // equal settings.
        EXPECT_EQ(amplifierOf(app()), instance);
        EXPECT_EQ(knobsOf(app()), before);
        EXPECT_EQ(v.getModuleEditorRefreshes(), refreshes + 1);
        EXPECT_EQ(v.getHostedEditor(), instance->getEditor());
        EXPECT_EQ(instance->getEditor()->getParentComponent(), &v);
    }
}

TEST_F(AmplifierView, AResetWithoutADefaultFileGivesTheBuiltInDefaults)
{
    std::vector<float> builtIn;
    for (int i = 0; i < 4; ++i)
        builtIn.push_back(amplifierOf(app())->getProcessor(0)->getParameterDefaultValue(i));
    AmplifierComponent& v = ownView();
    // Picks a start far from the first default: 0.05 if that default is above 0.5, otherwise 0.9.
    // The reset then has something to change.
    turnKnobs(app(), builtIn[0] > 0.5f ? 0.05f : 0.9f);
    ASSERT_NE(knobsOf(app()), builtIn);
    // A saved default would take precedence over the built-in values, so the file's absence is a
    // precondition of this test.
    ASSERT_FALSE(Corvane::juce_ext::toJuce(PluginProperties::getModelSettingsFolder()).getChildFile("Brelanza Tollan Overdrive.default").exists());
    const int refreshes = v.getModuleEditorRefreshes();
    ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::resetDefaultItemText));
    EXPECT_EQ(knobsOf(app()), builtIn);
    EXPECT_EQ(v.getModuleEditorRefreshes(), refreshes + 1);
}

TEST_F(AmplifierView, ASavedDefaultComesBackOnReset)
{
    AmplifierComponent& v = ownView();
    turnKnobs(app(), 0.15f);
    const auto saved = knobsOf(app());
    ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::saveDefaultItemText));
    const auto file = Corvane::juce_ext::toJuce(PluginProperties::getModelSettingsFolder())
                          .getChildFile("Brelanza Tollan Overdrive.default");
    EXPECT_TRUE(file.existsAsFile());
    // The saved knobs start at 0.15 and now move to 0.85, so they can match the saved values again
    // only if the reset restores them.
    turnKnobs(app(), 0.85f);
    ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::resetDefaultItemText));
    EXPECT_EQ(knobsOf(app()), saved);
    // The file would outlast the fixture and break the precondition of the test that resets
    // without one. The cache is cleared with it, so no copy of these settings stays in memory.
    file.deleteFile();
    PraxelController::DefaultModelSettingsCache::getInstance().clear();
}

TEST_F(AmplifierView, TheHostedEditorTicksOnlyWhileTheViewShows)
{
    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    AmplifierComponent& v = e.getAmplifierView();
    auto* editor = v.getHostedEditor();
    ASSERT_NE(editor, nullptr);
    // These raw pointers are valid only as long as the hosted editor lives, so nothing in this
    // test may replace the module.
    std::vector<juce::Slider*> knobs;
    // Walks the component tree depth first and gathers the sliders at every level. It is a
    // std::function because a lambda held in an auto variable could not call itself by name.
    std::function<void(juce::Component&)> collect = [&](juce::Component& c) {
        if (auto* slider = dynamic_cast<juce::Slider*>(&c))
            knobs.push_back(slider);
        for (auto* child : c.getChildren())
            collect(*child);
    };
    collect(*editor);
    ASSERT_FALSE(knobs.empty());
    const auto positions = [&] {
        std::vector<double> values;
        for (auto* knob : knobs)
            values.push_back(knob->getValue());
        return values;
    };

    e.showView(Editor::stompboxView);
    for (int i = 0; i < 6; ++i)
        e.onIdle();
    // The baseline is read after the view was hidden and the editor ticked, so a change that was
    // still on its way while the view showed does not count as a later movement.
    const auto shownBefore = positions();
    // A marker for the view's own tick, which would overwrite it: it must survive while the view
    // is hidden and give way to the model's name once the view shows.
    v.getModelButton().setButtonText("-");
    turnKnobs(app(), 0.05f);
    for (int i = 0; i < 6; ++i)
        e.onIdle();
    EXPECT_EQ(positions(), shownBefore) << "the hidden view's editor followed its processor";
    EXPECT_EQ(v.getModelButton().getButtonText(), "-");

    e.showView(Editor::amplifierView);
    for (int i = 0; i < 6; ++i)
        e.onIdle();
    EXPECT_NE(positions(), shownBefore) << "the shown view's editor did not follow its processor";
    EXPECT_EQ(v.getModelButton().getButtonText(), "Brelanza Tollan Overdrive");
    e.removeFromDesktop();
}

TEST_F(AmplifierView, EveryClosingOfTheSelectorHostsTheEditorAgain)
{
    // The selector is opened as a modal window here, which cannot be tried on a system without a
    // display.
    if (! juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        GTEST_SKIP() << "needs a display";
    AmplifierComponent& v = ownView();
    v.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    v.setVisible(true);
    auto& selector = v.getModelSelector();
    // The lambdas hold the selector by reference and run one per round of the loop, each against a
    // selector that has just been opened again.
    const std::vector<std::pair<const char*, std::function<void()>>> ways {
        { "the close button", [&] { selector.getCloseButton().triggerClick(); } },
        { "the amplifier's card", [&] { selector.getGrid().selectCell(0, 1); } },
        { "a quick pick", [&] {
             selector.getQuickPickList().onClick();
             // Item ids in the list are the model numbers plus 1000. The synchronous notification
             // runs the list's change handler before the call returns.
             selector.getQuickPickList().setSelectedId(1000 + Praxel::Model::BrelanzaTollanOverdrive,
                                                       juce::sendNotificationSync);
         } },
        { "a click outside", [&] { selector.inputAttemptWhenModal(); } },
    };
    for (const auto& [name, way] : ways)
    {
        SCOPED_TRACE(name);
        // triggerClick only posts the click, so the selector opens during the dispatch that
        // follows and not before.
        v.getModelButton().triggerClick();
        dispatchPendingMessages();
        ASSERT_TRUE(selector.isVisible());
        ASSERT_TRUE(selector.isCurrentlyModal());
        ASSERT_TRUE(selector.isAlwaysOnTop());
        // Counted with the selector already open, so the closing alone must add exactly one; a way
        // of closing that hosted the editor twice would fail.
        const int refreshes = v.getModuleEditorRefreshes();
        way();
        dispatchPendingMessages();
        EXPECT_FALSE(selector.isVisible());
        EXPECT_FALSE(selector.isCurrentlyModal());
        EXPECT_EQ(v.getModuleEditorRefreshes(), refreshes + 1);
        EXPECT_EQ(v.getHostedEditor(), amplifierOf(app())->getEditor());
    }
    // Another broadcaster's message is no closing.
    juce::ChangeBroadcaster other;
    const int refreshes = v.getModuleEditorRefreshes();
    // A direct call reaches the listener at once, so the counter can be compared without
    // dispatching messages.
    v.changeListenerCallback(&other);
    EXPECT_EQ(v.getModuleEditorRefreshes(), refreshes);
    v.removeFromDesktop();
}

// The shade is painted over a plain ground and sampled. Row 224 is the last one in the top
// quarter, since 900 / 4 = 225, and must be untouched. In the bottom row each channel is down to
// three quarters: 200 to 150, 160 to 120 and 120 to 90, with a tolerance of 1 for rounding.
TEST_F(AmplifierView, TheShadeDarkensTheBottomAndLeavesTheTopQuarter)
{
    AmplifierComponent& v = ownView();
    v.setSize(1600, 900);
    const juce::Colour ground(200, 160, 120);
    // Calls paintOverChildren alone, so neither the view's background nor its children colour the
    // samples.
    const juce::Image image = Corvane::test::paintInto(1600, 900, [&](juce::Graphics& g) { v.paintOverChildren(g); },
                                                       ground);
    for (const int y : { 0, 100, 224 })
        EXPECT_EQ(image.getPixelAt(800, y), ground) << y;
    const juce::Colour bottom = image.getPixelAt(800, 899);
    EXPECT_NEAR(bottom.getRed(), 150, 1);
    EXPECT_NEAR(bottom.getGreen(), 120, 1);
    EXPECT_NEAR(bottom.getBlue(), 90, 1);
    // Both ends of the bottom row must equal its middle: the shade does not vary from side to side
    // there.
    EXPECT_EQ(image.getPixelAt(0, 899), bottom);
    EXPECT_EQ(image.getPixelAt(1599, 899), bottom);
}

TEST_F(AmplifierView, ASaveThatFailsSaysWhyInAnErrorAlertOverTheEditor)
{
    const juce::File folder = Corvane::juce_ext::toJuce(PluginProperties::getModelSettingsFolder());
    ASSERT_TRUE(folder.deleteRecursively());
    // The parent folder has to exist, or the blocking file could not be written in the next step.
    ASSERT_TRUE(folder.getParentDirectory().createDirectory());
    // A file stands where the folder should be made.
    ASSERT_TRUE(folder.replaceWithText("not a folder"));

    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    AmplifierComponent& v = e.getAmplifierView();
    // Provokes the failure once directly to learn its message. The alert raised by the menu item
    // must then contain that same text.
    const Corvane::Result expected = app().controller.saveSlotSettingsAsDefault(Slot::Amplifier);
    ASSERT_FALSE(expected.ok);
    ASSERT_TRUE(choose(v.getModuleMenu(), AmplifierComponent::saveDefaultItemText));
    dispatchPendingMessages();

    // The alert is looked for among the editor's children, so one opened as a separate desktop
    // window would not be found.
    juce::AlertWindow* alert = nullptr;
    for (auto* child : e.getChildren())
        if (auto* found = dynamic_cast<juce::AlertWindow*>(child))
            alert = found;
    ASSERT_NE(alert, nullptr) << "the failed save went unsaid";
    EXPECT_EQ(alert->getName(), "Error");
    EXPECT_EQ(alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    juce::StringArray texts, buttons;
    for (auto* child : alert->getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child))
            texts.add(label->getText());
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.add(button->getButtonText());
    }
    EXPECT_TRUE(texts.joinIntoString("|").contains(Corvane::juce_ext::toJuce(expected.message)))
        << texts.joinIntoString("|");
    EXPECT_EQ(buttons, juce::StringArray("Close"));
    EXPECT_TRUE(alert->isCurrentlyModal());
    EXPECT_TRUE(folder.existsAsFile()) << "the file in the way is kept";
    EXPECT_EQ(entriesOf(v.getModuleMenu()), menuOf(true, false)) << "the menu stays as it was";
    // Ends the alert's modal state, which would otherwise outlast the test, and dispatches what
    // follows from that while the editor still exists.
    alert->exitModalState(0);
    dispatchPendingMessages();
    e.removeFromDesktop();
    // Left in place, the file would make every later save of a default fail too.
    folder.deleteFile();
}

TEST_F(AmplifierView, AMenuStillOpenWhenTheViewGoesDoesNothingWhenChosen)
{
    // The area shows a copy of the menu, which may outlive the view.
    const juce::PopupMenu shown = ownView().getModuleMenu();
    view.reset();
    // choose returns true only if the item was enabled and its action ran. The application and its
    // amplifier still exist here, so an empty clipboard means the action noticed that its view was
    // gone.
    ASSERT_TRUE(choose(shown, AmplifierComponent::copyItemText));
    EXPECT_EQ(AmplifierComponent::getClipboard(), nullptr);
    // Nothing is compared after this one: the action has to run and return without its view.
    ASSERT_TRUE(choose(shown, AmplifierComponent::resetDefaultItemText));
}
