#include "LooperViewFixture.h"

#include <functional>

using V = VorloMainComponentTestAccess;
using LooperViewTest::clickAt;
using LooperViewTest::gesture;
using LooperViewTest::mouseEvent;

namespace
{
constexpr int rate = 48000;
constexpr int beat = 24000; // 120 BPM
constexpr int rulerY = 60;
const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier);

// At 1600 x 820 with 20 s in view: the timeline starts at x 260 with 66.8 pixels a second.
int xAt(double samples)
{
    return 260 + static_cast<int>(std::ceil(samples / rate * 66.8));
}

int rowY(int row)
{
    return 72 + 81 * row + 40;
}

juce::Point<int> onTrack(int row, double samples)
{
    return { xAt(samples), rowY(row) };
}

class TimelineEditingTest : public LooperViewTest::ViewFixture
{
protected:
    TimelineEditingTest()
    {
        engine->setSampleRate(static_cast<float>(rate));
        engine->setTempo(120.0f);
        engine->setSnap(true);
        view->resized();
    }

    AudioTrack::TakePtr put(int track, int start, int length)
    {
        auto take = LooperTest::constantTake(start, length, 0.1f * (track + 1), 0.1f * (track + 1));
        engine->getTrack(track).addTake(take, false);
        return take;
    }

    AudioTrack::TakePtr only(int track) const
    {
        const auto takes = engine->getTrack(track).getTakes();
        return takes.size() == 1 ? takes[0] : nullptr;
    }

    void select(std::vector<AudioTrack::TakePtr> takes) { view->setSelectedTakes(std::move(takes)); }
};
} // namespace

TEST_F(TimelineEditingTest, ClicksPlaceThePlayHeadAndToggleTheLoopLock)
{
    // Snapped to the nearest beat: 1.29 s is 2.57 beats.
    clickAt(*view, { xAt(1.3 * rate), rulerY });
    EXPECT_EQ(engine->getPlayHeadPosition(), 3 * beat);
    EXPECT_EQ(V::time(*view).getText(), "0:01.500");

    // Active and locked: a click outside the loop goes to its start, scrolled into view.
    engine->setLoopIndices(4 * beat, 8 * beat - 1);
    engine->setLoopState(true);
    engine->setPlayHeadLockedToLoop(true);
    engine->setWaveformView(20.0f, 30.0f);
    view->resized();
    clickAt(*view, { 500, rowY(3) });
    EXPECT_EQ(engine->getPlayHeadPosition(), 4 * beat);
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 0.0f);

    // A still click on the loop bar toggles the lock; turned on with the loop active, the play head goes to the start.
    engine->setPlayHeadLockedToLoop(false);
    engine->setPlayHeadPosition(10 * beat);
    view->resized();
    const juce::Point<int> bar(xAt(3 * rate), rulerY);
    clickAt(*view, bar);
    EXPECT_TRUE(engine->isPlayHeadLockedToLoop());
    EXPECT_EQ(engine->getPlayHeadPosition(), 4 * beat);
    clickAt(*view, bar);
    EXPECT_FALSE(engine->isPlayHeadLockedToLoop());

    // With the loop off the lock still toggles, and the play head stays.
    engine->setLoopState(false);
    engine->setPlayHeadPosition(10 * beat);
    clickAt(*view, bar);
    EXPECT_TRUE(engine->isPlayHeadLockedToLoop());
    EXPECT_EQ(engine->getPlayHeadPosition(), 10 * beat);

    // A click with a modifier selects but never moves the play head; clicks outside every area do nothing.
    engine->setPlayHeadLockedToLoop(false);
    clickAt(*view, { xAt(20 * beat), rulerY }, juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(engine->getPlayHeadPosition(), 10 * beat);
    for (auto p : { juce::Point<int>(-5000, -5000), juce::Point<int>(100000, 400), juce::Point<int>(800, 100000),
                    juce::Point<int>(INT_MAX / 2, INT_MIN / 2) })
    {
        clickAt(*view, p);
        gesture(*view, p, { { p.x + 30, p.y + 30 } });
        view->mouseMove(mouseEvent(*view, p, p));
        view->getMouseCursor();
    }
    EXPECT_EQ(engine->getPlayHeadPosition(), 10 * beat);
}

