/*
 * Drives the editor's top bar through its buttons and selector and compares the result with the
 * banks, the bank file, the session and program metadata, and the questions raised. Tests
 * generally fill a bank, select a preset and only then open the editor, because the bar is checked
 * against that state. Clicks and asynchronous changes travel through the JUCE message queue, so a
 * dispatch or a pump stands between an action and its checks. Most tests answer questions through
 * the fixture's dialogs object; two put the editor on the desktop and answer a real alert window.
 * Tests that need a screen skip themselves when there is none.
 */
#include "TopBarFixture.h"

#include "support/TempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace EditorTest;

namespace
{
constexpr int probe = 0; // a host parameter every program carries

// JUCE reports a null primary display on a machine without a screen, and the tests that put a
// component on the desktop use this to skip.
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Presses a button and returns once its handler has run. A disabled juce::Button ignores
// triggerClick(), so that case calls the editor's handler directly, which leaves the button's
// toggle state as it was.
void click(Editor& e, juce::Button& button)
{
    // The idle tick disables stepping in a bank of one; the handler itself is what is tested then.
    if (button.isEnabled())
    {
        // Only posts a message; the handler runs during the dispatch that follows.
        button.triggerClick();
        dispatchPendingMessages();
    }
    else
        e.buttonClicked(&button);
}

// Stands in for the standalone program's main window on the desktop.
class FakeStandaloneWindow : public juce::Component, public StandaloneWindowAccess
{
public:
    FakeStandaloneWindow()
    {
        setSize(200, 100);
        // juce::Desktop lists only components that were added to it, so the window has to be there
        // before anything looks for it.
        addToDesktop(0);
    }
    ~FakeStandaloneWindow() override { removeFromDesktop(); }
    bool isInputMuted() const override { return muted; }
    // Counts instead of opening a dialog, so a test can tell one request from none or from two.
    void showAudioSettingsDialog() override { ++dialogsShown; }

    bool muted = false;
    int dialogsShown = 0;
};
} // namespace

