/*
 * Checks the teardown harness itself: that the tracker logs an owner's life in the right order,
 * that closing a window destroys its content, and that calls reaching a destroyed listener are
 * recorded. The last two tests leave a listener registered on purpose, destroy it and provoke a
 * call. They must then remove the stale entry and call forgiveLateCalls, or the fixture's TearDown
 * would fail them for the very calls they wanted.
 */
#include "TeardownFixture.h"

#include <algorithm>

namespace
{
using namespace teardown_test;

// Listens to the mouse of a component that outlives it and never stops: the
// shape of fault the harness is there to catch.
class ForgetfulListener : public juce::Component
{
public:
    // Registers with the watched component and has no destructor to undo it, so the component
    // keeps the pointer after this object is gone.
    explicit ForgetfulListener(juce::Component* watched = nullptr)
    {
        if (watched != nullptr)
            watched->addMouseListener(this, false);
    }
};

class TeardownHarnessTest : public TeardownTest
{
};
} // namespace

TEST_F(TeardownHarnessTest, LogsLifeOfATrackedOwnerInOrder)
{
    auto* owner = new Tracked<juce::Component>(tracker, "owner");
    auto* child = new Tracked<juce::Component>(tracker, "child");
    owner->addAndMakeVisible(child);
    // A JUCE parent does not delete its children, so the hook does. That puts the child's teardown
    // and free between the owner's own two entries in the expected log.
    owner->atTeardown = [&](juce::Component&) { delete child; };
    driver.run("harness-owner", owner, TeardownWay<Tracked<juce::Component>>::through<juce::MouseListener>("juce::MouseListener"));
    EXPECT_EQ(tracker.events(), (std::vector<std::string> { "construct owner", "construct child",
                                                            "destroying harness-owner through juce::MouseListener",
                                                            "teardown owner", "teardown child", "free child",
                                                            "free owner", "destroyed harness-owner" }));
    EXPECT_TRUE(driver.lastSnapshots().saved);
}

TEST_F(TeardownHarnessTest, ClosingTheWindowEndsItsContent)
{
    auto* content = new Tracked<juce::Component>(tracker, "content");
    content->setSize(200, 100);
    driver.run("harness-window-content", content, TeardownWay<Tracked<juce::Component>>::closingWindow());
    EXPECT_EQ(driver.getWindow(), nullptr);
    expectEndedOnce("content");
}

#if ! CORVANE_TEST_ADDRESS_SANITIZER
// Under the address sanitizer the stale call is a reported use-after-free
// instead, which ends the run: only the plain build shows the log.
TEST_F(TeardownHarnessTest, LogsAMouseEventThatReachesADestroyedListener)
{
    juce::Component survivor;
    survivor.setSize(80, 40);
    driver.watch(survivor);
    auto* listener = new Tracked<ForgetfulListener>(tracker, "forgetful", &survivor);
    // Converted to the base while the object is alive; after its end the pointer serves only to
    // name the entry to remove.
    juce::MouseListener* stale = listener;
    driver.run("harness-forgetful-listener", listener, TeardownWay<Tracked<ForgetfulListener>>::direct());
    const auto& calls = tracker["forgetful"].callsAfterTeardown;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "mouseDown"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "mouseWheelMove"), calls.end());
    // Seen; the fixture's check is for faults of the code under test.
    EXPECT_GT(tracker.lateCalls(), 0);
    survivor.removeMouseListener(stale);
    forgiveLateCalls();
}

TEST_F(TeardownHarnessTest, LogsASliderNotificationThatReachesADestroyedListener)
{
    juce::Slider slider;
    struct ForgetfulSliderListener : juce::Component, juce::Slider::Listener
    {
        void sliderValueChanged(juce::Slider*) override {}
    };
    auto* listener = new Tracked<ForgetfulSliderListener>(tracker, "forgetful-slider-listener");
    juce::Slider::Listener* stale = listener;
    slider.addListener(stale);
    delete listener;
    // Synchronous, so the listener is called before setValue returns and no message loop is
    // needed. The value differs from the slider's initial 0, without which no notification would
    // go out.
    slider.setValue(0.5, juce::sendNotificationSync);
    EXPECT_EQ(tracker["forgetful-slider-listener"].callsAfterTeardown,
              (std::vector<std::string> { "sliderValueChanged" }));
    slider.removeListener(stale);
    forgiveLateCalls();
}
#endif
