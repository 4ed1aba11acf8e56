/*
 * Opens the editor, changes one source of its state (the session, the program bank, the play head,
 * a window or the looper), runs the idle tick by hand with onIdle() and compares the result. The
 * tick works in both directions: it refreshes the controls from the processor and the session, and
 * it switches the tuner and the looper's bypass in the processor. A change is therefore followed
 * by a tick before its effect is checked. The processor outlives the editor, so tests that lend it
 * a local object close the editor and take the object back before they return.
 */
#include "MainEditorFixture.h"

#include "framework/juce_ext/JuceConversions.h"
#include "support/ScriptedPlayHead.h"

#include <functional>

using namespace EditorTest;

namespace
{
using Corvane::test::ScriptedPlayHead;

// Stands in for the standalone program's main window.
class FakeStandaloneWindow : public juce::Component, public StandaloneWindowAccess
{
public:
    // Creating the object is enough for the tick's lookup to find a window, as the constructor
    // puts it on the desktop and shows it. JUCE's component destructor takes it off again, so the
    // object's scope decides how long there is a window to find.
    FakeStandaloneWindow()
    {
        setSize(100, 60);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }
    bool isInputMuted() const override { return muted; }
    void showAudioSettingsDialog() override { ++dialogs; }
    bool muted = false;
    int dialogs = 0;
};

void showOnDesktop(Editor& e)
{
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The tuner's state as the processor holds it, 0 for off and 1 for on, which lets a test tell a
// running tuner from a visible one.
float tunerStatus(PraxelAudioApplication& app)
{
    return app.tuner.getParameterValue(Corvane::GuitarTuner::statusParameter);
}
} // namespace

TEST_F(MainEditorTest, RoutingControlsFollowTheProgramTheLockAndTheOutputs)
{
    const struct
    {
        const char* what;
        int outputs;
        const char* routing;
        // A routing name locks the editor to that routing; a null variant means unlocked.
        Corvane::Variant locked;
        // The text left after the outputs and the lock have had their say: a STEREO program on one
        // output shows MONO, and a MONO program locked to STEREO shows STEREO.
        const char* shown;
        bool enabled;
    } cases[] = {
        { "stereo rig", 2, "STEREO", Corvane::Variant(), "STEREO", true },
        { "mono in, stereo out", 2, "MONO/STEREO", Corvane::Variant(), "MONO/STEREO", true },
        { "one output", 1, "STEREO", Corvane::Variant(), "MONO", true },
        { "locked", 2, "MONO", Corvane::Variant("STEREO"), "STEREO", false },
    };
    for (const auto& c : cases)
    {
        // The editor goes before the processor it belongs to. The outputs, the program and the
        // lock are then set before the next editor opens, so its first tick already finds the
        // whole case in place.
        closeEditor();
        application.reset();
        app().setPlayConfigDetails(1, c.outputs, 48000.0, 256);
        ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant(c.routing)).ok) << c.what;
        setSession(Text::routingLocked, c.locked);
        Editor& e = openEditor();
        e.onIdle();
        EXPECT_EQ(e.getRoutingSelector().getText(), c.shown) << c.what;
        EXPECT_EQ(e.getRoutingSelector().isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(e.getRoutingLockButton().getToggleState(), ! c.locked.isNull()) << c.what;
        EXPECT_FALSE(e.getRoutingSelector().isChangePending()) << c.what << ": shown without a pending change";
        // Unlocking enables the selector and shows the program's routing again.
        setSession(Text::routingLocked, Corvane::Variant());
        e.onIdle();
        EXPECT_TRUE(e.getRoutingSelector().isEnabled()) << c.what;
        EXPECT_FALSE(e.getRoutingLockButton().getToggleState()) << c.what;
    }
}