// Each row builds a bank of n presets, starts at index c and steps once. Stepping wraps: with five
// presets, previous from 0 gives 4 and next from 4 gives 0. Discarding a temporary preset also
// removes it, so "next, yes" from index 1 of three stays at index 1, where Bank 3 has moved down
// from 2, while "previous, yes" goes to Bank 1 at 0. "No" changes nothing, and a preset alone in
// its bank raises no question.
TEST_F(TopBarTest, PreviousAndNextStepWithinTheBank)
{
    // How the row prepares the preset being left: stored gets a changed parameter value only,
    // modified also gets an explicit setModified(), and temporary gets setTemporary(true) and no
    // parameter change.
    enum Outgoing
    {
        stored,
        modified,
        temporary
    };
    const struct
    {
        const char* what;
        int n, c;
        Outgoing outgoing;
        int direction;
        const char* answer; // null: no question
        int expectedIndex;   // the current index after
        const char* expectedName;
        int expectedCount;
    } cases[] = {
        { "previous from the first", 5, 0, stored, -1, nullptr, 4, "Bank 5", 5 },
        { "next from the last", 5, 4, stored, +1, nullptr, 0, "Bank 1", 5 },
        { "next from a modified one", 5, 2, modified, +1, nullptr, 3, "Bank 4", 5 },
        { "next from a temporary one, yes", 3, 1, temporary, +1, "Yes", 1, "Bank 3", 2 },
        { "previous from a temporary one, yes", 3, 1, temporary, -1, "Yes", 0, "Bank 1", 2 },
        { "next from a temporary one, no", 3, 1, temporary, +1, "No", 1, "Temporary", 3 },
        { "a temporary one alone", 1, 0, temporary, +1, nullptr, 0, "Temporary", 1 },
        { "a stored one alone", 1, 0, stored, +1, nullptr, 0, "Bank 1", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The rows share one fixture, so the editor goes before the banks it displays are removed,
        // and the presets folder is emptied before a new bank is added.
        closeEditor();
        banks().removeAllBanks();
        emptyPresetsFolder();
        std::vector<juce::String> names;
        for (int i = 0; i < c.n; ++i)
            names.push_back(c.outgoing == temporary && i == c.c ? juce::String("Temporary")
                                                                 : "Bank " + juce::String(i + 1));
        addBank("Bank", names, false);
        if (c.outgoing == temporary)
            banks().getBank(0).getProgram(c.c).setTemporary(true);
        storeBank(0);
        select(0, c.c);
        Editor& e = openTopBar();
        // Read after storeBank() and before the step, so that any write made by stepping shows up
        // as a difference.
        const std::string fileBefore = readBytes(bankFile(0));
        const float saved = banks().getBank(0).getProgram(c.c).getParameterValue(probe);
        if (c.outgoing != temporary)
        {
            // Moves the value well away from the saved one, whatever that is within 0 to 1: 0.5
            // becomes 0.9 and 0.6 becomes 0.1, so the gap is at least 0.4 and the later
            // comparisons cannot pass by accident.
            banks().getBank(0).getProgram(c.c).setParameterValue(probe, saved > 0.5f ? 0.1f : 0.9f);
            if (c.outgoing == modified)
                banks().getBank(0).getProgram(c.c).setModified();
        }

        // The cast makes the conditional yield a juce::Button& whichever button the row picks.
        click(e, c.direction < 0 ? static_cast<juce::Button&>(e.getPreviousButton()) : e.getNextButton());
        if (c.answer != nullptr)
        {
            ASSERT_EQ(dialogs->size(), 1u);
            EXPECT_EQ(dialogs->front().title, "Warning");
            EXPECT_EQ(dialogs->front().text,
                      "Current Preset is not saved and will be discarded, do you want to continue?");
            dialogs->press(c.answer);
        }
        EXPECT_TRUE(dialogs->isEmpty()) << "no other question";
        ASSERT_EQ(banks().getNumBanks(), 1);
        EXPECT_EQ(banks().getBank(0).getNumPrograms(), c.expectedCount);
        // These two stop the test rather than record a failure, because the name checks below mean
        // something only while the index lies inside the bank.
        ASSERT_GE(currentPreset(), 0);
        ASSERT_LT(currentPreset(), banks().getBank(0).getNumPrograms()) << "the current index names a preset";
        EXPECT_EQ(currentPreset(), c.expectedIndex);
        EXPECT_EQ(currentName(), c.expectedName);
        EXPECT_EQ(e.getPresetSelector().getText(), c.expectedName);
        EXPECT_EQ(readBytes(bankFile(0)), fileBefore) << "the file is left alone";
        // A temporary preset is left out because it has no stored values to return to and "Yes"
        // removes it. In the remaining rows nothing is removed, so the old index still names the
        // preset that was left.
        if (c.outgoing != temporary && c.n > 1)
        {
            const int outgoingIndex = c.c;
            EXPECT_FLOAT_EQ(banks().getBank(0).getProgram(outgoingIndex).getParameterValue(probe), saved)
                << "the outgoing preset is back to its stored values";
            EXPECT_FALSE(banks().getBank(0).getProgram(outgoingIndex).isModified());
        }
        // With a single stored preset the step lands where it started, so the changed value must
        // survive rather than be reloaded.
        if (c.n == 1 && c.outgoing == stored)
        {
            EXPECT_NE(banks().getBank(0).getProgram(0).getParameterValue(probe), saved) << "nothing reloads";
        }
    }
}

// The bank holds two stored presets at 0 and 1 and the temporary one at 2. Saving index 2 leads
// straight to the form for a new preset, while index 1 first asks whether to replace. Cancelling
// the first dialog lets the second size check count one again.
TEST_F(TopBarTest, TheSaveButtonSavesAsNewOrAsksToReplace)
{
    addBank("Mine", 2, false);
    addTemporary(0, "Never saved");
    Editor& e = openTopBar();

    select(0, 2);
    click(e, e.getSaveButton());
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Save Preset");
    EXPECT_NE(dialogs->front().fields, nullptr) << "the form for a new preset";
    dialogs->press("Cancel");

    select(0, 1);
    click(e, e.getSaveButton());
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Save Preset");
    EXPECT_EQ(dialogs->front().text, "Would you like to replace your currently saved preset?");
    EXPECT_EQ(dialogs->front().buttons, juce::StringArray({ "Save", "Save as new Preset", "Cancel" }));
    dialogs->press("Cancel");
}

// The session's routingLocked entry is the lock: it holds the routing's text while locked and is
// null otherwise. The test follows it through locking, a step to a preset with another routing,
// and release.
TEST_F(TopBarTest, TheRoutingLockKeepsTheRoutingAndWritesItBackWhenReleased)
{
    addBank("Mine", 2, false);
    select(0, 0);
    app().setPlayConfigDetails(1, 2, 48000.0, 256);
    Editor& e = openTopBar();
    ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant("MONO/STEREO")).ok);

    // A triggered click flips the toggle state as well as running the handler, and both effects
    // are checked.
    e.getRoutingLockButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE(e.getRoutingLockButton().getToggleState());
    ASSERT_TRUE(session(Text::routingLocked).isString());
    EXPECT_EQ(session(Text::routingLocked).getString(), Corvane::String("MONO/STEREO"));
    EXPECT_EQ(app().getRoutingMode(), Praxel::Routing::monoToStereo);

    // Another preset with its own routing keeps the locked one.
    banks().getBank(0).getProgram(1).setMetadataValue(Corvane::String(Text::routing), Corvane::Variant("STEREO"));
    banks().getBank(0).getProgram(1).markAsSaved();
    click(e, e.getNextButton());
    EXPECT_EQ(currentPreset(), 1);
    EXPECT_EQ(app().getRoutingMode(), Praxel::Routing::monoToStereo) << "the locked routing stays";
    // The selector is checked after an idle tick, here and again after the release, where it must
    // be enabled once more.
    e.onIdle();
    EXPECT_FALSE(e.getRoutingSelector().isEnabled());
    EXPECT_EQ(e.getRoutingSelector().getText(), "MONO/STEREO");

    // Released, the program takes the locked routing: the lock must go first,
    // or the application refuses the write.
    ASSERT_TRUE(app().setSessionMetadata(Text::routingLocked, Corvane::Variant("STEREO")).ok);
    e.getRoutingLockButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE(e.getRoutingLockButton().getToggleState());
    EXPECT_TRUE(session(Text::routingLocked).isNull());
    const Corvane::Variant routing = app().getProgramMetadata(Text::routing);
    ASSERT_TRUE(routing.isString());
    EXPECT_EQ(routing.getString(), Corvane::String("STEREO"));
    e.onIdle();
    EXPECT_TRUE(e.getRoutingSelector().isEnabled());
}

