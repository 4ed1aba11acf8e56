/*
 * Destroys the tuner popup, the mini tuner and the tempo popup in several ways, then all three
 * together by closing the editor window that owns them. For the two popups a hook first queues
 * clicks, a Return or knob changes, which must die with the view. Each test checks that an object
 * went exactly once; the popup tests also check that the application kept its settings and that no
 * modal component is left. Calls that reach a destroyed object are counted by the tracker and
 * checked in TearDown.
 */
#include "../footer/ViewFixture.h"

#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"
#include "views/tempo/TempoSettingsComponent.h"
#include "views/tuner/TunerComponent.h"
#include "views/tuner/TunerMiniComponent.h"

namespace
{
using namespace bar_views_test;
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownHostEditor;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Tracked;
using Editor = Corvane::juce_ext::AudioApplicationEditor;

int modalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

class BarViewsTeardownTest : public ProductTest
{
protected:
    void SetUp() override
    {
        // The body is skipped without a display, yet TearDown still runs on the unused tracker.
        if (! displayReady())
            GTEST_SKIP() << "teardown runs need a display";
    }
    void TearDown() override { EXPECT_EQ(tracker.lateCalls(), 0); }

    // A Return in the reference field and a sensitivity change, both still queued.
    static void leaveTunerMessagesPending(TunerComponent& popup)
    {
        popup.getReferenceEditor().setText("432", true);
        // Handing the key to the editor directly needs neither keyboard focus nor the system's key
        // events.
        popup.getReferenceEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // The asynchronous notification puts the knob's change in the queue; a synchronous one
        // would be over before the teardown starts.
        popup.getSensitivityKnob().setValue(0.9, juce::sendNotificationAsync);
        popup.getMuteButton().triggerClick();
    }
    // A tap and a metronome click, both still queued.
    static void leaveTempoMessagesPending(TempoSettingsComponent& popup)
    {
        // triggerClick only posts the click, so the button's handler has not run when this
        // function returns.
        popup.getTapButton().triggerClick();
        popup.getMetronomeButton().triggerClick();
        popup.getLevelKnob().setValue(0.2, juce::sendNotificationAsync);
    }

    // Comes before the driver that refers to it, so it is built first and destroyed last.
    LifetimeTracker tracker;
    TeardownDriver driver { tracker };
};
} // namespace

TEST_F(BarViewsTeardownTest, TheTunerPopupGoesWhileShownWithItsInputQueued)
{
    using Popup = Tracked<TunerComponent>;
    const std::vector<TeardownWay<Popup>> ways {
        TeardownWay<Popup>::direct(),
        TeardownWay<Popup>::through<Editor>("AudioApplicationEditor"),
        TeardownWay<Popup>::through<BasePopupComponent>("BasePopupComponent"),
        TeardownWay<Popup>::through<Corvane::MessageBroadcaster>("Corvane::MessageBroadcaster"),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = "tuner-popup-" + std::to_string(++n);
        auto* popup = new Popup(tracker, name, app());
        // The hook types 432, so the later comparison can notice a late Return as long as the
        // reference in force is another value.
        const double reference = app().tuner.getReferenceFrequency();
        TeardownUse use;
        use.snapshot = n == 1;
        use.beforeTeardown = [&] { leaveTunerMessagesPending(*popup); };
        driver.run(name, popup, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        EXPECT_DOUBLE_EQ(app().tuner.getReferenceFrequency(), reference) << "a Return queued for a popup that went";
        EXPECT_EQ(modalComponents(), 0);
    }
}

TEST_F(BarViewsTeardownTest, TheMiniTunerGoesInEveryWay)
{
    using Mini = Tracked<TunerMiniComponent>;
    const std::vector<TeardownWay<Mini>> ways {
        TeardownWay<Mini>::direct(),
        TeardownWay<Mini>::through<Editor>("AudioApplicationEditor"),
        TeardownWay<Mini>::through<juce::Timer>("juce::Timer"),
        TeardownWay<Mini>::closingWindow(),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = "mini-tuner-" + std::to_string(++n);
        auto* mini = new Mini(tracker, name, app());
        // Without a beforeTeardown hook: this test queues no input of its own for the mini tuner.
        TeardownUse use;
        use.snapshot = n == 1;
        driver.run(name, mini, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
    }
}

TEST_F(BarViewsTeardownTest, TheTempoPopupGoesWhileShownWithItsClicksQueued)
{
    using Popup = Tracked<TempoSettingsComponent>;
    const std::vector<TeardownWay<Popup>> ways {
        TeardownWay<Popup>::direct(),
        TeardownWay<Popup>::through<Editor>("AudioApplicationEditor"),
        TeardownWay<Popup>::through<BasePopupComponent>("BasePopupComponent"),
        TeardownWay<Popup>::through<juce::Slider::Listener>("juce::Slider::Listener"),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = "tempo-popup-" + std::to_string(++n);
        auto* popup = new Popup(tracker, name, app(), "TempoSettingsView");
        // Set anew for each round. A metronome click turns off into on, so a status that is still
        // false afterwards means the queued click was dropped.
        ASSERT_TRUE(app().setSessionMetadata(Text::metronomeStatus, Corvane::Variant(false)).ok);
        TeardownUse use;
        use.snapshot = n == 1;
        // Captures the popup by reference, which is sound because the hook runs inside driver.run,
        // ahead of the destruction.
        use.beforeTeardown = [&] { leaveTempoMessagesPending(*popup); };
        driver.run(name, popup, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        EXPECT_FALSE(app().getSessionMetadata(Text::metronomeStatus).getBool()) << "a click queued for a popup that went";
        EXPECT_EQ(modalComponents(), 0);
    }
}

TEST_F(BarViewsTeardownTest, AnEditorWindowClosedWithTheTunerViewsAndTempoPopupOpenTakesThemAlong)
{
    auto* editor = new Tracked<TeardownHostEditor>(tracker, "bar-views-host", app(), 1600, 900);
    // own takes the unique_ptr and returns a reference to the view, which stays usable in the hook
    // and is dead once the window has closed.
    auto& tuner = editor->own(std::make_unique<Tracked<TunerComponent>>(tracker, "hosted-tuner", app()),
                              { 360, 240, 880, 419 }, false);
    auto& mini = editor->own(std::make_unique<Tracked<TunerMiniComponent>>(tracker, "hosted-mini", app()),
                             { 512, 0, 72, 104 });
    auto& tempo = editor->own(std::make_unique<Tracked<TempoSettingsComponent>>(tracker, "hosted-tempo", app(),
                                                                                "TempoSettingsView"),
                              { 600, 300, 400, 300 }, false);
    TeardownUse use;
    use.beforeTeardown = [&] {
        // The popups are shown before input is queued for them, so the window closes with both
        // open.
        tempo.setVisible(true);
        tuner.setVisible(true);
        mini.handleIdleTick(false);
        leaveTunerMessagesPending(tuner);
        leaveTempoMessagesPending(tempo);
    };
    driver.run("bar-views-in-editor-window", editor, TeardownWay<Tracked<TeardownHostEditor>>::closingWindow(), use);
    // Goes by name, because the references above no longer point to living objects. A count of 1
    // for each rules out a view left behind as well as one destroyed twice.
    for (const char* name : { "hosted-tuner", "hosted-mini", "hosted-tempo", "bar-views-host" })
        EXPECT_EQ(tracker[name].teardowns, 1) << name;
    EXPECT_EQ(modalComponents(), 0);
}
