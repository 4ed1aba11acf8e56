/*
 * Drives the looper's main view on top of a real engine and checks both sides after a step: what
 * the view shows and what the engine holds. V reaches the view's child controls; view, engine,
 * strip, click and runAudio come from the fixture. A click, typed text or slider value travels
 * from the view to the engine, and engine changes come back through pumped messages or through
 * actionListenerCallback and timerCallback, which the tests call directly. Many expected numbers
 * rest on the starting state of 20 s in view at 1600 by 820 pixels.
 */
#include "LooperViewFixture.h"

using V = VorloMainComponentTestAccess;
using LooperViewTest::noteTake;

namespace
{
// Adds two gestures to the fixture: typing into a label and clicking a strip's record button.
class MainViewTest : public LooperViewTest::ViewFixture
{
protected:
    // Types the way a user would: opens the editor, replaces its contents and closes it.
    // hideEditor(false) keeps the contents, so the label takes them over and tells its listeners
    // if the text differs; true would discard them.
    void commit(juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        // A failed assertion returns from this helper only, so the calling test runs on, though
        // marked as failed.
        ASSERT_NE(label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText(text, false);
        label.hideEditor(false);
    }

    // The record button is a toggle: a second call for the same track disarms it.
    void armTrack(int i)
    {
        AudioTrackComponentTestAccess::record(strip(i)).triggerClick();
        // triggerClick only posts the click, so the message loop has to run before it takes
        // effect.
        LooperTest::pumpMessages();
    }
};
} // namespace

// The expected rectangles hold for a view of exactly 1600 by 820; changing one margin or width in
// the layout can shift many of them together.
TEST_F(MainViewTest, LayoutAt1600By820)
{
    const auto& layout = view->getLayout();
    EXPECT_EQ(layout.getHeaderWidth(), 256.0);
    EXPECT_EQ(layout.getTimelineX(), 260);
    // 260 + 1336 = 1596, so the timeline stops 4 pixels short of the right edge, matching the
    // strips' left margin.
    EXPECT_EQ(layout.timelineWidth, 1336);
    // 1336 pixels spread over the 20 s in view.
    EXPECT_DOUBLE_EQ(layout.pixelsPerSecond, 66.8);
    // The strips are stacked without gaps: 72 + 7 * 81 = 639, and the last one ends at 720, above
    // the transport row at 748.
    const int rows[] = { 72, 153, 234, 315, 396, 477, 558, 639 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(strip(i).getBounds(), juce::Rectangle<int>(4, rows[i], 1592, 81)) << i;

    // Pairs a live control with its expected place; the name tells in a failure message which
    // control is off.
    struct Placed
    {
        const char* what;
        juce::Component& c;
        juce::Rectangle<int> at;
    };
    const Placed placed[] = {
        { "metronome", V::metronome(*view), { 464, 748, 48, 48 } },
        { "tap", V::tap(*view), { 568, 748, 48, 48 } },
        { "count-in", V::countIn(*view), { 672, 748, 48, 48 } },
        { "rewind", V::rewind(*view), { 724, 748, 48, 48 } },
        { "play", V::play(*view), { 776, 748, 48, 48 } },
        { "record", V::record(*view), { 828, 748, 48, 48 } },
        { "loop", V::loop(*view), { 880, 748, 48, 48 } },
        { "bars and beats", V::barsBeats(*view), { 984, 748, 120, 24 } },
        { "time", V::time(*view), { 984, 772, 120, 24 } },
        { "tempo", V::tempo(*view), { 516, 748, 48, 23 } },
        { "signature", V::signature(*view), { 516, 773, 48, 23 } },
        { "metronome level", V::metronomeLevel(*view), { 452, 748, 8, 48 } },
        { "project name", V::projectName(*view), { 4, 6, 217, 24 } },
        { "menu", V::menu(*view), { 223, 6, 24, 24 } },
        { "snap", V::snap(*view), { 4, 50, 20, 20 } },
        { "scissors", V::scissors(*view), { 26, 50, 20, 20 } },
        { "zoom-out", V::zoomOut(*view), { 125, 50, 20, 20 } },
        { "zoom-in", V::zoomIn(*view), { 225, 50, 20, 20 } },
        { "zoom slider", V::zoom(*view), { 145, 50, 80, 20 } },
        { "scroll bar", V::scrollBar(*view), { 260, 37, 1336, 9 } },
        { "left meter", V::meterLeft(*view), { 1504, 11, 88, 7 } },
        { "right meter", V::meterRight(*view), { 1504, 19, 88, 7 } },
        { "master knob", V::masterLevel(*view), { 1477, 8, 22, 22 } },
        { "master value", V::masterValue(*view), { 1392, 9, 80, 20 } },
    };
    for (const auto& p : placed)
        EXPECT_EQ(p.c.getBounds(), p.at) << p.what;
    // 776 + 24 = 800 is half the view's width, so play sits in the exact middle of the transport
    // row.
    EXPECT_EQ(V::play(*view).getBounds().getCentre(), juce::Point<int>(800, 772));
    EXPECT_EQ(view->getLayout().getTrackHeaderArea(false), juce::Rectangle<int>(4, 0, 243, 84));
}

TEST_F(MainViewTest, ChildrenAreSetUpAsTheTransportNeedsThem)
{
    // The slider holds 121 minus the seconds in view, so 20 s reads 101.
    EXPECT_EQ(V::zoom(*view).getValue(), 101.0);
    EXPECT_EQ(V::masterLevel(*view).getValue(), 0.75);
    EXPECT_EQ(V::metronomeLevel(*view).getValue(), 0.75);
    EXPECT_FALSE(V::masterValue(*view).isVisible());
    EXPECT_FALSE(V::render(*view).isVisible());
    const auto on = VorloPalette::getAccentColour().darker(0.5f);
    EXPECT_EQ(V::play(*view).findColour(juce::TextButton::buttonOnColourId), on);
    EXPECT_EQ(V::record(*view).findColour(juce::TextButton::buttonOnColourId), juce::Colours::red);
    EXPECT_TRUE(V::play(*view).isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::spaceKey)));
    // Space alone already belongs to play, so record adds the command modifier.
    EXPECT_TRUE(V::record(*view).isRegisteredForShortcut(
        juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE(V::rewind(*view).isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_TRUE(V::zoomIn(*view).isRegisteredForShortcut(juce::KeyPress('+')));
    EXPECT_TRUE(V::tap(*view).isRegisteredForShortcut(juce::KeyPress('t')));
    EXPECT_FALSE(V::play(*view).getWantsKeyboardFocus());
    // Compared with the engine rather than a fixed value, because the button has to mirror
    // whatever the engine starts with.
    EXPECT_EQ(V::snap(*view).getToggleState(), engine->getSnap());
    EXPECT_FALSE(V::scissors(*view).getToggleState());
    EXPECT_EQ(V::tap(*view).getTooltip(), "Tap Tempo");
    EXPECT_TRUE(view->getWantsKeyboardFocus());
}

// A beat lasts 60 / bpm * 4 / den seconds. Bars and beats count from 1, followed by hundredths of
// a beat. Example: 2.75 s at 120 in 4/4 is 5.5 beats, which is one full bar of 4 and 1.5 beats
// more, so the label reads 2.2.50.
TEST_F(MainViewTest, ReadOutsOfTimeAndBarsAndBeats)
{
    struct Case
    {
        double seconds;
        float bpm;
        int num, den;
        const char* time;
        const char* barsBeats;
    };
    // In 7/8 at 60 an eighth lasts 0.5 s, so 125 s are 250 beats: 35 bars of 7 and 5 beats over,
    // hence 36.6. The 48696 s case is 2147493600 samples, just above 2^31, where a signed 32-bit
    // position would no longer fit.
    const Case cases[] = {
        { 0.0, 120.0f, 4, 4, "0:00.000", "1.1.00" },  { 65.25, 120.0f, 4, 4, "1:05.250", "33.3.50" },
        { 0.01, 120.0f, 4, 4, "0:00.010", "1.1.02" }, { 2.75, 120.0f, 4, 4, "0:02.750", "2.2.50" },
        // The signature's beat, as the metronome and the grid count it: not quarter notes.
        { 1.5, 120.0f, 6, 8, "0:01.500", "2.1.00" },  { 1.5, 120.0f, 3, 4, "0:01.500", "2.1.00" },
        // Past an hour the hours lead; past 2^31 samples and past a day nothing wraps.
        { 3725.5, 120.0f, 4, 4, "1:02:05.500", "1863.4.00" }, { 48696.0, 120.0f, 4, 4, "13:31:36.000", "24349.1.00" },
        { 97200.5, 120.0f, 4, 4, "27:00:00.500", "48601.2.00" },
        { 125.0, 60.0f, 7, 8, "2:05.000", "36.6.00" },
    };
    for (const auto& c : cases)
    {
        engine->setTempo(c.bpm);
        engine->setTimeSignature(c.num, c.den);
        // Rounded, not truncated, so that a product a hair below a whole number does not land one
        // sample early.
        engine->setPlayHeadPosition(static_cast<juce::int64>(std::llround(c.seconds * 44100.0)));
        view->refreshReadouts();
        EXPECT_EQ(V::time(*view).getText(), c.time) << c.seconds;
        EXPECT_EQ(V::barsBeats(*view).getText(), c.barsBeats) << c.seconds << " " << c.num << "/" << c.den;
    }
    // Only the signature is reset here; the tempo is still the 60 of the last case. The signature
    // label's text ends in a space.
    engine->setTimeSignature(4, 4);
    view->refreshReadouts();
    EXPECT_EQ(V::signature(*view).getText(), "4/4 ");
    EXPECT_EQ(V::tempo(*view).getText(), "60.0");
}

// The cases run in order on one engine, so a refused entry must leave the value of the case before
// it. "abc" keeps the 120 set ahead of the loop, and the full-width digits keep 93.5.
TEST_F(MainViewTest, TypedTempoAndSignatureAreCheckedAndClamped)
{
    struct TempoCase
    {
        juce::String typed;
        float expected;
    };
    // 1000 is clamped to 960, and so are 5000 nines, a number far beyond the range of float. -5 is
    // refused rather than clamped: a clamp would have moved the tempo to the bottom of the range
    // instead of leaving it at 960.
    const TempoCase tempi[] = { { "abc", 120.0f },
                                { "1000", 960.0f },
                                { "", 2.0f },
                                { "93.5", 93.5f },
                                { juce::String::fromUTF8("９０"), 93.5f },
                                { juce::String::repeatedString("9", 5000), 960.0f },
                                { "-5", 960.0f } };
    engine->setTempo(120.0f);
    for (const auto& t : tempi)
    {
        commit(V::tempo(*view), t.typed);
        EXPECT_FLOAT_EQ(engine->getTempo(), t.expected) << t.typed;
        // The label is written back from the engine, so refused text does not stay on screen.
        EXPECT_EQ(V::tempo(*view).getText(), juce::String(engine->getTempo(), 1));
    }

    struct SignatureCase
    {
        juce::String typed;
        int num, den;
    };
    // The numerator is held to 1..64, and a zero in either place becomes 1. A refused entry keeps
    // the pair before it: "4/4 " with its trailing space leaves 64/3, while "3/4/4" and "x/4"
    // leave 5/4. Leading zeros are accepted, and so is a denominator such as 3 that is no power of
    // two.
    const SignatureCase signatures[] = {
        { "7/8", 7, 8 },    { "0/0", 1, 1 },    { "99/3", 64, 3 },      { "4/4 ", 64, 3 },
        { "5/4", 5, 4 },    { "3/4/4", 5, 4 },  { "x/4", 5, 4 },        { juce::String::repeatedString("9", 400) + "/2", 64, 2 },
        { "007/016", 7, 16 }, { juce::String::fromUTF8("３/４"), 7, 16 },
    };
    for (const auto& s : signatures)
    {
        commit(V::signature(*view), s.typed);
        EXPECT_EQ(engine->getNumerator(), s.num) << s.typed;
        EXPECT_EQ(engine->getDenominator(), s.den) << s.typed;
        EXPECT_EQ(V::signature(*view).getText(),
                  juce::String(engine->getNumerator()) + "/" + juce::String(engine->getDenominator()) + " ");
    }
}

// The name is neither trimmed, filtered nor shortened: slashes, dots, spaces, a four-byte UTF-8
// character and 3000 further characters come back unchanged.
TEST_F(MainViewTest, TheProjectNameIsStoredAsTyped)
{
    const auto name = juce::String::fromUTF8("Säge \xf0\x9f\x94\xa5 / ..\\ ") + juce::String::repeatedString("x", 3000);
    commit(V::projectName(*view), name);
    EXPECT_EQ(engine->getProjectName(), name);
}

// The tempo is 60000 divided by the milliseconds since the previous press: 500 ms give 120 and
// 62.5 ms give 960. A clock set by the test makes these gaps exact.
TEST_F(MainViewTest, TapTempoTimesPressesOnItsClock)
{
    double now = 1000.0;
    // Captured by reference, so each change to now moves the view's clock.
    view->setTapClock([&] { return now; });
    engine->setTempo(100.0f);
    click(V::tap(*view));
    // A first press has no gap to measure and leaves the tempo alone.
    EXPECT_FLOAT_EQ(engine->getTempo(), 100.0f);
    now += 500.0;
    click(V::tap(*view));
    EXPECT_FLOAT_EQ(engine->getTempo(), 120.0f);
    now += 62.5;
    click(V::tap(*view));
    EXPECT_FLOAT_EQ(engine->getTempo(), 960.0f);
    now += 10.0;
    click(V::tap(*view));
    // 10 ms would mean 6000 bpm; the tempo stays at its upper limit.
    EXPECT_FLOAT_EQ(engine->getTempo(), 960.0f);
    now += 5001.0;
    click(V::tap(*view));
    // A gap of 5001 ms, 12 bpm by the formula, does not set the tempo. The press still starts the
    // next gap, which is why the one 1000 ms later gives 60.
    EXPECT_FLOAT_EQ(engine->getTempo(), 960.0f);
    // The tempo field heard the engine.
    EXPECT_EQ(V::tempo(*view).getText(), "960.0");
    now += 1000.0;
    click(V::tap(*view));
    EXPECT_FLOAT_EQ(engine->getTempo(), 60.0f);
}

// A button step is 5 s, and the result is held to 1..120 s: 20 + 5 = 25, 3 - 5 becomes 1 and 118 +
// 5 becomes 120. The slider and the layout's scale have to follow: 121 - 25 = 96, and 1336 pixels
// now cover 25 s.
TEST_F(MainViewTest, ZoomStaysWithinOneAndHundredTwentySeconds)
{
    EXPECT_EQ(V::zoom(*view).getValue(), 101.0);
    click(V::zoomOut(*view));
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 25.0f);
    EXPECT_EQ(V::zoom(*view).getValue(), 96.0);
    EXPECT_DOUBLE_EQ(view->getLayout().pixelsPerSecond, 1336.0 / 25.0);
    view->setViewLengthSeconds(3.0f, true);
    click(V::zoomIn(*view));
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 1.0f);
    click(V::zoomIn(*view));
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 1.0f);
    view->setViewLengthSeconds(118.0f, true);
    click(V::zoomOut(*view));
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 120.0f);
    // The slider runs the other way: right zooms in.
    V::zoom(*view).setValue(111.0, juce::sendNotificationSync);
    // 121 - 111 = 10 s, and 1336 / 10 gives the scale checked next.
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 10.0f);
    EXPECT_DOUBLE_EQ(view->getLayout().pixelsPerSecond, 133.6);
}