// Covers both directions. A numeric program routing must not become the lock, so the session entry
// stays null. A numeric lock must be cleared on release without replacing the program's "MONO".
TEST_F(TopBarTest, ARoutingOfTheWrongTypeLocksAndWritesNothing)
{
    addBank("Mine", 1, false);
    select(0, 0);
    app().setPlayConfigDetails(1, 2, 48000.0, 256);
    Editor& e = openTopBar();
    ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant(2)).ok);
    // Set without notification, so the handler runs once, from the explicit call on the next line,
    // with the toggle state already in place.
    e.getRoutingLockButton().setToggleState(true, juce::dontSendNotification);
    e.buttonClicked(&e.getRoutingLockButton());
    EXPECT_TRUE(session(Text::routingLocked).isNull());

    ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant("MONO")).ok);
    ASSERT_TRUE(app().setSessionMetadata(Text::routingLocked, Corvane::Variant(7)).ok);
    e.getRoutingLockButton().setToggleState(false, juce::dontSendNotification);
    e.buttonClicked(&e.getRoutingLockButton());
    EXPECT_TRUE(session(Text::routingLocked).isNull());
    ASSERT_TRUE(app().getProgramMetadata(Text::routing).isString());
    EXPECT_EQ(app().getProgramMetadata(Text::routing).getString(), Corvane::String("MONO")) << "kept";
}