TEST_F(TimelineEditingTest, LoopRangeGestures)
{
    // A drag in the timeline draws a range, ends ordered and snapped, the start clamped at 0.
    gesture(*view, { xAt(5.2 * rate), rowY(2) }, { { xAt(3 * rate), rowY(2) }, { xAt(1.1 * rate), rowY(4) } });
    EXPECT_EQ(engine->getLoopStartIndex(), 2 * beat);
    EXPECT_EQ(engine->getLoopEndIndex(), 10 * beat - 1);
    engine->setLoopIndices(0, 0);
    gesture(*view, { xAt(2 * rate), rulerY + 2 }, { { 100, rulerY } });
    EXPECT_EQ(engine->getLoopStartIndex(), 0);
    EXPECT_EQ(engine->getLoopEndIndex(), 4 * beat - 1);

    // Dragging the bar moves the range; its length stays to the sample.
    engine->setLoopIndices(4 * beat, 8 * beat - 1);
    gesture(*view, { xAt(3 * rate), rulerY }, { { xAt(3 * rate) + 30, rulerY }, { xAt(3 * rate) + 66, rulerY } });
    EXPECT_EQ(engine->getLoopStartIndex(), 6 * beat);
    EXPECT_EQ(engine->getLoopEndIndex() - engine->getLoopStartIndex(), 4 * beat - 1);
    EXPECT_FALSE(engine->isPlayHeadLockedToLoop()); // a drag is no click

    // The handles move one end each; a start beyond the end is ignored.
    gesture(*view, { xAt(6 * beat) + 2, rulerY }, { { xAt(4 * beat), rulerY } });
    EXPECT_EQ(engine->getLoopStartIndex(), 4 * beat);
    gesture(*view, { xAt(10 * beat) - 3, rulerY }, { { xAt(12 * beat), rulerY } });
    EXPECT_EQ(engine->getLoopEndIndex(), 12 * beat - 1);
    gesture(*view, { xAt(4 * beat) + 2, rulerY }, { { xAt(40 * beat), rulerY } });
    EXPECT_EQ(engine->getLoopStartIndex(), 4 * beat);

    // While recording no loop gesture does anything.
    engine->getTrack(0).setRecordArmed(true);
    engine->setTransportState(VorloAudioProcessor::record);
    gesture(*view, { xAt(30 * beat), rowY(5) }, { { xAt(36 * beat), rowY(5) } });
    clickAt(*view, { xAt(6 * beat), rulerY });
    engine->setTransportState(VorloAudioProcessor::stop);
    EXPECT_EQ(engine->getLoopStartIndex(), 4 * beat);
    EXPECT_EQ(engine->getLoopEndIndex(), 12 * beat - 1);
    EXPECT_FALSE(engine->isPlayHeadLockedToLoop());
}

TEST_F(TimelineEditingTest, PressesSelectTakes)
{
    const auto a = put(0, 0, rate), b = put(1, 0, rate), c = put(2, 0, rate);
    clickAt(*view, onTrack(0, rate / 2));
    EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ a }));
    clickAt(*view, onTrack(1, rate / 2), ctrl);
    EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ a, b }));
    // Ctrl on a selected take takes it out again; the one the press just added stays.
    clickAt(*view, onTrack(0, rate / 2), ctrl);
    EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ b }));
    clickAt(*view, onTrack(0, rate / 2), ctrl);
    EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ b, a }));

    // Two selected: a press on a third and a drag keeps them and draws a loop range.
    gesture(*view, onTrack(2, rate / 2), { onTrack(2, 3 * rate) });
    EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ b, a }));
    EXPECT_TRUE(engine->hasLoopRange());
    EXPECT_EQ(only(2), c);

    // A plain click on one of them selects it alone; a click on empty time clears the selection.
    clickAt(*view, onTrack(0, rate / 2));
    EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ a }));
    clickAt(*view, onTrack(0, 5 * rate));
    EXPECT_TRUE(view->getSelectedTakes().empty());
    EXPECT_EQ(view->getSelectedTrack(), &strip(0));
}