// Coming close to the end of the range adds 30 s to it: a start of 12.5 leaves the end at 30, 29
// moves it to 60 and 59 to 90. The synchronous notification makes the view react before the next
// line reads the result.
TEST_F(MainViewTest, DraggingTheScrollBarToItsEndGrowsTheRange)
{
    auto& bar = V::scrollBar(*view);
    EXPECT_EQ(bar.getRangeLimit(), juce::Range<double>(0.0, 30.0));
    bar.setCurrentRangeStart(12.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 12.5f);
    EXPECT_EQ(bar.getRangeLimit().getEnd(), 30.0);
    bar.setCurrentRangeStart(29.0, juce::sendNotificationSync);
    EXPECT_EQ(bar.getRangeLimit().getEnd(), 60.0);
    bar.setCurrentRangeStart(59.0, juce::sendNotificationSync);
    EXPECT_EQ(bar.getRangeLimit().getEnd(), 90.0);
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 59.0f);
}

// With 0 to 20 s in view, a head at 19.01 s is still visible, yet the view already scrolls. It
// puts the head 2 s from its left edge: 19.01 - 2 = 17.01.
TEST_F(MainViewTest, ThePlayHeadIsFollowedWhilePlaying)
{
    engine->setTransportState(VorloAudioProcessor::play);
    // The cast may drop up to one sample, about 0.00002 s, well inside the tolerance of 1e-3.
    engine->setPlayHeadPosition(static_cast<int>(19.01 * 44100));
    view->timerCallback();
    EXPECT_NEAR(engine->getWaveformViewOffsetSeconds(), 17.01, 1e-3);
    EXPECT_NEAR(V::scrollBar(*view).getCurrentRangeStart(), 17.01, 1e-3);
    EXPECT_EQ(V::time(*view).getText(), "0:19.010");

    // The head is now left of the view, which starts at 17.01 s, so the view scrolls back to 5 - 2
    // = 3 s.
    engine->setPlayHeadPosition(5 * 44100);
    view->timerCallback();
    EXPECT_NEAR(engine->getWaveformViewOffsetSeconds(), 3.0, 1e-3);

    // Stopped, the view stays where the user scrolled it.
    engine->setTransportState(VorloAudioProcessor::stop);
    engine->setPlayHeadPosition(60 * 44100);
    view->timerCallback();
    EXPECT_NEAR(engine->getWaveformViewOffsetSeconds(), 3.0, 1e-3);
}