// The rows show the item ids: 1 is what a single output falls back to, 2 is "MONO/STEREO" and 3 is
// "STEREO". With one output, items 2 and 3 are disabled and even a "STEREO" program shows 1. A
// text in the wrong case or a number matches no item and leaves the selection at 2.
TEST_F(TopBarTest, TheRoutingSelectorOffersWhatTheOutputsAllow)
{
    addBank("Mine", 1, false);
    select(0, 0);
    const struct
    {
        const char* what;
        int outputs;
        Corvane::Variant routing;
        bool stereoEnabled;
        int selectedBefore;
        int selectedAfter;
    } cases[] = {
        { "one output", 1, Corvane::Variant("STEREO"), false, 3, 1 },
        { "two outputs", 2, Corvane::Variant("STEREO"), true, 1, 3 },
        { "two outputs, mono/stereo", 2, Corvane::Variant("MONO/STEREO"), true, 1, 2 },
        { "an unknown text", 2, Corvane::Variant("stereo"), true, 2, 2 },
        { "a number", 2, Corvane::Variant(1), true, 2, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        closeEditor();
        app().setPlayConfigDetails(1, c.outputs, 48000.0, 256);
        Editor& e = openTopBar();
        ASSERT_TRUE(app().setProgramMetadata(Text::routing, c.routing).ok);
        ComboBoxWithClickCallback& selector = e.getRoutingSelector();
        // The first three rows start from a different id than they expect, so the preparation has
        // to move the selection; the last two start on the expected id because it must not move.
        selector.setSelectedIdQuietly(c.selectedBefore);
        e.getTopBar().prepareRoutingSelector();
        dispatchPendingMessages();
        EXPECT_EQ(selector.isItemEnabled(2), c.stereoEnabled);
        EXPECT_EQ(selector.isItemEnabled(3), c.stereoEnabled);
        EXPECT_EQ(selector.getSelectedId(), c.selectedAfter);
        // Bringing the selector in line with the program must not count as a user's choice, which
        // would write metadata back.
        EXPECT_FALSE(selector.isChangePending());
    }

    // A choice writes the item's text.
    Editor& e = *editor;
    // Uses the editor left open by the last row, which has two outputs and id 2 selected, so id 3
    // is enabled and is a real change. The notification is asynchronous, hence the dispatch before
    // the metadata is read.
    e.getRoutingSelector().setSelectedId(3, juce::sendNotificationAsync);
    dispatchPendingMessages();
    const Corvane::Variant routing = app().getProgramMetadata(Text::routing);
    ASSERT_TRUE(routing.isString());
    EXPECT_EQ(routing.getString(), Corvane::String("STEREO"));
    EXPECT_EQ(app().getRoutingMode(), Praxel::Routing::stereo);
}

TEST_F(TopBarTest, TheMidiAndTunerButtonsShowAndHideTheirPopups)
{
    addBank("Mine", 1, false);
    select(0, 0);
    Editor& e = openTopBar();
    const struct
    {
        const char* what;
        juce::Button& button;
        juce::Component& popup;
    } cases[] = {
        { "MIDI", e.getMidiButton(), e.getMidiSettingsPopup() },
        { "tuner", e.getTunerButton(), e.getTunerPopup() },
    };
    // The first click must show the popup and the second must hide it, starting from hidden; the
    // table holds references into the editor, which therefore stays open throughout.
    for (const auto& c : cases)
    {
        ASSERT_FALSE(c.popup.isVisible()) << c.what;
        click(e, c.button);
        EXPECT_TRUE(c.popup.isVisible()) << c.what;
        click(e, c.button);
        EXPECT_FALSE(c.popup.isVisible()) << c.what;
    }
}

TEST_F(TopBarTest, TheSettingsMenuOfAPlugInHoldsTheManualOnly)
{
    addBank("Mine", 1, false);
    select(0, 0);
    Editor& e = openTopBar();
    const juce::PopupMenu menu = e.getTopBar().buildSettingsMenu(false, false);
    const auto items = itemsOf(menu);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->text, "User Manual");
    EXPECT_TRUE(items[0]->isEnabled);
    EXPECT_FALSE(items[0]->isTicked);

    // Has to exist before the first launch, since it collects the targets in order: the manual
    // from the menu action, then the site from the logo.
    LaunchRecorder launched;
    items[0]->action();
    e.getLogoButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_EQ(launched.targets.size(), 2);
    EXPECT_EQ(launched.targets[0], Corvane::juce_ext::toJuce(PluginProperties::getUserManualUrl()));
    EXPECT_EQ(launched.targets[1], "https://varrowen.example.com");
    // It opens at the mouse, not over the area between the screen's corner and the mouse.
    const juce::PopupMenu::Options options = TopBarActions::settingsMenuOptions({ 700, 300 });
    // An empty rectangle at the mouse position: the point (700, 300) with no width or height.
    EXPECT_EQ(options.getTargetScreenArea(), juce::Rectangle<int>(700, 300, 0, 0));
    EXPECT_EQ(options.getItemThatMustBeVisible(), 0);
    EXPECT_EQ(options.getMinimumWidth(), 128);
    EXPECT_EQ(options.getMaximumNumColumns(), 28);

    // Outside the standalone program the dialog is nobody's to show.
    TopBarActions::showStandaloneAudioSettingsDialog();
}