// The program still says MONO while the pick waits, so a tick that refreshed the selector from the
// program would lose the choice. setSelectedId() changes the text at once and leaves the
// notification to the message loop; the pending flag covers the time between.
TEST_F(MainEditorTest, AChoiceStillPendingSurvivesATick)
{
    app().setPlayConfigDetails(1, 2, 48000.0, 256);
    ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant("MONO")).ok);
    Editor& e = openEditor();
    e.onIdle();
    ASSERT_EQ(e.getRoutingSelector().getText(), "MONO");
    // The user's pick, whose notification has not been delivered yet.
    e.getRoutingSelector().setSelectedId(3, juce::sendNotificationAsync);
    ASSERT_TRUE(e.getRoutingSelector().isChangePending());
    e.onIdle();
    EXPECT_EQ(e.getRoutingSelector().getText(), "STEREO") << "the tick leaves the pick alone";
    dispatchPendingMessages();
    EXPECT_FALSE(e.getRoutingSelector().isChangePending());
}

TEST_F(MainEditorTest, PresetControlsFollowTheCurrentBank)
{
    Editor& e = openEditor();
    Corvane::ProgramBank& bank = app().getProgramBankAggregator().getCurrentBank();
    // Removing from the end keeps the remaining indices valid, and stopping at one leaves a
    // current program for the checks below.
    while (bank.getNumPrograms() > 1)
        bank.removeProgram(bank.getNumPrograms() - 1);
    e.onIdle();
    EXPECT_FALSE(e.getNextButton().isEnabled());
    EXPECT_FALSE(e.getPreviousButton().isEnabled());
    EXPECT_TRUE(e.getSaveButton().isEnabled());
    EXPECT_TRUE(e.getPresetSelector().isEnabled());
    EXPECT_FALSE(e.getBusyIndicator().isVisible());
    EXPECT_EQ(e.getPresetSelector().findColour(juce::ComboBox::arrowColourId), juce::Colours::whitesmoke);

    // A writable copy: the factory preset keeps its name.
    bank.addProgram(Corvane::Program::createCopyNamed("Second", bank.getProgram(0)), false);
    e.onIdle();
    // With two programs the current one sits at an end of the bank, yet both buttons are enabled:
    // what counts is that there is another program, not the position.
    EXPECT_TRUE(e.getNextButton().isEnabled());
    EXPECT_TRUE(e.getPreviousButton().isEnabled());

    bank.getCurrentProgram().setTemporary(true);
    e.onIdle();
    EXPECT_EQ(e.getPresetSelector().findColour(juce::ComboBox::arrowColourId), juce::Colours::red);
    bank.getCurrentProgram().setTemporary(false);
    e.onIdle();
    EXPECT_EQ(e.getPresetSelector().findColour(juce::ComboBox::arrowColourId), juce::Colours::whitesmoke);
}

TEST_F(MainEditorTest, TheTunerRunsOnlyWhileOneOfItsViewsShows)
{
    if (! hasDisplay())
        GTEST_SKIP() << "showing needs a display";
    Editor& e = openEditor();
    showOnDesktop(e);
    e.onIdle();
    EXPECT_FLOAT_EQ(tunerStatus(app()), 0.0f);
    EXPECT_FALSE(e.getMiniTuner().isVisible());

    setSession(Text::tunerMiniVisibility, Corvane::Variant(true));
    e.onIdle();
    EXPECT_TRUE(e.getMiniTuner().isVisible());
    // The mini tuner's visibility is checked after one tick and the tuner's status after a second,
    // so the two need not change in the same tick. Hiding it at the end of the test gets two ticks
    // as well.
    e.onIdle();
    EXPECT_FLOAT_EQ(tunerStatus(app()), 1.0f) << "the mini tuner turned it on";

    // The popup hides the mini tuner while it shows.
    e.toggleTunerVisibility();
    e.onIdle();
    EXPECT_TRUE(e.getTunerPopup().isVisible());
    EXPECT_FALSE(e.getMiniTuner().isVisible());
    EXPECT_FLOAT_EQ(tunerStatus(app()), 1.0f);
    e.toggleTunerVisibility();
    e.onIdle();
    EXPECT_FALSE(e.getTunerPopup().isVisible());
    EXPECT_TRUE(e.getMiniTuner().isVisible()) << "back once the popup closed";

    setSession(Text::tunerMiniVisibility, Corvane::Variant(false));
    e.onIdle();
    e.onIdle();
    EXPECT_FALSE(e.getMiniTuner().isVisible());
    EXPECT_FLOAT_EQ(tunerStatus(app()), 0.0f) << "both views hidden";
}