// No audio runs between the stop and the second timer call, so the zeros come from the transport
// state and not from silent blocks.
TEST_F(MainViewTest, OutputMetersShowTheEngineOnlyWhileRunning)
{
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 44100, 0.5f, 0.5f), false);
    engine->setTransportState(VorloAudioProcessor::play);
    runAudio(4410);
    view->timerCallback();
    EXPECT_GT(V::meterLeft(*view).getShownLevel(), 0.1);
    EXPECT_GT(V::meterRight(*view).getShownLevel(), 0.1);
    EXPECT_GT(AudioTrackComponentTestAccess::meter(strip(0), 0).getShownLevel(), 0.1);
    engine->setTransportState(VorloAudioProcessor::stop);
    view->timerCallback();
    EXPECT_EQ(V::meterLeft(*view).getShownLevel(), 0.0);
    EXPECT_EQ(AudioTrackComponentTestAccess::meter(strip(0), 0).getShownLevel(), 0.0);
}

TEST_F(MainViewTest, RecordIsUsableOnlyWhileATrackIsArmed)
{
    EXPECT_FALSE(V::record(*view).isEnabled());
    EXPECT_FLOAT_EQ(V::record(*view).getAlpha(), 0.4f);
    armTrack(5);
    EXPECT_TRUE(V::record(*view).isEnabled());
    EXPECT_FLOAT_EQ(V::record(*view).getAlpha(), 1.0f);
    armTrack(5);
    EXPECT_FALSE(V::record(*view).isEnabled());
}