TEST_F(TopBarTest, TheStandaloneSettingsMenuOpensTheAudioSettingsOnce)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the window lookup needs a display";
    addBank("Mine", 1, false);
    select(0, 0);
    StandaloneScope standalone;
    FakeStandaloneWindow window;
    Editor& e = openTopBar();
    // The muted flag adds a mark to the first item and changes nothing else: the same three
    // entries are expected both times.
    for (const bool muted : { false, true })
    {
        const juce::PopupMenu menu = e.getTopBar().buildSettingsMenu(true, muted);
        const auto items = itemsOf(menu);
        ASSERT_EQ(items.size(), 3u) << muted;
        EXPECT_EQ(items[0]->text, "Audio/MIDI Settings");
        EXPECT_TRUE(items[1]->isSeparator);
        EXPECT_EQ(items[2]->text, "User Manual");
        // Asserted because the muted branch goes on to dereference the image.
        ASSERT_EQ(items[0]->image != nullptr, muted);
        if (muted)
        {
            const juce::Rectangle<float> box = items[0]->image->getDrawableBounds();
            EXPECT_FLOAT_EQ(box.getWidth(), 8.0f);
            EXPECT_FLOAT_EQ(box.getHeight(), 8.0f);
            const auto* circle = dynamic_cast<const juce::DrawablePath*>(items[0]->image.get());
            ASSERT_NE(circle, nullptr);
            EXPECT_EQ(circle->getFill().colour, juce::Colours::red);
        }
    }
    const juce::PopupMenu menu = e.getTopBar().buildSettingsMenu(true, false);
    findItem(menu, "Audio/MIDI Settings")->action();
    dispatchPendingMessages();
    EXPECT_EQ(window.dialogsShown, 1);
}

// The product's own alert over the editor: the question comes before the step,
// and its "Yes" makes the step.
TEST_F(TopBarTest, NextAsksInTheProductsAlertBeforeDiscardingAPresetNeverSaved)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the alert is a window";
    // Index 1 is the unsaved preset between two ordinary ones, so after "Yes" two presets remain
    // and the current name is "Bank 3".
    addBank("Bank", std::vector<juce::String>{ "Bank 1", "Temporary", "Bank 3" }, false);
    banks().getBank(0).getProgram(1).setTemporary(true);
    select(0, 1);
    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    // Lets the editor update its buttons first: triggerClick() has no effect on a disabled one,
    // and this test does not use the click() helper.
    e.onIdle();
    // The alert is a child of the editor. The search runs from the topmost child down and accepts
    // only a visible one, so an alert already hidden counts as closed.
    const auto openAlert = [&e]() -> juce::AlertWindow*
    {
        for (int i = e.getNumChildComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(e.getChildComponent(i)); alert != nullptr && alert->isVisible())
                return alert;
        return nullptr;
    };
    e.getNextButton().triggerClick();
    pumpUntil([&] { return openAlert() != nullptr; });
    juce::AlertWindow* alert = openAlert();
    ASSERT_NE(alert, nullptr) << "the question shows over the editor";
    EXPECT_EQ(alert->getName(), "Warning");
    EXPECT_EQ(alert->getNumButtons(), 2);
    EXPECT_EQ(currentPreset(), 1) << "nothing changes before the answer";
    // Finds the button by its text. From here on the alert may be deleted, so the pointer is not
    // used again and openAlert() looks afresh.
    alert->triggerButtonClick("Yes");
    EXPECT_TRUE(pumpUntil([&] { return openAlert() == nullptr; }));
    EXPECT_EQ(banks().getBank(0).getNumPrograms(), 2);
    EXPECT_EQ(currentName(), "Bank 3");
    e.removeFromDesktop();
}

namespace
{
// What the process writes to its standard error while it lives.
class CapturedStandardError
{
public:
    // Redirects descriptor 2 itself rather than a C++ stream, so output from child processes,
    // which inherit the descriptor, is captured too. The original is kept as a duplicate in saved.
    explicit CapturedStandardError(const std::string& file)
        : path(file), saved(dup(STDERR_FILENO))
    {
        // Text still buffered from before belongs to the old target and must leave before the
        // switch.
        std::fflush(stderr);
        const int into = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptor 2 now refers to the file on its own, so the extra descriptor can be closed
        // without ending the capture.
        dup2(into, STDERR_FILENO);
        close(into);
    }
    ~CapturedStandardError() { restore(); }
    // A copy would share the saved descriptor, and both objects would try to restore and close it.
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    // Ends the capture before reading, so whatever is written afterwards goes to the original
    // target and not into the result.
    std::string text()
    {
        restore();
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    void restore()
    {
        // Makes a second call harmless: the destructor runs this again after text() has already
        // restored the descriptor.
        if (saved < 0)
            return;
        // Flushed while descriptor 2 still points at the file, or buffered text would miss the
        // capture and appear on the console.
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
    }

    std::string path;
    int saved;
};

// Writes an executable shell script. The stream is a temporary that closes at the end of its
// statement, so the file is complete and no longer open for writing when it is made executable and
// later run.
void writeProgram(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0700);
}
} // namespace