TEST_F(TimelineEditingTest, MovesSnapStopAtZeroAndStayOnTheTracks)
{
    // Visible start 30000 dragged about 10000 samples: snap(10059) = 0, snap(30000) = 24000.
    const auto t = put(0, 30000, 2 * rate);
    select({ t });
    gesture(*view, onTrack(0, 60000), { { onTrack(0, 60000).x + 14, rowY(0) } });
    ASSERT_NE(only(0), nullptr);
    EXPECT_EQ(only(0)->getVisibleStart(), 24000);
    EXPECT_EQ(only(0)->getNumAudioSamples(), 2 * rate);
    EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ only(0) }));
    EXPECT_EQ(V::grabbed(*view), nullptr);
    EXPECT_EQ(V::moveOffset(*view), 0);

    // The earliest selected take stops exactly at 0, the others keep their distance.
    engine->getTrack(0).replaceAllTakes({}, false);
    const auto early = put(0, 10000, rate), late = put(1, 200000, rate);
    select({ early, late });
    gesture(*view, onTrack(1, 220000), { onTrack(1, 100000), { 0, rowY(1) } });
    EXPECT_EQ(only(0)->getVisibleStart(), 0);
    EXPECT_EQ(only(1)->getVisibleStart(), 190000);

    // A selection on tracks 2 to 5 shifts by -2 .. +2 rows at most.
    for (int k = 0; k < 8; ++k)
        engine->getTrack(k).replaceAllTakes({}, false);
    for (int k = 2; k <= 5; ++k)
        put(k, 2 * rate, rate);
    auto all = [this] {
        std::vector<AudioTrack::TakePtr> s;
        for (int k = 0; k < 8; ++k)
            for (const auto& t : engine->getTrack(k).getTakes())
                s.push_back(t);
        return s;
    };
    auto tracksHolding = [this] {
        std::vector<int> s;
        for (int k = 0; k < 8; ++k)
            if (!engine->getTrack(k).getTakes().empty())
                s.push_back(k);
        return s;
    };
    const int x = onTrack(2, 2.5 * rate).x;
    select(all());
    gesture(*view, { x, rowY(2) }, { onTrack(6, 2.5 * rate), { x, 810 } });
    EXPECT_EQ(tracksHolding(), std::vector<int>({ 4, 5, 6, 7 }));
    EXPECT_EQ(only(4)->getVisibleStart(), 2 * rate); // no time offset
    select(all());
    gesture(*view, { x, rowY(4) }, { { x, rowY(2) } });
    EXPECT_EQ(tracksHolding(), std::vector<int>({ 2, 3, 4, 5 }));
    select(all());
    gesture(*view, { x, rowY(5) }, { onTrack(1, 2.5 * rate), { x, -300 } });
    EXPECT_EQ(tracksHolding(), std::vector<int>({ 0, 1, 2, 3 }));
    select(all());
    gesture(*view, { x, rowY(0) }, { { x, rowY(2) } });
    EXPECT_EQ(tracksHolding(), std::vector<int>({ 2, 3, 4, 5 }));
    for (int k = 2; k <= 5; ++k)
        EXPECT_EQ(only(k)->trackIndex, k);

    // Ctrl at the release copies: the originals stay where they are and stay selected.
    const auto originals = all();
    select(originals);
    gesture(*view, onTrack(2, 2.5 * rate), { onTrack(3, 4.5 * rate) }, {}, ctrl);
    EXPECT_EQ(view->getSelectedTakes(), originals);
    for (int k = 2; k <= 5; ++k)
    {
        const auto takes = engine->getTrack(k).getTakes();
        ASSERT_EQ(takes.size(), k == 2 ? 1u : 2u) << k;
        EXPECT_EQ(takes[0]->getVisibleStart(), 2 * rate);
    }
    const auto copyOn6 = engine->getTrack(6).getTakes();
    ASSERT_EQ(copyOn6.size(), 1u);
    EXPECT_EQ(copyOn6[0]->getVisibleStart(), 4 * rate);
    EXPECT_EQ(copyOn6[0]->trackIndex, 6);
    EXPECT_EQ(copyOn6[0]->audio, originals[3]->audio);
}