// One long sequence in which each transport click depends on the state left by the one before.
// Track 0 is armed first because the record button is disabled while no track is armed.
TEST_F(MainViewTest, TransportButtonsDriveTheEngine)
{
    armTrack(0);
    click(V::play(*view));
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::play);
    EXPECT_TRUE(V::play(*view).getToggleState());
    click(V::play(*view));
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::stop);

    click(V::record(*view));
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::record);
    EXPECT_TRUE(V::record(*view).getToggleState());
    // Recording also counts as playing, so both buttons are lit.
    EXPECT_TRUE(V::play(*view).getToggleState());
    // Record while recording keeps playing.
    click(V::record(*view));
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::play);
    EXPECT_FALSE(V::record(*view).getToggleState());
    // Play while recording stops.
    click(V::record(*view));
    // The click before this one went from play back into record, so play is pressed during a
    // recording.
    click(V::play(*view));
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::stop);

    click(V::metronome(*view));
    EXPECT_TRUE(engine->getMetronomeState());
    click(V::countIn(*view));
    EXPECT_TRUE(engine->getCountInState());
    // Switching the count-in on sets the remaining count to its full length.
    EXPECT_EQ(engine->getCountInRemaining(), engine->getCountInLengthSamples());
    click(V::snap(*view));
    EXPECT_EQ(engine->getSnap(), V::snap(*view).getToggleState());
    click(V::scissors(*view));
    EXPECT_TRUE(V::scissors(*view).getToggleState());
    click(V::loop(*view));
    EXPECT_TRUE(engine->getLoopState());

    V::metronomeLevel(*view).setValue(0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(engine->getMetronomeLevel(), 0.25f);
    auto& knob = V::masterLevel(*view);
    // Setting the value from code starts no drag, so the test calls the drag callbacks itself. The
    // dB read-out shows between drag start and drag end.
    view->sliderDragStarted(&knob);
    knob.setValue(1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(engine->getMasterLevel(), 1.0f);
    EXPECT_TRUE(V::masterValue(*view).isVisible());
    // The knob spans -90 dB at 0, 0 dB at 0.75 and +12 dB at 1.
    EXPECT_EQ(V::masterValue(*view).getText(), "+12.00 dB");
    knob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(V::masterValue(*view).getText(), "-90.00 dB");
    knob.setValue(0.75, juce::sendNotificationSync);
    EXPECT_EQ(V::masterValue(*view).getText(), "0.00 dB");
    view->sliderDragEnded(&knob);
    EXPECT_FALSE(V::masterValue(*view).isVisible());
}

// In both halves a rewind during recording carries on as play. The target is zero at first, then
// the loop's start once the loop is on and the head is locked to it.
TEST_F(MainViewTest, RewindGoesToZeroOrToTheLockedLoopStart)
{
    armTrack(0);
    engine->setSnap(false);
    engine->setTransportState(VorloAudioProcessor::record);
    engine->setPlayHeadPosition(30 * 44100);
    // Length first, then offset: 20 s in view from 25 s on. The head at 30 s is visible, and the
    // rewind has to scroll back to 0.
    engine->setWaveformView(20.0f, 25.0f);
    click(V::rewind(*view));
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::play);
    EXPECT_EQ(engine->getPlayHeadPosition(), 0);
    EXPECT_EQ(engine->getWaveformViewOffsetSeconds(), 0.0f);
    EXPECT_EQ(V::time(*view).getText(), "0:00.000");

    engine->setLoopIndices(40 * 44100, 44 * 44100);
    engine->setLoopState(true);
    engine->setPlayHeadLockedToLoop(true);
    engine->setTransportState(VorloAudioProcessor::record);
    engine->setPlayHeadPosition(43 * 44100);
    click(V::rewind(*view));
    EXPECT_EQ(engine->getTransportState(), VorloAudioProcessor::play);
    EXPECT_EQ(engine->getPlayHeadPosition(), 40 * 44100);
    // Revealed, centred: 40 - 10 s.
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 30.0f);
    engine->setTransportState(VorloAudioProcessor::stop);
}