// The manual and the logo on machines with no browser, with one that fails
// (and says so on its error output) and with one that works: the address is
// shown in an alert when no browser opened it, and nothing reaches the console.
TEST_F(TopBarTest, TheManualAndTheLogoShowTheirAddressWhenNoBrowserOpensIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the alert is a window";
    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    // Looks for a visible alert among the editor's children, topmost first; null means none is
    // open.
    const auto openAlert = [&e]() -> juce::AlertWindow*
    {
        for (int i = e.getNumChildComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(e.getChildComponent(i)); alert != nullptr && alert->isVisible())
                return alert;
        return nullptr;
    };
    const juce::PopupMenu menu = e.getTopBar().buildSettingsMenu(false, false);
    const auto items = itemsOf(menu);
    ASSERT_EQ(items.size(), 1u);
    const juce::String manual = Corvane::juce_ext::toJuce(PluginProperties::getUserManualUrl());
    const juce::String site = "https://varrowen.example.com";

    // browser is the body of the xdg-open script, or null to leave the folder without one. opens
    // says whether the address should reach the script instead of an alert.
    const struct
    {
        const char* machine;
        const char* browser;
        bool opens;
    } machines[] = {
        { "no browser", nullptr, false },
        { "a browser that fails", "echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false },
        // Only the shell's own commands: the PATH holds nothing else.
        { "a browser that works", "echo \"$1\" >> \"$0.opened\"\n", true },
    };
    for (const auto& machine : machines)
    {
        SCOPED_TRACE(machine.machine);
        // Declared first so that it is destroyed last: standard error and PATH are put back before
        // the folder holding the capture file and the script goes.
        const Corvane::test::TempFolder bin;
        if (machine.browser != nullptr)
            writeProgram(bin.path + "/xdg-open", machine.browser);
        // PATH names only this folder, so a browser installed on the test machine cannot be found.
        // The script still starts because its first line gives the shell's full path.
        const Corvane::test::ScopedEnvironment path("PATH", bin.path);
        // In place before any launch, since a child process receives the descriptor as it is when
        // it starts.
        CapturedStandardError errors(bin.path + "/stderr.txt");
        // Runs both launches against the same machine. The bound name click hides the helper of
        // that name inside the loop; the logo's version only posts a message, which the pumping
        // below delivers.
        for (const auto& [what, target, click] :
             { std::tuple<const char*, juce::String, std::function<void()>> { "the manual", manual, [&] { items[0]->action(); } },
               { "the logo", site, [&] { e.getLogoButton().triggerClick(); } } })
        {
            // Clang 14 cannot capture a structured binding in a lambda.
            const juce::String address = target;
            SCOPED_TRACE(what);
            click();
            if (machine.opens)
            {
                // The script is a separate process and may finish later, so the test waits for its
                // record. The script appends its first argument to a file named after itself,
                // which puts xdg-open.opened in this folder.
                EXPECT_TRUE(pumpUntil([&] {
                    return juce::File(bin.path + "/xdg-open.opened").loadFileAsString().contains(address);
                }));
                // Gives an alert that was queued by mistake the chance to appear before its
                // absence is checked.
                dispatchPendingMessages();
                EXPECT_EQ(openAlert(), nullptr);
                continue;
            }
            ASSERT_TRUE(pumpUntil([&] { return openAlert() != nullptr; }));
            juce::AlertWindow* alert = openAlert();
            // Gathers the text of every label in the alert, so the check does not depend on which
            // one carries the address.
            juce::StringArray texts;
            for (auto* child : alert->getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child))
                    texts.add(label->getText());
            EXPECT_TRUE(texts.joinIntoString("|").contains(address)) << texts.joinIntoString("|");
            alert->triggerButtonClick("OK");
            // The alert must be gone before the next launch, or the next wait would find this one
            // and pass too early.
            EXPECT_TRUE(pumpUntil([&] { return openAlert() == nullptr; }));
        }
        // Checked after both launches. For the failing browser this means that its own message on
        // standard error must not come through.
        EXPECT_EQ(errors.text(), "");
    }
    e.removeFromDesktop();
}