TEST_F(TimelineEditingTest, TrimsKeepTheLastLegalOffset)
{
    put(0, rate, rate); // 1 s .. 2 s
    const int start = xAt(rate) + 2, end = xAt(2 * rate) - 3;
    // The start dragged half a second in, then past the visible end: the half second stays.
    gesture(*view, { start, rowY(0) }, { { start + 33, rowY(0) }, { start + 400, rowY(0) } });
    EXPECT_EQ(only(0)->startIndexOffset, beat);
    EXPECT_EQ(only(0)->endIndexOffset, 0);
    // Dragged back before the take's start it stops at no trim.
    gesture(*view, { xAt(1.5 * rate) + 2, rowY(0) }, { { 100, rowY(0) } });
    EXPECT_EQ(only(0)->startIndexOffset, 0);

    // The end dragged far left stops before the visible start, and never grows past the audio.
    gesture(*view, { end, rowY(0) }, { { end - 33, rowY(0) }, { 0, rowY(0) } });
    const auto t = only(0);
    EXPECT_LE(t->endIndexOffset, 0);
    EXPECT_GE(t->startIndexOffset, 0);
    EXPECT_LT(t->getVisibleStart(), t->getVisibleEnd());
    EXPECT_EQ(t->getVisibleEnd(), rate + beat - 1);
    gesture(*view, { xAt(t->getVisibleEnd()) - 3, rowY(0) }, { { 1500, rowY(0) } });
    EXPECT_EQ(only(0)->endIndexOffset, 0);
    EXPECT_EQ(V::trimStart(*view), nullptr);
}

TEST_F(TimelineEditingTest, TheCutToolSplitsOnlyStrictlyInside)
{
    put(0, rate, 2 * rate + 1); // visible 48000 .. 144000
    V::cutMode(*view) = true;
    clickAt(*view, onTrack(0, 1.1 * rate)); // snaps to the visible start
    clickAt(*view, onTrack(0, 2.9 * rate)); // snaps to the visible end
    EXPECT_EQ(engine->getTrack(0).getTakes().size(), 1u);
    clickAt(*view, { 100, rowY(0) }); // over the header: before time zero
    EXPECT_EQ(engine->getTrack(0).getTakes().size(), 1u);
    clickAt(*view, onTrack(0, 2 * rate));
    const auto takes = engine->getTrack(0).getTakes();
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_EQ(takes[0]->getVisibleEnd(), 2 * rate);
    EXPECT_EQ(takes[1]->getVisibleStart(), 2 * rate);
    // Cut mode draws no loop range.
    gesture(*view, onTrack(3, rate), { onTrack(3, 3 * rate) });
    EXPECT_FALSE(engine->hasLoopRange());
}