// The head at 2 s lies outside the 10 to 12 s loop and moves to its start. With 0 to 20 s in view
// that point needs no scrolling, unlike in the rewind test.
TEST_F(MainViewTest, SwitchingTheLoopOnJumpsIntoALockedLoop)
{
    engine->setSnap(false);
    engine->setLoopIndices(10 * 44100, 12 * 44100);
    engine->setPlayHeadLockedToLoop(true);
    engine->setPlayHeadPosition(2 * 44100);
    click(V::loop(*view));
    EXPECT_EQ(engine->getPlayHeadPosition(), 10 * 44100);
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 0.0f); // already visible
}

// Plays through a project load as the view sees it: start event, changes in the engine, end event.
// The two events are passed in directly, so the checks do not depend on message delivery.
TEST_F(MainViewTest, EngineEventsRefreshTheView)
{
    engine->setTempo(133.0f);
    LooperTest::pumpMessages();
    EXPECT_EQ(V::tempo(*view).getText(), "133.0");

    // A project load drops every take reference until it has ended.
    auto& track = engine->getTrack(0);
    track.addTake(noteTake(0, 4410, 200.0f), false);
    const auto take = track.getTakes()[0];
    view->setSelectedTakes({ take });
    // Set through the test access, so that these take references have something to drop.
    V::grabbed(*view) = take;
    V::anchor(*view) = take;
    V::trimStart(*view) = take;
    view->actionListenerCallback(VorloAudioProcessor::projectLoadStartedEvent);
    EXPECT_TRUE(view->isProjectLoading());
    EXPECT_TRUE(view->getSelectedTakes().empty());
    EXPECT_EQ(V::grabbed(*view), nullptr);
    EXPECT_EQ(V::anchor(*view), nullptr);
    EXPECT_EQ(V::trimStart(*view), nullptr);
    // A third owner would mean that some part of the view still keeps the old take alive during
    // the load.
    EXPECT_EQ(take.use_count(), 2); // the test's and the track's
    // Selections are refused until the load has ended, so no take can slip back in.
    view->setSelectedTakes({ take });
    EXPECT_TRUE(view->getSelectedTakes().empty());

    // These are the changes a load makes in the engine. No messages are pumped before the end
    // event, so its handler has to bring them into the view.
    engine->setProjectName("Loaded");
    engine->setMasterLevel(0.5f);
    engine->setMetronomeLevel(0.2f);
    engine->setWaveformView(40.0f, 8.0f);
    track.setName("Loaded track");
    V::render(*view).setVisible(true);
    view->actionListenerCallback(VorloAudioProcessor::projectLoadEndedEvent);
    EXPECT_FALSE(view->isProjectLoading());
    EXPECT_FALSE(V::render(*view).isVisible());
    EXPECT_EQ(V::projectName(*view).getText(), "Loaded");
    EXPECT_DOUBLE_EQ(V::masterLevel(*view).getValue(), 0.5);
    // 0.2f widened to double is not exactly 0.2, hence the tolerance; 0.5 is exact.
    EXPECT_NEAR(V::metronomeLevel(*view).getValue(), 0.2, 1e-6);
    // 121 - 40 = 81.
    EXPECT_EQ(V::zoom(*view).getValue(), 81.0);
    EXPECT_DOUBLE_EQ(view->getLayout().pixelsPerSecond, 1336.0 / 40.0);
    EXPECT_EQ(AudioTrackComponentTestAccess::name(strip(0)).getText(), "Loaded track");
    EXPECT_EQ(strip(0).getWaveformDisplay().getNumThumbnails(), 1);
    view->setSelectedTakes({ take });
    EXPECT_EQ(view->getSelectedTakes().size(), 1u);

    // Other messages change nothing.
    view->actionListenerCallback("AudioTrack_soloStateChanged");
    view->actionListenerCallback(juce::String::repeatedString("?", 10000));
}

