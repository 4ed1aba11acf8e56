/*
 * Destroys a popup while it is showing, and editor windows that hold one, and checks that the
 * dimmer, the modal state, the timer and the vertical-blank callbacks end with it. The popup adds
 * to counters that the fixture owns, so they can still be read once the popup is gone. The tests
 * build an owner on the heap, hand it to the driver with a way of destruction, then read the
 * tracker's log. To find late callbacks, the counters are copied as teardown begins and compared
 * after the message loop has run on.
 */
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/editors/BasicCompressorComponent.h"
#include "ui/editors/ScreamComponent.h"
#include "ui/popups/BasePopupComponent.h"

#include "SlotsContent.h"

#include "TeardownFixture.h"

#include <algorithm>

namespace
{
using namespace teardown_test;
using Corvane::test::TeardownHostEditor;

// Lives in the fixture and is reached by reference, because the counts are read after the popup
// that raised them has been destroyed.
struct PopupCounters
{
    int ticks = 0;
    int blanks = 0;
};

// A popup as the tempo settings build it on the popup base: a knob with its
// value label, a metronome pulse, and the editor base's timer running.
class MetronomePopup : public BasePopupComponent
{
public:
    // In the initialiser list counters means the parameter, which hides the member of that name;
    // the member itself is bound last, being declared last.
    MetronomePopup(Corvane::juce_ext::AudioApplication& app, LifetimeTracker& tracker, PopupCounters& counters)
        : BasePopupComponent(app, "tempo"),
          knob(knobStrip(16, 64), 16, false, "Tempo"),
          label(tracker, "popup-label"),
          pulse(tracker, "popup-pulse", counters.blanks),
          counters(counters)
    {
        setBaseSize(320, 200);
        knob.setBounds(40, 50, 64, 64);
        addMakeVisibleAndListen(knob, -1);
        label.setBounds(32, 124, 80, 24);
        addAndMakeVisible(label);
        knob.setValueLabel(&label);
        label.setAlwaysVisible(true);
        pulse.setBounds(200, 60, 48, 48);
        addAndMakeVisible(pulse);
        // The interval fits eight times into the 80 ms that the tests wait after teardown, so a
        // timer that ran on would show in the counts.
        startTimer(10);
    }
    void timerCallback() override { ++counters.ticks; }

    // The order of these three decides how the popup comes apart: the pulse goes first, then the
    // label, then the knob. The editor-window test expects the pulse before the label in the log.
    FilmStripKnob knob;
    Tracked<KnobListeningValueLabel> label;
    Tracked<CountingPulse> pulse;

private:
    PopupCounters& counters;
};

// Looks at direct children only; the dimmer is expected beside the popup in the host, not inside
// the popup.
int dimmersIn(const juce::Component& parent)
{
    int count = 0;
    for (auto* child : parent.getChildren())
        count += dynamic_cast<BackgroundDimmer*>(child) != nullptr ? 1 : 0;
    return count;
}

// The manager is one for the whole process, so modal state left by an earlier pass would be
// counted here too.
int modalComponents() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

class PopupTeardownTest : public TeardownAppTest
{
protected:
    // The counters as they stood when the popup's teardown began.
    void recordAtTeardown(Tracked<MetronomePopup>& popup)
    {
        // Inside the lambda atTeardown is the fixture's copy of the counters, not the popup's hook
        // of the same name.
        popup.atTeardown = [this](MetronomePopup&) { atTeardown = counters; };
    }
    // The popup has shown long enough for its timer and its pulse to run.
    std::function<bool()> timerAndPulseRan()
    {
        // Reads the live counters at each call, so it may be made before the popup has ticked at
        // all.
        return [this] { return counters.ticks > 0 && counters.blanks > 0; };
    }
    void expectCountersStoppedAtTeardown()
    {
        // Gives stray callbacks time to arrive. The two checks for more than zero come first
        // because 0 equal to 0 would pass without proving anything.
        Corvane::test::runMessageLoop(80);
        EXPECT_GT(atTeardown.ticks, 0) << "the popup's timer never ran while it showed";
        EXPECT_GT(atTeardown.blanks, 0) << "the pulse never saw a vertical blank while it showed";
        EXPECT_EQ(counters.ticks, atTeardown.ticks) << "the timer ran on after the popup was gone";
        EXPECT_EQ(counters.blanks, atTeardown.blanks) << "vertical blanks reached the pulse after the popup was gone";
    }

    PopupCounters counters, atTeardown;
};
} // namespace

