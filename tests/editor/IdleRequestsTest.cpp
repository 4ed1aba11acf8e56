#include "MainEditorFixture.h"

#include "framework/juce_ext/editors/ShowingOnScreen.h"
#include "support/XRequests.h"

using namespace EditorTest;

namespace
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

// An editor window nobody touches: its ticks take the window's state from
// what the window last said, and send the display server nothing.
TEST_F(MainEditorTest, TheIdleTickAsksTheDisplayServerNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return e.isShowing(); }));
    dispatchPendingMessages();

    // The first tick may ask once how the new window stands.
    e.handleIdleTick(false);
    ASSERT_NE(e.getVersionChecker(), nullptr) << "the tick of a window on screen ran";
    const unsigned long before = Corvane::test::nextJuceXRequest();
    ASSERT_NE(before, 0u);
    for (int view = Editor::stompboxView; view <= Editor::effectsView; ++view)
    {
        // Switching the view, and the first refresh of what it shows, may
        // repaint or move the keyboard focus; the ticks after it ask nothing.
        e.showView(view);
        e.handleIdleTick(false);
        const unsigned long shown = Corvane::test::nextJuceXRequest();
        for (int tick = 0; tick < 40; ++tick)
            e.handleIdleTick(false);
        EXPECT_EQ(Corvane::test::nextJuceXRequest(), shown) << "view " << view;
    }
    e.removeFromDesktop();
}

// What the ticks read agrees with JUCE's own answer, which asks the server.
TEST_F(MainEditorTest, TheShowingStateFollowsTheWindowAndItsParents)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    Editor& e = openEditor();
    juce::Component& view = e.getAmplifierView();
    e.showView(Editor::amplifierView);
    EXPECT_FALSE(Corvane::juce_ext::isShowingOnScreen(e)) << "not in a window yet";

    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return e.isShowing(); }));
    const struct
    {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        { "shown", [] {} },
        { "the window hidden", [&] { e.setVisible(false); } },
        { "shown again", [&] { e.setVisible(true); } },
        { "its view hidden", [&] { e.showView(Editor::stompboxView); } },
        { "its view shown", [&] { e.showView(Editor::amplifierView); } },
        { "out of its window", [&] { e.removeFromDesktop(); } },
        { "in a new window", [&] { e.addToDesktop(juce::ComponentPeer::windowIsTemporary); } },
    };
    for (const auto& step : steps)
    {
        step.change();
        dispatchPendingMessages();
        EXPECT_EQ(Corvane::juce_ext::isShowingOnScreen(e), e.isShowing()) << step.what;
        EXPECT_EQ(Corvane::juce_ext::isShowingOnScreen(view), view.isShowing()) << step.what;
    }
    e.removeFromDesktop();
}