TEST_F(MainViewTest, TheEngineOutlivesTheViewWithoutAListenerLeft)
{
    view.reset();
    // Every broadcaster the view listened to speaks again; nobody may hear it.
    engine->setTempo(99.0f);
    for (int i = 0; i < engine->getNumTracks(); ++i)
    {
        engine->getTrack(i).addTake(noteTake(0, 100, 100.0f), true);
        engine->getTrack(i).setSolo(true);
    }
    // Delivers what the calls above have queued; a listener left behind would be called here on a
    // destroyed view.
    LooperTest::pumpMessages();
    // A new view takes the engine's current state while it is built, so it shows the tempo set
    // while no view existed.
    view = std::make_unique<VorloMainComponent>(*engine);
    view->setBounds(0, 0, 1600, 820);
    EXPECT_EQ(V::tempo(*view).getText(), "99.0");
}

// Fills a session, records into it and saves pictures of the view. Only the recording, the image
// sizes and a meter are checked, not the picture's contents.
TEST_F(MainViewTest, ScreenshotOfASession)
{
    engine->setProjectName("Tuesday Jam");
    engine->setTempo(96.0f);
    engine->setSnap(false);
    const int sr = 44100;
    const float notes[] = { 82.4f, 110.0f, 146.8f, 196.0f, 246.9f, 329.6f, 98.0f, 130.8f };
    for (int t = 0; t < 6; ++t)
    {
        auto& track = engine->getTrack(t);
        // The first argument is (6k + t) / 2 seconds in samples, which for track 2 is 1, 4 and 7
        // s; the second is 2 to 4 s. Takes start 3 s apart, so a 4 s take overlaps the next one by
        // 1 s.
        for (int k = 0; k < 3; ++k)
            track.addTake(noteTake((k * 6 + t) * sr / 2, sr * (2 + (t + k) % 3), notes[(t + k) % 8]), false);
        strip(t).refresh();
    }
    engine->getTrack(0).setName("Drums");
    engine->getTrack(1).setName("Bass");
    engine->getTrack(2).setName("Rhythm L");
    engine->getTrack(3).setName("Rhythm R");
    engine->getTrack(4).setMute(true);
    engine->setLoopIndices(4 * sr, 10 * sr);
    engine->setLoopState(true);
    view->setSelectedTakes({ engine->getTrack(2).getTakes()[1] });
    view->setSelectedTrack(&strip(2));

    armTrack(6);
    AudioTrackComponentTestAccess::record(strip(6)).setState(juce::Button::buttonNormal); // past the click's flash
    engine->setPlayHeadPosition(5 * sr);
    engine->setTransportState(VorloAudioProcessor::record);
    LooperTest::Blocks blocks(512);
    // 200 blocks of 512 are 102400 samples, about 2.3 s. From 5 s the head gets to about 7.3 s,
    // short of the loop's end at 10 s, so the recording is not interrupted by a jump.
    for (int i = 0; i < 200; ++i)
    {
        // i * 512 + k keeps the sine's phase running across block borders.
        for (int k = 0; k < 512; ++k)
            blocks.inL[static_cast<size_t>(k)] = blocks.inR[static_cast<size_t>(k)]
                = 0.5f * std::sin(0.05f * static_cast<float>(i * 512 + k));
        blocks.run(*engine, 512);
    }
    view->refreshAfterProject();
    // Called while still recording, because a timer call after the stop would empty the meters
    // before the snapshot.
    view->timerCallback();
    EXPECT_EQ(engine->getTrack(6).getRecordingStartIndex(), 5 * sr);
    EXPECT_GT(engine->getTrack(6).getRecordedSamples(), sr);
    const auto shots = Corvane::test::saveSnapshots(*view, "looper", "main-view");
    EXPECT_TRUE(shots.saved);
    EXPECT_EQ(shots.oneX.getWidth(), 1600);
    EXPECT_EQ(shots.twoX.getWidth(), 3200);
    EXPECT_GT(V::meterLeft(*view).getShownLevel(), 0.0);
    engine->setTransportState(VorloAudioProcessor::stop);
}
