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

// Counts the paints of the area it covers: whatever repaints beneath it paints
// it too, as it lies above the editor's own children.
class PaintProbe : public juce::Component
{
public:
    PaintProbe() { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics&) override { ++paints; }
    int paints = 0;
};

// Sends the window's pending repaints to the display server now.
void flushRepaints(juce::Component& window)
{
    if (juce::ComponentPeer* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
}

struct QuietTicks
{
    int routingPaints = 0, barPaints = 0;
    // The requests of every tick but the first, and of the repaints each asked for.
    unsigned long laterRequests = 0;
};

// Shows the editor in a window of its own and runs ten idle ticks, counting
// the paints of the routing box and of the top bar. The loop between ticks
// lets the server's answers in, and JUCE's own pointer polling, which is no
// tick's and not counted.
QuietTicks runTenTicks(Editor& e)
{
    QuietTicks counted;
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    EXPECT_TRUE(pumpUntil([&] { return e.isShowing(); }));
    PaintProbe box, bar;
    e.addAndMakeVisible(box);
    e.addAndMakeVisible(bar);
    box.setBounds(e.getRoutingSelector().getBounds());
    bar.setBounds(0, 0, e.getWidth(), e.getRoutingSelector().getBottom());
    // What showing the window asks for is painted before the count starts.
    EXPECT_TRUE(pumpUntil([&] { return box.paints > 0 && bar.paints > 0; }));
    // Idle means after the hidden views' pictures have been made as well.
    EXPECT_TRUE(pumpUntil([&] { return ! e.getViewPictures().isPreparing(); }, 60000));
    flushRepaints(e);
    Corvane::test::runMessageLoop(30);
    box.paints = bar.paints = 0;

    for (int tick = 0; tick < 10; ++tick)
    {
        const unsigned long before = Corvane::test::nextJuceXRequest();
        e.handleIdleTick(false);
        flushRepaints(e);
        if (tick > 0)
            counted.laterRequests += Corvane::test::nextJuceXRequest() - before;
        Corvane::test::runMessageLoop(15);
    }
    counted.routingPaints = box.paints;
    counted.barPaints = bar.paints;
    e.removeChildComponent(&box);
    e.removeChildComponent(&bar);
    e.removeFromDesktop();
    return counted;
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

// Whatever the outputs, the program and the lock say, ten idle ticks show the
// routing the outputs allow and repaint the top bar at most once: the first
// tick may change what the new editor shows, the others change nothing.
TEST_F(MainEditorTest, TheRoutingBoxShowsItsRoutingWithoutRepaintingEachTick)
{
    if (! hasDisplay())
        GTEST_SKIP() << "repaints reach a window only on a display";
    const char* const routings[] = { "MONO", "MONO/STEREO", "STEREO" };
    // The product takes one or two outputs; a host's layout without any is refused.
    for (const int outputs : { 1, 2 })
        for (int r = 0; r < 3; ++r)
            for (const bool locked : { false, true })
            {
                const char* routing = routings[r];
                const std::string what = std::to_string(outputs) + " outputs, " + routing + (locked ? ", locked" : "");
                closeEditor();
                application.reset();
                app().setPlayConfigDetails(1, outputs, 48000.0, 256);
                ASSERT_EQ(app().getTotalNumOutputChannels(), outputs) << what;
                if (locked)
                {
                    // The program names another routing, which the lock overrides.
                    ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant(routings[(r + 1) % 3])).ok);
                    setSession(Text::routingLocked, Corvane::Variant(routing));
                }
                else
                {
                    setSession(Text::routingLocked, Corvane::Variant());
                    ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant(routing)).ok) << what;
                }

                Editor& e = openEditor();
                const QuietTicks counted = runTenTicks(e);
                EXPECT_EQ(e.getRoutingSelector().getText(), outputs <= 1 ? "MONO" : routing) << what;
                EXPECT_EQ(e.getRoutingSelector().isEnabled(), ! locked) << what;
                EXPECT_EQ(e.getRoutingLockButton().getToggleState(), locked) << what;
                EXPECT_LE(counted.routingPaints, 1) << what;
                EXPECT_LE(counted.barPaints, 1) << what;
                EXPECT_EQ(counted.laterRequests, 0u) << what << ": ticks after the first";
            }
    setSession(Text::routingLocked, Corvane::Variant());
}

// The standalone program without a device: the tempo box shows the program's
// tempo from the first tick and the ticks after it leave the top bar alone.
TEST_F(MainEditorTest, TheStandaloneTopBarWithoutADeviceStaysQuiet)
{
    if (! hasDisplay())
        GTEST_SKIP() << "repaints reach a window only on a display";
    StandaloneScope standalone;
    app().setPlayConfigDetails(1, 1, 44100.0, 512);
    ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(97.26)).ok);
    Editor& e = openEditor();
    const QuietTicks counted = runTenTicks(e);
    EXPECT_EQ(e.getTempoField().getText(), "97.3");
    EXPECT_LE(counted.barPaints, 1);
    EXPECT_EQ(counted.laterRequests, 0u);
}