TEST_F(MainEditorTest, TheStandaloneTempoFieldShowsThePlayHeadsTempo)
{
    StandaloneScope standalone;
    ScriptedPlayHead head;
    Editor& e = openEditor();
    ASSERT_TRUE(e.getTempoField().isVisible());
    app().setPlayHead(&head);
    const struct
    {
        // A tempo of 0 shows as 120.0, not as 0.0 or the 97.3 of the case before. The others are
        // rounded to one decimal, so 60.04 becomes 60.0.
        double bpm;
        const char* shown;
    } cases[] = { { 97.26, "97.3" }, { 0.0, "120.0" }, { 200.0, "200.0" }, { 60.04, "60.0" } };
    for (const auto& c : cases)
    {
        head.bpm = c.bpm;
        // Polled after the head's tempo has changed and before the tick, so that the tick finds
        // the new position.
        app().getPlayHeadPosition();
        e.onIdle();
        EXPECT_EQ(e.getTempoField().getText(), c.shown) << c.bpm;
    }
    closeEditor();
    // The head is a local of this test while the processor lives on in the fixture. JUCE keeps the
    // bare pointer, which would dangle after the return.
    app().setPlayHead(nullptr);
}

TEST_F(MainEditorTest, TheTempoFieldStaysOutOfThePlugIn)
{
    ScriptedPlayHead head;
    // The head does report a tempo, so the hidden and empty field below comes from the missing
    // StandaloneScope and not from a lack of data.
    head.bpm = 97.26;
    app().setPlayHead(&head);
    Editor& e = openEditor();
    app().getPlayHeadPosition();
    e.onIdle();
    EXPECT_FALSE(e.getTempoField().isVisible());
    EXPECT_EQ(e.getTempoField().getText(), "");
    closeEditor();
    app().setPlayHead(nullptr);
}

TEST_F(MainEditorTest, AMutedStandaloneInputShowsARedBadge)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the window lookup needs a display";
    {
        // Outside the standalone program a window is never asked.
        FakeStandaloneWindow window;
        // Muted, so that the false below can only come from not running standalone. The block also
        // ends this window before the standalone part, whose first check needs there to be none.
        window.muted = true;
        EXPECT_FALSE(isStandaloneInputMuted());
    }
    StandaloneScope standalone;
    Editor& e = openEditor();
    e.onIdle();
    EXPECT_FALSE(e.getSettingsButton().isNotificationBadgeVisible()) << "no window";

    FakeStandaloneWindow window;
    window.muted = true;
    e.onIdle();
    EXPECT_TRUE(e.getSettingsButton().isNotificationBadgeVisible());
    window.muted = false;
    e.onIdle();
    EXPECT_FALSE(e.getSettingsButton().isNotificationBadgeVisible());
}

TEST_F(MainEditorTest, TheHiddenLooperIsBypassedUnlessItPlaysOrRecords)
{
    Editor& e = openEditor();
    const struct
    {
        // State 2 bypasses the hidden looper, while 0 and 1 keep it running. Ending on 2 again
        // shows that the bypass comes back after it was lifted.
        int transport;
        int bypassed;
    } cases[] = { { 2, 1 }, { 0, 0 }, { 1, 0 }, { 2, 1 } };
    for (const auto& c : cases)
    {
        app().looper.setTransportState(c.transport);
        e.onIdle();
        EXPECT_EQ(app().looper.getBypassed(), c.bypassed) << "transport " << c.transport;
    }
}
