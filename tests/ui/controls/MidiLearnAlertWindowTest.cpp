/*
 * Opens the MIDI learn alert as a modal window and ends it by its Cancel button, by Escape and by
 * a click on another window; all three must give the result 1. Each round enters the modal state,
 * pumps messages so the alert is up, acts, then pumps until the callback has delivered the result.
 */
#include "ControlsFixture.h"

#include "support/PeerInput.h"
#include "ui/controls/MidiLearnAlertWindow.h"

#include <functional>
#include <memory>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"
#undef KeyPress

using namespace controls_test;

namespace
{
// Skipping in SetUp keeps the test body from running, so the tests need no display check of their
// own.
class AlertTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "a modal alert needs a display";
    }
};

// Finds the button by its visible text among the direct children. It returns null if there is
// none, so callers have to check.
juce::Button* cancelButton(juce::Component& alert)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == "Cancel")
            return button;
    return nullptr;
}

// A left click on a component's centre through its window, as the user makes it.
void clickOn(juce::Component& component)
{
    Corvane::test::clickThroughPeer(component, component.getLocalBounds().getCentre());
}
} // namespace

TEST_F(AlertTest, CancelEscapeAndAClickElsewhereEachEndItWithOne)
{
    const struct
    {
        const char* how;
        std::function<void(MidiLearnAlertWindow&, juce::Component& elsewhere)> end;
    } rows[] = {
        { "Cancel",
          [](MidiLearnAlertWindow& alert, juce::Component&) {
              auto* button = cancelButton(alert);
              // A failed ASSERT returns from this lambda alone, not from the test, and it needs
              // the void return type.
              ASSERT_NE(button, nullptr);
              button->triggerClick();
          } },
        { "Escape",
          [](MidiLearnAlertWindow& alert, juce::Component&) {
              auto* peer = alert.getPeer();
              ASSERT_NE(peer, nullptr);
              EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
          } },
        { "click elsewhere", [](MidiLearnAlertWindow&, juce::Component& elsewhere) { clickOn(elsewhere); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.how);
        // A second window for the click to land on, outside the modal alert.
        juce::Component elsewhere;
        elsewhere.setBounds(50, 50, 200, 100);
        elsewhere.addToDesktop(0);
        elsewhere.setVisible(true);

        auto alert = std::make_unique<MidiLearnAlertWindow>("MIDI Binding",
                                                            "Touch the MIDI control to bind this functionality");
        EXPECT_TRUE(alert->isAlwaysOnTop());
        EXPECT_EQ(alert->getNumButtons(), 1);
        // -1 stands for "callback not run yet", which is what pumpUntil waits on.
        int result = -1;
        // The last argument, false, tells JUCE not to delete the alert when it is dismissed; the
        // unique_ptr owns it, and both would otherwise delete it.
        alert->enterModalState(true, juce::ModalCallbackFunction::create([&](int r) { result = r; }), false);
        pumpMessages();
        ASSERT_TRUE(alert->isCurrentlyModal());

        row.end(*alert, elsewhere);
        pumpUntil([&] { return result != -1; });
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(alert->isCurrentlyModal());
    }
}