TEST_F(TimelineEditingTest, ReorderingTracksKeepsTheSoloedTrackSounding)
{
    std::vector<AudioTrack*> before;
    for (int k = 0; k < 8; ++k)
    {
        before.push_back(&engine->getTrack(k));
        put(k, 0, rate);
    }
    engine->getTrack(1).setSolo(true);
    select({ engine->getTrack(1).getTakes()[0] });

    gesture(*view, { 100, rowY(1) }, { { 100, rowY(3) }, { 100, rowY(5) } });
    const int order[] = { 0, 2, 3, 4, 5, 1, 6, 7 };
    for (int k = 0; k < 8; ++k)
    {
        auto& track = engine->getTrack(k);
        EXPECT_EQ(&track, before[static_cast<size_t>(order[k])]) << k;
        EXPECT_EQ(track.getIndex(), k);
        EXPECT_EQ(&strip(k).getTrack(), &track);
        for (const auto& t : track.getTakes())
            EXPECT_EQ(t->trackIndex, k);
        EXPECT_EQ(engine->isSilencedBySolo(k), k != 5) << k;
    }
    // The selection follows its take to the new place.
    ASSERT_EQ(view->getSelectedTakes().size(), 1u);
    EXPECT_EQ(view->getSelectedTakes()[0], engine->getTrack(5).getTakes()[0]);
    EXPECT_EQ(V::draggedTrack(*view), nullptr);

    // Only the soloed track is heard, at its level.
    LooperTest::Blocks blocks(512);
    engine->setTransportState(VorloAudioProcessor::play);
    blocks.run(*engine, 512);
    EXPECT_NEAR(blocks.outL[100], 0.2f, 1e-5f);

    // A release while recording only ends the gesture.
    engine->setTransportState(VorloAudioProcessor::stop);
    engine->getTrack(0).setRecordArmed(true);
    engine->setTransportState(VorloAudioProcessor::record);
    const int playHead = engine->getPlayHeadPosition();
    gesture(*view, { 100, rowY(0) }, { { 100, rowY(6) } });
    EXPECT_EQ(&engine->getTrack(0), before[0]);
    EXPECT_EQ(V::draggedTrack(*view), nullptr);
    clickAt(*view, onTrack(3, 5 * rate));
    EXPECT_EQ(engine->getPlayHeadPosition(), playHead);
    engine->setTransportState(VorloAudioProcessor::stop);
}

TEST_F(TimelineEditingTest, TheWheelZoomsAboutTheMouseAndScrolls)
{
    auto wheel = [this](int x, float dx, float dy) {
        juce::MouseWheelDetails w {};
        w.deltaX = dx;
        w.deltaY = dy;
        view->mouseWheelMove(mouseEvent(*view, { x, 300 }, { x, 300 }), w);
    };
    auto timeAt = [this](int x) {
        return (x - 260) / 1336.0 * engine->getWaveformViewSizeSeconds() + engine->getWaveformViewOffsetSeconds();
    };
    // The time under the mouse stays put.
    const double before = timeAt(928);
    wheel(928, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 15.0f);
    EXPECT_NEAR(timeAt(928), before, 1e-4);
    EXPECT_EQ(V::zoom(*view).getValue(), 106.0);
    EXPECT_DOUBLE_EQ(view->getLayout().pixelsPerSecond, 1336.0 / 15.0);
    EXPECT_NEAR(V::scrollBar(*view).getCurrentRangeStart(), engine->getWaveformViewOffsetSeconds(), 1e-6);

    // With the mouse at the timeline's left edge the offset stays.
    engine->setWaveformView(20.0f, 5.0f);
    view->resized();
    wheel(260, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 5.0f);

    // The length stays within 1 .. 120 s, the offset never negative.
    wheel(1500, 0.0f, 1000.0f);
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 1.0f);
    wheel(0, 0.0f, -1.0e30f);
    EXPECT_FLOAT_EQ(engine->getWaveformViewSizeSeconds(), 120.0f);
    EXPECT_GE(engine->getWaveformViewOffsetSeconds(), 0.0f);

    // Sideways: the offset moves by -L dx / 10, not below 0.
    engine->setWaveformView(20.0f, 10.0f);
    view->resized();
    wheel(700, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 9.0f);
    wheel(700, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ(engine->getWaveformViewOffsetSeconds(), 0.0f);

    // Deltas of any size leave a finite view.
    for (float d : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3.0e38f, 3.0e38f })
    {
        wheel(700, d, 0.0f);
        wheel(700, 0.0f, d);
        EXPECT_TRUE(std::isfinite(engine->getWaveformViewOffsetSeconds()));
        EXPECT_GE(engine->getWaveformViewOffsetSeconds(), 0.0f);
        EXPECT_GE(engine->getWaveformViewSizeSeconds(), 1.0f);
        EXPECT_LE(engine->getWaveformViewSizeSeconds(), 120.0f);
    }
}

