/*
 * Drives a MIDI learn from start to finish with the editor open and checks the alert that goes
 * with it. startLearn begins the learn; an editor tick then shows the alert as a modal window, and
 * a control change, the Cancel button or closing the editor ends it. The checks look from three
 * sides: the application's learning state, JUCE's modal component and the X server's view of the
 * window.
 */
#include "MainEditorFixture.h"

// Last: Xlib defines names that other headers use.
#include "support/TestDisplay.h"
#undef KeyPress

using namespace EditorTest;

namespace
{
class MidiLearnAlertTest : public MainEditorTest
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running as well.
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "a modal alert needs a display";
        app().prepareToPlay(48000.0, 256);
    }

    void startLearn() { app().startMidiLearn(0, 5, 0.0f, 1.0f, Corvane::Variant(), false, nullptr); }

    // A control change arriving through the audio callback.
    void sendControlChange()
    {
        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // Channel 1, controller 21, value 100; the lookups with findBinding ask for the same 21.
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 21, 100), 0);
        app().processBlock(buffer, midi);
        app().handlePendingMidiEvents();
    }

    bool alertIsModal(Editor& e)
    {
        // The null test comes first because with no alert and nothing modal both pointers are null
        // and would compare equal.
        return e.getMidiLearnAlert() != nullptr
               && juce::Component::getCurrentlyModalComponent() == e.getMidiLearnAlert();
    }
};

juce::Button* cancelButton(juce::Component& alert)
{
    // Looks at direct children only and gives null when none is a button labelled Cancel.
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == "Cancel")
            return button;
    return nullptr;
}
} // namespace

// What the X server says of the alert's own window.
static bool alertWindowIsMapped(Editor& e)
{
    if (e.getMidiLearnAlert() == nullptr)
        return false;
    juce::ComponentPeer* peer = e.getMidiLearnAlert()->getPeer();
    if (peer == nullptr)
        return false;
    ::Display* display = XOpenDisplay(nullptr);
    XWindowAttributes attributes {};
    // Asked over a connection of its own. A return of 0 means that the query failed, which counts
    // as not mapped.
    const bool known = XGetWindowAttributes(display, reinterpret_cast<::Window>(peer->getNativeHandle()), &attributes) != 0;
    XCloseDisplay(display);
    return known && attributes.map_state != IsUnmapped;
}

// Every desktop window stands on the host's screen, and on a display without
// a window manager making one can take the host down: the editor, its views
// and its popups make none until one is to be shown.
TEST_F(MidiLearnAlertTest, NoDesktopWindowIsMadeBeforeOneIsShown)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // The later counts are relative to this one, so components already on the desktop do not upset
    // them.
    const int before = desktop.getNumComponents();
    Editor& e = openEditor();
    e.onIdle();
    EXPECT_EQ(desktop.getNumComponents(), before) << "the editor alone";
    EXPECT_EQ(e.getMidiLearnAlert(), nullptr);

    for (int view = 0; view < 5; ++view)
    {
        e.showView(view);
        e.onIdle();
    }
    for (juce::Component* popup : { static_cast<juce::Component*>(&e.getMidiSettingsPopup()),
                                    static_cast<juce::Component*>(&e.getTempoPopup()),
                                    static_cast<juce::Component*>(&e.getTunerPopup()),
                                    static_cast<juce::Component*>(&e.getMiniTuner()),
                                    static_cast<juce::Component*>(&e.getPresetMetafieldsEditor()),
                                    static_cast<juce::Component*>(&e.getSoftwareUpdateView()),
                                    static_cast<juce::Component*>(&e.getLooperView()) })
    {
        popup->setVisible(true);
        e.onIdle();
        popup->setVisible(false);
    }
    EXPECT_EQ(desktop.getNumComponents(), before) << "views and popups shown inside the editor";

    startLearn();
    e.onIdle();
    ASSERT_NE(e.getMidiLearnAlert(), nullptr) << "the first learn builds the alert";
    EXPECT_EQ(desktop.getNumComponents(), before + 1) << "the alert in a window of its own";
    EXPECT_TRUE(e.getMidiLearnAlert()->isAlwaysOnTop());
    closeEditor();
    EXPECT_EQ(desktop.getNumComponents(), before) << "the alert goes with the editor";
}

TEST_F(MidiLearnAlertTest, ALearnShowsTheAlertUntilAControllerCompletesIt)
{
    Editor& e = openEditor();
    e.onIdle();
    EXPECT_FALSE(alertIsModal(e));
    EXPECT_FALSE(alertWindowIsMapped(e)) << "no stray alert window while nothing is learnt";

    startLearn();
    ASSERT_TRUE(app().isMidiLearning());
    e.onIdle();
    ASSERT_TRUE(alertIsModal(e)) << "the next tick shows it";
    EXPECT_TRUE(alertWindowIsMapped(e));
    EXPECT_EQ(e.getMidiLearnAlert()->getName(), "MIDI Binding");
    e.onIdle();
    EXPECT_TRUE(alertIsModal(e)) << "shown once";

    sendControlChange();
    EXPECT_FALSE(app().isMidiLearning());
    e.onIdle();
    dispatchPendingMessages();
    EXPECT_FALSE(alertIsModal(e));
    EXPECT_FALSE(e.getMidiLearnAlert()->isVisible());
    // The server works in its own time, so this polls, for up to 10 seconds by default, instead of
    // looking once.
    EXPECT_TRUE(pumpUntil([&] { return ! alertWindowIsMapped(e); })) << "the alert's window is unmapped";
    EXPECT_EQ(e.getMidiSettingsPopup().getTableRefreshes(), 1) << "the new binding shows in the tables";
    EXPECT_FALSE(app().getMidiLearnHandler()->findBinding(0, 0, 5, 21).isEmpty());
}

TEST_F(MidiLearnAlertTest, CancelEndsTheLearnWithoutRefreshingTheTables)
{
    Editor& e = openEditor();
    startLearn();
    e.onIdle();
    ASSERT_TRUE(alertIsModal(e));
    juce::Button* cancel = cancelButton(*e.getMidiLearnAlert());
    ASSERT_NE(cancel, nullptr);
    // triggerClick posts the click as a message, so it takes effect in the dispatch that follows.
    cancel->triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE(app().isMidiLearning());
    EXPECT_FALSE(alertIsModal(e));
    EXPECT_FALSE(e.getMidiLearnAlert()->isVisible());
    // No binding was made, so the count stays at zero, against one after a completed learn.
    EXPECT_EQ(e.getMidiSettingsPopup().getTableRefreshes(), 0);

    // A controller moved afterwards binds nothing.
    sendControlChange();
    EXPECT_TRUE(app().getMidiLearnHandler()->findBinding(0, 0, 5, 21).isEmpty());
}

TEST_F(MidiLearnAlertTest, ClosingTheEditorWhileTheAlertWaitsEndsTheLearn)
{
    Editor& e = openEditor();
    startLearn();
    e.onIdle();
    ASSERT_TRUE(alertIsModal(e));
    // The alert is still modal at this point, so the close has to end both the learn and the modal
    // state without a click.
    closeEditor();
    dispatchPendingMessages();
    EXPECT_FALSE(app().isMidiLearning());
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);

    // The next editor starts without an alert.
    Editor& next = openEditor();
    // A tick showed the alert earlier, so a learn left over from the first editor would bring it
    // up here.
    next.onIdle();
    EXPECT_FALSE(alertIsModal(next));
}
