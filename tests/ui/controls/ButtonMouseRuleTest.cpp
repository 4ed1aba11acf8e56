/*
 * Sends right-button and left-button gestures to every button class that can open a MIDI learn
 * menu. With items in the menu, the right button must open it on release and leave the button
 * unpressed, unclicked and untoggled; without items it must click as usual. A table of factories
 * supplies a new button per class, and a small watcher counts presses and clicks.
 */
#include "ButtonsFixture.h"

#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MultiIconButton.h"
#include "ui/controls/StockButtons.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/controls/VectorIconButton.h"

#include <functional>
#include <memory>
#include <vector>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"

using namespace controls_test;
using namespace buttons_test;

namespace
{
// Holds a factory instead of a button, so each test gets an untouched one.
struct ButtonRow
{
    const char* name;
    std::function<std::unique_ptr<juce::Button>()> make;
};

template <typename B, typename... Args>
std::function<std::unique_ptr<juce::Button>()> maker(Args... args)
{
    // The arguments are captured by value, so the factory can run after maker() has returned and
    // can be called more than once.
    return [=] { return std::unique_ptr<juce::Button>(new B(args...)); };
}

// Made inside a test: pictures drawn before JUCE starts would leave its caches behind.
std::vector<ButtonRow> buttonRows()
{
    return {
        { "FilmStripIconButton", maker<FilmStripIconButton>(twoFrameStrip(30, 20), 1.0f, false, juce::String("fs")) },
        { "FilmStripToggleButton", maker<FilmStripToggleButton>(twoFrameStrip(30, 20), false, juce::String("sw")) },
        { "IconButton", maker<IconButton>(solidImage(30, 20, juce::Colours::white), 1.0f, juce::String("icon")) },
        { "ButtonUp", maker<ButtonUp>() },
        { "MultiIconButton", maker<MultiIconButton>(1.0f, juce::String("multi")) },
        { "TextButtonMidiAware", maker<TextButtonMidiAware>(juce::String("Tap")) },
        { "VectorIconButton", maker<VectorIconButton>(juce::String("vector")) },
        { "ButtonDelete", maker<ButtonDelete>() },
    };
}

// A class listed in buttonRows() must also derive from MidiConfigurableControl, because the result
// of the cast is used without a check. The cast has to be dynamic, as juce::Button does not know
// that base.
MidiConfigurableControl& configurable(juce::Button& button)
{
    return *dynamic_cast<MidiConfigurableControl*>(&button);
}

struct Counts
{
    int clicks = 0, presses = 0;
    // The state seen last, which lets watch() tell a new press from a repeated notification.
    bool down = false;
};

// Watches clicks and whether the button ever went down.
void watch(juce::Button& button, Counts& counts)
{
    button.onClick = [&counts] { ++counts.clicks; };
    // State changes also arrive for hovering, so just the step from up to down counts. The
    // sequence over, down, over gives one press.
    button.onStateChange = [&counts, &button] {
        if (button.isDown() && ! counts.down)
            ++counts.presses;
        counts.down = button.isDown();
    };
}

// Ignores the requests. It is there because the learn items are set up with a listener.
struct NoListener : MidiLearnListener
{
    void onMidiLearnRequest(Corvane::int32, const MidiLearnRequest&) override {}
};

// A shown 40 x 30 button of the row's class whose menu holds the learn items.
std::unique_ptr<juce::Button> withLearnMenu(const ButtonRow& row, MidiLearnListener& listener)
{
    // The button is handed a pointer to the listener, so the tests declare the listener before the
    // loop that makes the buttons.
    auto button = row.make();
    button->setSize(40, 30);
    button->setVisible(true); // JUCE presses only a visible button
    configurable(*button).setMidiLearnRequest(&listener, MidiLearnRequest(), nullptr);
    return button;
}
} // namespace

TEST_F(ControlsTest, RightPressDragAndReleaseNeverPressClickOrToggleAButton)
{
    NoListener listener;
    for (const auto& row : buttonRows())
    {
        SCOPED_TRACE(row.name);
        auto button = withLearnMenu(row, listener);
        Counts counts;
        watch(*button, counts);
        const bool before = button->getToggleState();

        // The handlers are called through juce::Component, where they are public.
        juce::Component& component = *button;
        const auto start = button->getLocalBounds().getCentre().toFloat();
        component.mouseDown(mouseEvent(*button, start, flags::right, start));
        EXPECT_FALSE(button->isDown());
        component.mouseDrag(mouseEvent(*button, start.translated(5.0f, 3.0f), flags::right, start, 1, true));
        EXPECT_FALSE(button->isDown());
        // The release opens the menu, which needs a display.
        if (Corvane::test::displayReadyForWindows)
        {
            component.mouseUp(mouseEvent(*button, start.translated(5.0f, 3.0f), flags::right, start, 1, true));
            // Closes the menu and lets the pending messages run, so that it does not reach into
            // the next row.
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessages();
        }
        EXPECT_EQ(counts.presses, 0);
        EXPECT_EQ(counts.clicks, 0);
        EXPECT_EQ(button->getToggleState(), before);

        // The same gesture with the left button presses and clicks it: the
        // watch above would have seen a fault.
        leftClick(*button);
        // At least one press but exactly one click: the click is what must not repeat.
        EXPECT_GE(counts.presses, 1);
        EXPECT_EQ(counts.clicks, 1);
    }
}

// An open menu is a modal component in JUCE, so the number of modal components tells whether the
// release opened one.
TEST_F(ControlsTest, RightReleaseOpensTheButtonsMenu)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "opening a menu needs a display";
    NoListener listener;
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (const auto& row : buttonRows())
    {
        SCOPED_TRACE(row.name);
        auto button = withLearnMenu(row, listener);
        // A menu still open from an earlier row would make the check after the release pass by
        // itself.
        ASSERT_EQ(modal.getNumModalComponents(), 0);
        pressDragRelease(*button, flags::right, 0.0f, 0.0f);
        EXPECT_GT(modal.getNumModalComponents(), 0);
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissal finishes through the message queue, so this waits until the count is back at
        // 0, as the next row requires.
        EXPECT_TRUE(pumpUntil([&] { return modal.getNumModalComponents() == 0; }));
    }
}

TEST_F(ControlsTest, RightClickWithoutMenuItemsIsAnOrdinaryClick)
{
    // Nothing to show, so the button behaves as JUCE's own does.
    TextButtonMidiAware button("Tap");
    // No learn request is set on this button, which leaves its menu empty. For that reason the
    // test also runs without a display.
    button.setSize(40, 30);
    button.setVisible(true);
    Counts counts;
    watch(button, counts);
    juce::Component& component = button;
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    component.mouseDown(mouseEvent(button, centre, flags::right, centre));
    component.mouseUp(mouseEvent(button, centre, flags::right, centre));
    EXPECT_EQ(counts.clicks, 1);
}