TEST_F(TimelineEditingTest, CursorsFollowWhatAPressWouldDo)
{
    using C = juce::MouseCursor;
    const auto take = put(2, rate, 2 * rate);
    engine->setLoopIndices(8 * beat, 16 * beat - 1);
    struct Case
    {
        const char* what;
        juce::Point<int> at;
        std::function<void()> setUp;
        juce::ModifierKeys mods;
        C::StandardCursorType expected;
    };
    const Case cases[] = {
        { "move set up", onTrack(5, 0), [&] { V::grabbed(*view) = take; }, {}, C::UpDownLeftRightResizeCursor },
        { "move set up with Ctrl", onTrack(5, 0), [&] { V::grabbed(*view) = take; }, ctrl, C::CopyingCursor },
        { "cut mode over the rows", onTrack(2, 2 * rate), [&] { V::cutMode(*view) = true; }, {}, C::NormalCursor },
        { "take start handle", { xAt(rate) + 2, rowY(2) }, {}, {}, C::LeftRightResizeCursor },
        { "take end handle", { xAt(3 * rate) - 4, rowY(2) }, {}, {}, C::LeftRightResizeCursor },
        { "take body", onTrack(2, 2 * rate), {}, {}, C::NormalCursor },
        { "take body, button down", onTrack(2, 2 * rate), {},
          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), C::UpDownLeftRightResizeCursor },
        { "take with Ctrl", onTrack(2, 2 * rate), {}, ctrl, C::CopyingCursor },
        { "header drag", onTrack(6, 0), [&] { V::draggedTrack(*view) = &strip(1); }, {},
          C::UpDownLeftRightResizeCursor },
        { "loop start handle", { xAt(8 * beat) + 3, rulerY }, {}, {}, C::LeftRightResizeCursor },
        { "loop end handle", { xAt(16 * beat) - 4, rulerY }, {}, {}, C::LeftRightResizeCursor },
        { "loop bar", { xAt(12 * beat), rulerY }, {}, {}, C::DraggingHandCursor },
        { "timeline", onTrack(6, 10 * rate), {}, {}, C::IBeamCursor },
        { "ruler", { xAt(30 * beat), rulerY }, {}, {}, C::IBeamCursor },
        { "transport bar", { 700, 780 }, {}, {}, C::NormalCursor },
        { "header", { 100, rowY(3) }, {}, {}, C::NormalCursor },
    };
    for (const auto& c : cases)
    {
        V::grabbed(*view).reset();
        V::draggedTrack(*view) = nullptr;
        V::cutMode(*view) = false;
        if (c.setUp)
            c.setUp();
        juce::ModifierKeys::currentModifiers = c.mods;
        view->mouseMove(mouseEvent(*view, c.at, c.at));
        EXPECT_EQ(view->getCursorType(), c.expected) << c.what;
    }
    juce::ModifierKeys::currentModifiers = {};
    V::grabbed(*view).reset();
    V::draggedTrack(*view) = nullptr;
}

TEST_F(TimelineEditingTest, GesturesNeverUseATakeALoadHasDeleted)
{
    const auto t = put(0, rate, rate);
    select({ t });
    V::anchor(*view) = t;
    engine->getTrack(0).replaceAllTakes({}, false); // as a load replaces them
    gesture(*view, onTrack(0, 1.5 * rate), { onTrack(0, 3 * rate) });
    EXPECT_TRUE(engine->getTrack(0).getTakes().empty());
    EXPECT_TRUE(view->getSelectedTakes().empty());
    EXPECT_EQ(V::anchor(*view), nullptr);
}