TEST_F(PopupTeardownTest, PopupDestroyedWhileShownLeavesNoDimmerModalStateTimerOrVerticalBlank)
{
    // One popup is destroyed for each entry: once as its own type, then through three of its
    // bases.
    const std::vector<TeardownWay<Tracked<MetronomePopup>>> ways {
        TeardownWay<Tracked<MetronomePopup>>::direct(),
        TeardownWay<Tracked<MetronomePopup>>::through<Corvane::MessageBroadcaster>("MessageBroadcaster"),
        TeardownWay<Tracked<MetronomePopup>>::through<Corvane::juce_ext::AudioApplicationEditor>(
            "AudioApplicationEditor"),
        TeardownWay<Tracked<MetronomePopup>>::through<juce::Timer>("juce::Timer"),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // Without this reset the second popup would look ready for teardown at once, on the ticks
        // of the first.
        counters = {};
        const std::string name = "popup-" + std::to_string(++n);
        auto host = std::make_unique<TeardownHostEditor>(app(), 640, 400);
        TeardownDriver::showOnDesktop(*host);
        driver.watch(*host);
        auto* popup = new Tracked<MetronomePopup>(tracker, name, app(), tracker, counters);
        // Joins the host hidden and is shown once placed. A JUCE parent does not own its children,
        // so deleting the popup is left to the driver.
        host->addChildComponent(popup);
        popup->setTopLeftPosition(160, 100);
        popup->setVisible(true);
        // Asserted, since the checks for zero after teardown would mean nothing if no dimmer or
        // modal state had been there.
        ASSERT_EQ(dimmersIn(*host), 1);
        ASSERT_GT(modalComponents(), 0);
        recordAtTeardown(*popup);
        TeardownUse use;
        use.show = false; // it is in its editor already
        use.runMs = 120;
        use.readyForTeardown = timerAndPulseRan();
        use.snapshot = n == 1;
        if (n == 1)
            use.beforeTeardown = [&] {
                EXPECT_TRUE(Corvane::test::saveSnapshots(*host, "ui", "teardown-popup-in-editor").saved);
            };
        driver.run(name, popup, way, use);
        expectEndedOnce(name);
        // The host is still alive here, so the dimmer must have gone with the popup and not with
        // its parent.
        EXPECT_EQ(dimmersIn(*host), 0) << "the dimmer stayed in the editor";
        EXPECT_EQ(modalComponents(), 0) << "the modal state outlived the popup";
        expectCountersStoppedAtTeardown();
    }
    const auto ended = tracker.namesOf("teardown");
    // Label and pulse keep the same name in all four passes, so their teardowns are counted in the
    // log: one for each way.
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "popup-label"), 4);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "popup-pulse"), 4);
}

TEST_F(PopupTeardownTest, ClosingTheEditorWindowWithAPopupOpenEndsThePopupWithItsWidgets)
{
    // Declared before the host and owned by the test: the slots only show it, and it has to
    // survive the window.
    Tracked<ScreamComponent> moduleEditor(tracker, "module-editor");
    moduleEditor.setSize(160, 160);
    driver.watch(moduleEditor);
    auto* host = new Tracked<TeardownHostEditor>(tracker, "host-editor", app(), 720, 420);
    auto& slots = host->own(std::make_unique<Tracked<SlotsContent>>(tracker, "host-slots", app(), 2),
                            { 10, 10, 2 * SlotsContent::slotWidth, 220 });
    slots.showEditors({ &moduleEditor, nullptr });
    auto& popup = host->own(std::make_unique<Tracked<MetronomePopup>>(tracker, "open-popup", app(), tracker, counters),
                            { 380, 180, 320, 200 }, false);
    recordAtTeardown(popup);
    TeardownUse use;
    use.runMs = 120;
    use.beforeTeardown = [&] {
        popup.setVisible(true); // opened once the window shows
        EXPECT_TRUE(Corvane::test::runMessageLoopUntil(timerAndPulseRan()));
        EXPECT_EQ(dimmersIn(*host), 1);
        EXPECT_GT(modalComponents(), 0);
    };
    driver.run("editor-window-with-popup", host, TeardownWay<Tracked<TeardownHostEditor>>::closingWindow(), use);
    for (const char* name : { "host-editor", "host-slots", "open-popup" })
        expectEndedOnce(name);
    // These are members with no heap block of their own, so only their teardown is checked.
    for (const char* member : { "popup-label", "popup-pulse" })
        EXPECT_EQ(tracker[member].teardowns, 1) << member;
    // The host's teardown begins first, then what it owns goes, last owned first: the popup with
    // its members, then the slots.
    EXPECT_EQ(tracker.namesOf("teardown"), (std::vector<std::string> { "host-editor", "open-popup", "popup-pulse",
                                                                         "popup-label", "host-slots" }));
    EXPECT_EQ(modalComponents(), 0);
    EXPECT_TRUE(moduleEditor.record().alive());
    EXPECT_EQ(moduleEditor.getParentComponent(), nullptr);
    expectCountersStoppedAtTeardown();
}

TEST_F(PopupTeardownTest, AHundredEditorWindowsOpenedAndClosedLeaveNothingBehind)
{
    Tracked<BasicCompressorComponent> moduleEditor(tracker, "module-editor");
    moduleEditor.setSize(160, 160);
    driver.watch(moduleEditor);
    constexpr int cycles = 100;
    for (int i = 0; i < cycles; ++i)
    {
        // The number keeps each host's record apart, so that one free can be demanded of each.
        auto* host = new Tracked<TeardownHostEditor>(tracker, "host " + std::to_string(i), app(), 720, 420);
        auto& slots = host->own(std::make_unique<SlotsContent>(app(), 2), { 10, 10, 2 * SlotsContent::slotWidth, 220 });
        slots.showEditors({ nullptr, &moduleEditor });
        auto& popup = host->own(std::make_unique<MetronomePopup>(app(), tracker, counters), { 380, 180, 320, 200 }, false);
        TeardownUse use;
        use.snapshot = i == 0;
        use.dragKnobs = i % 10 == 0;
        use.runMs = 1;
        use.afterMs = 2;
        // Even cycles open the popup and odd ones close the window with it never shown: fifty of
        // each. The ten cycles that drag knobs are all even, so they have it open.
        if (i % 2 == 0)
            use.beforeTeardown = [&popup] { popup.setVisible(true); };
        driver.run("editor-window-cycles", host, TeardownWay<Tracked<TeardownHostEditor>>::closingWindow(), use);
        ASSERT_EQ(tracker["host " + std::to_string(i)].frees, 1);
        ASSERT_EQ(modalComponents(), 0);
    }
    const auto ended = tracker.namesOf("teardown");
    // The popup itself is not tracked here; its label stands for it, and must end in the cycles
    // that never showed it as well.
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "popup-label"), cycles);
    EXPECT_TRUE(moduleEditor.record().alive());
    EXPECT_EQ(moduleEditor.getParentComponent(), nullptr);
    driver.afterTeardown();
}
