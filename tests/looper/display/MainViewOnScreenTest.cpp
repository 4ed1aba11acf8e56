/*
 * Shows the looper's main view in a real desktop window and checks its keyboard focus and its
 * overlay during project operations. The fixture builds the engine, show() puts view and window on
 * the display, and each test then drives the view by clicks or by direct action callbacks. Focus
 * changes and clicks take effect through the message loop, so the tests pump messages before they
 * look at the outcome.
 */
#include "looper/LooperTestSupport.h"
#include "looper/ui/VorloMainComponent.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <gtest/gtest.h>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"
#undef KeyPress

namespace
{
class MainViewOnScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs; its resets do
        // nothing on null pointers.
        if (!Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "the view's shortcuts need a display";
        LooperTest::ensureMessageManager();
        engine = LooperTest::makeEngine();
    }

    void TearDown() override
    {
        // The view refers to the engine and sits in the window, so it must be destroyed before
        // both.
        view.reset();
        window.reset();
        engine.reset();
    }

    void show()
    {
        window = std::make_unique<juce::Component>();
        window->setSize(1600, 820);
        view = std::make_unique<VorloMainComponent>(*engine);
        view->setVisible(false);
        window->addAndMakeVisible(*view);
        view->setBounds(0, 0, 1600, 820);
        // An ordinary window: a temporary one never gets the keyboard.
        window->addToDesktop(0);
        window->setVisible(true);
        // The argument asks for the keyboard focus as well as the front position.
        window->toFront(true);
        pumpFor(200);
        view->setVisible(true);
        pumpFor(100);
    }

    static void pumpFor(int milliseconds) { LooperTest::pumpFor(milliseconds); }
    static bool pumpUntil(const std::function<bool()>& condition) { return LooperTest::pumpUntil(condition); }

    PraxelLookAndFeelImpl lookAndFeel;
    // Declared after lookAndFeel, so it is destroyed before the object it refers to.
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
    std::unique_ptr<VorloAudioProcessor> engine;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<VorloMainComponent> view;
};
} // namespace

TEST_F(MainViewOnScreenTest, ShownTheViewTakesTheKeyboardFocusWhileItsButtonsNeverDo)
{
    show();
    // Passing true also accepts focus on a child; the next check narrows it to the view itself.
    EXPECT_TRUE(pumpUntil([&] { return view->hasKeyboardFocus(true); }));
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), view.get());

    // A click on a transport button leaves the focus where the shortcuts are heard.
    auto* play = dynamic_cast<juce::Button*>(view->getComponentAt(800, 772));
    ASSERT_NE(play, nullptr);
    // triggerClick() only posts the click, so the transport state is not checked until messages
    // have been pumped.
    play->triggerClick();
    pumpFor(50);
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::play);
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), view.get());
    EXPECT_TRUE(play->isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::spaceKey)));
    // The same button toggles: the first click started playback, this one must stop it.
    play->triggerClick();
    pumpFor(50);
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::stop);

    // Hidden and shown again, it asks for the focus again.
    view->setVisible(false);
    window->grabKeyboardFocus();
    pumpFor(50);
    view->setVisible(true);
    EXPECT_TRUE(pumpUntil([&] { return view->hasKeyboardFocus(true); }));
}

TEST_F(MainViewOnScreenTest, ProjectOperationsShowThePleaseWaitOverlayUntilTheyEnd)
{
    show();
    for (const auto& [started, ended] :
         { std::pair { VorloAudioProcessor::projectLoadStartedEvent, VorloAudioProcessor::projectLoadEndedEvent },
           std::pair { VorloAudioProcessor::projectSaveStartedEvent, VorloAudioProcessor::projectSaveEndedEvent },
           std::pair { VorloAudioProcessor::projectRenderStartedEvent, VorloAudioProcessor::projectRenderEndedEvent } })
    {
        // Called directly instead of through a broadcast, so the overlay must be up by the time
        // the call returns.
        view->actionListenerCallback(started);
        // The point is the middle of the view, 1600 / 2 and 820 / 2; the cast gives null if
        // anything but an alert window is on top there.
        auto* overlay = dynamic_cast<juce::AlertWindow*>(view->getComponentAt(800, 410));
        ASSERT_NE(overlay, nullptr) << started;
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(overlay->getName(), "Please wait");
        view->actionListenerCallback(ended);
        // The pointer from before is read again, so the view has to hide the overlay and not
        // delete it.
        EXPECT_FALSE(overlay->isVisible()) << ended;
    }
}
