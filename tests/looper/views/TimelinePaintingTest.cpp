#include "LooperViewFixture.h"

using V = VorloMainComponentTestAccess;
using namespace Corvane::test;
using LooperViewTest::gesture;
using LooperViewTest::mouseEvent;

namespace
{
constexpr int rate = 48000;
constexpr int beat = 24000;

// The x centres of the runs of pixels in a row that differ from the colour at its left end, within [from, to).
std::vector<double> runCentres(const juce::Image& image, int y, int from, int to, juce::Colour plain)
{
    std::vector<double> centres;
    double weighted = 0.0, weight = 0.0;
    for (int x = from; x <= to; ++x)
    {
        const auto c = x < to ? image.getPixelAt(x, y) : plain;
        const double d = std::abs(c.getBrightness() - plain.getBrightness());
        if (d > 0.02)
        {
            weighted += d * x;
            weight += d;
        }
        else if (weight > 0.0)
        {
            centres.push_back(weighted / weight);
            weighted = weight = 0.0;
        }
    }
    return centres;
}

juce::Rectangle<int> differingPixels(const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> found;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                found = found.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : found.getUnion({ x, y, 1, 1 });
    return found;
}

class TimelinePaintingTest : public LooperViewTest::ViewFixture
{
protected:
    TimelinePaintingTest()
    {
        engine->setSampleRate(static_cast<float>(rate));
        engine->setTempo(120.0f);
        view->resized();
    }

    juce::Image shot() { return paintComponent(*view); }

    static bool isAccent(juce::Colour c, int tolerance = 30)
    {
        return coloursMatch(c, VorloPalette::getAccentColour(), tolerance);
    }

    void save(const std::string& name)
    {
        const auto shots = saveSnapshots(*view, "looper", name);
        EXPECT_TRUE(shots.saved) << name;
        EXPECT_EQ(shots.twoX.getWidth(), 3200);
    }
};
} // namespace

TEST_F(TimelinePaintingTest, RulerBeatLinesAndBarNumbers)
{
    const auto ruler = VorloPalette::getPanelColour().brighter(0.05f);
    auto image = shot();
    EXPECT_TRUE(coloursMatch(image.getPixelAt(1000, 50), ruler, 2));

    // Every beat reaches y 70; bar starts reach above the beat lines, every fourth, from x 260.
    const auto beats = runCentres(image, 70, 261, 1596, ruler);
    ASSERT_GE(beats.size(), 39u);
    // The 40th, at 1596, is cut by the timeline's right edge.
    for (std::size_t i = 0; i < 38; ++i)
        EXPECT_NEAR(beats[i], 260.0 + 33.4 * static_cast<double>(i + 1), 0.75) << i;
    const auto bars = runCentres(image, 67, 262, 1596, ruler);
    ASSERT_GE(bars.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(bars[i], 260.0 + 133.6 * static_cast<double>(i + 1), 0.75) << i;
    // A number beside each bar line, none beside the others.
    auto inked = [&](int x0) {
        return countPixels(image.getClippedImage({ x0 + 4, 56, 14, 10 }),
                           [&](juce::Colour c) { return !coloursMatch(c, ruler, 20); });
    };
    EXPECT_GT(inked(260), 4);
    EXPECT_GT(inked(394), 4);
    EXPECT_EQ(inked(294), 0);

    // At 2.25 s (4.5 beats) the first bar line is bar 3's, 3.5 beats in, after beats at 16.7, 50.1 and 83.5.
    engine->setWaveformView(20.0f, 2.25f);
    view->resized();
    image = shot();
    const auto shifted = runCentres(image, 70, 260, 1596, ruler);
    ASSERT_GE(shifted.size(), 4u);
    EXPECT_NEAR(shifted[0] - 260.0, 16.7, 0.75);
    EXPECT_NEAR(shifted[1] - 260.0, 50.1, 0.75);
    EXPECT_NEAR(shifted[2] - 260.0, 83.5, 0.75);
    EXPECT_NEAR(shifted[3] - 260.0, 116.9, 0.75);
    const auto firstBar = runCentres(image, 67, 260, 1596, ruler);
    ASSERT_FALSE(firstBar.empty());
    EXPECT_NEAR(firstBar[0] - 260.0, 116.9, 0.75);
    save("ruler-at-2.25s");
}

TEST_F(TimelinePaintingTest, LoopRangeShadingAndMarks)
{
    const auto plain = shot();
    engine->setLoopIndices(4 * beat, 8 * beat - 1); // x 393.6 .. 527.2
    const auto off = shot();
    // Drawn with the loop off too, from the ruler's top to the last strip's bottom, not into the transport bar.
    for (int y : { 49, 60, 100, 400, 719 })
        EXPECT_NE(off.getPixelAt(460, y), plain.getPixelAt(460, y)) << y;
    EXPECT_EQ(off.getPixelAt(460, 725), plain.getPixelAt(460, 725));
    EXPECT_EQ(off.getPixelAt(600, 400), plain.getPixelAt(600, 400));
    EXPECT_EQ(off.getPixelAt(460, 46), plain.getPixelAt(460, 46));
    // The marks: accent while unlocked, red while locked.
    EXPECT_FALSE(coloursMatch(off.getPixelAt(395, 49), juce::Colours::red, 60));
    engine->setPlayHeadLockedToLoop(true);
    const auto locked = shot();
    EXPECT_TRUE(coloursMatch(locked.getPixelAt(395, 49), juce::Colours::red, 60));
    EXPECT_TRUE(coloursMatch(locked.getPixelAt(525, 49), juce::Colours::red, 60));
    EXPECT_EQ(locked.getPixelAt(460, 400), off.getPixelAt(460, 400));

    // Nothing is drawn over the render dialog.
    V::render(*view).setVisible(true);
    const auto dialog = V::render(*view).getBounds();
    engine->setLoopIndices(0, 0);
    const auto without = shot();
    engine->setLoopIndices(0, 20 * rate);
    engine->setPlayHeadPosition(10 * rate);
    const auto with = shot();
    int differing = 0;
    for (int y = dialog.getY(); y < dialog.getBottom(); y += 3)
        for (int x = dialog.getX(); x < dialog.getRight(); x += 3)
            differing += with.getPixelAt(x, y) != without.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_NE(with.getPixelAt(300, 100), without.getPixelAt(300, 100));
}

TEST_F(TimelinePaintingTest, PlayHeadLine)
{
    auto lineAt = [this](int samples) {
        engine->setPlayHeadPosition(samples);
        const auto image = shot();
        // The line is the only reddish thing over empty rows.
        return boundsOfPixels(image.getClippedImage({ 260, 100, 1340, 600 }),
                              [](juce::Colour c) { return c.getRed() > c.getGreen() + 30; });
    };
    const auto inside = lineAt(10 * rate);
    EXPECT_NEAR(inside.getCentreX() + 260, 260 + 668, 1);
    EXPECT_EQ(inside.getHeight(), 600);
    // Within 8 px of the right edge there is no line, nor left of the timeline.
    EXPECT_TRUE(lineAt(static_cast<int>((1594.0 - 260.0) / 66.8 * rate)).isEmpty());
    EXPECT_FALSE(lineAt(static_cast<int>((1590.0 - 260.0) / 66.8 * rate)).isEmpty());
    engine->setWaveformView(20.0f, 5.0f);
    view->resized();
    EXPECT_TRUE(lineAt(rate).isEmpty());
}

TEST_F(TimelinePaintingTest, MovePreviewStaysRightOfTimeZeroAndOnTheTracks)
{
    const auto take = LooperViewTest::noteTake(rate, 2 * rate, 220.0f, rate);
    engine->getTrack(6).addTake(take, false);
    strip(6).refresh();
    view->setSelectedTakes({ take });
    V::grabbed(*view) = take;
    V::moveOffset(*view) = -10 * rate;
    V::pointer(*view) = { 900, 815 }; // below every strip
    const auto with = shot();
    V::grabbed(*view).reset();
    const auto without = shot();
    V::grabbed(*view) = take;
    // Held at time zero with its full width, on track 7: the shift down stops at the last track.
    const auto preview = differingPixels(with, without);
    EXPECT_EQ(preview, juce::Rectangle<int>(260, 640, 134, 79));
    save("move-preview-clamped");
}

TEST_F(TimelinePaintingTest, DropLineAndTrackDragMark)
{
    engine->setSnap(true);
    view->fileDragEnter({ "/tmp/a.wav" }, 700, 300);
    auto image = shot();
    const int snapped = view->getLayout().getSnappedX(700);
    EXPECT_EQ(snapped, static_cast<int>(260 + 13.0 * 33.4)); // 6.59 s is 13.2 beats
    for (int y : { 72, 300, 719 })
        EXPECT_TRUE(isAccent(image.getPixelAt(snapped, y))) << y;
    EXPECT_FALSE(isAccent(image.getPixelAt(snapped, 760)));
    view->fileDragExit({ "/tmp/a.wav" });
    EXPECT_FALSE(isAccent(shot().getPixelAt(snapped, 300)));

    // Dragging the header of track 1 over track 5: the header washed, the mark under the target.
    view->mouseDown(mouseEvent(*view, { 100, 193 }, { 100, 193 }));
    view->mouseDrag(mouseEvent(*view, { 100, 517 }, { 100, 193 }, {}, true));
    image = shot();
    const auto& target = strip(5);
    for (int x : { 4, 100, 259 })
    {
        EXPECT_TRUE(isAccent(image.getPixelAt(x, target.getBottom()), 10)) << x;
        EXPECT_TRUE(isAccent(image.getPixelAt(x, target.getBottom() + 1), 10)) << x;
    }
    EXPECT_FALSE(isAccent(image.getPixelAt(100, target.getBottom() + 2), 10));
    EXPECT_FALSE(isAccent(image.getPixelAt(300, target.getBottom()), 10));
    save("track-drag");
    view->mouseUp(mouseEvent(*view, { 100, 517 }, { 100, 193 }, {}, true));
    EXPECT_EQ(strip(5).getTrack().getName(), "Track 2");
}

TEST_F(TimelinePaintingTest, ScreenshotsOfEditsInProgress)
{
    const int sr = rate;
    const float notes[] = { 82.4f, 110.0f, 146.8f, 196.0f, 246.9f, 329.6f };
    for (int t = 0; t < 6; ++t)
    {
        auto& track = engine->getTrack(t);
        for (int k = 0; k < 2; ++k)
            track.addTake(LooperViewTest::noteTake((k * 8 + t) * sr / 2, sr * (2 + (t + k) % 3), notes[t], rate), false);
        strip(t).refresh();
    }
    engine->setProjectName("Edits");

    // A loop range being drawn.
    view->mouseDown(mouseEvent(*view, { 500, 60 }, { 500, 60 }));
    view->mouseDrag(mouseEvent(*view, { 800, 60 }, { 500, 60 }, {}, true));
    save("loop-drag");
    view->mouseUp(mouseEvent(*view, { 800, 60 }, { 500, 60 }, {}, true));

    // A Ctrl-copy of two takes, previewed one track down and later.
    const auto a = engine->getTrack(1).getTakes()[0], b = engine->getTrack(2).getTakes()[0];
    view->setSelectedTakes({ a, b });
    const juce::Point<int> from(static_cast<int>(view->getLayout().sampleToX(a->getVisibleStart() + sr)), 193);
    view->mouseDown(mouseEvent(*view, from, from, juce::ModifierKeys(juce::ModifierKeys::commandModifier)));
    view->mouseDrag(mouseEvent(*view, from + juce::Point<int>(200, 81), from, {}, true));
    EXPECT_NE(V::grabbed(*view), nullptr);
    save("copy-preview");
    view->mouseUp(mouseEvent(*view, from + juce::Point<int>(200, 81), from,
                             juce::ModifierKeys(juce::ModifierKeys::commandModifier), true));
    EXPECT_EQ(engine->getTrack(2).getTakes().size(), 3u);

    // A trim of a take's start.
    const auto c = engine->getTrack(4).getTakes()[1];
    const int x = static_cast<int>(view->getLayout().sampleToX(c->getVisibleStart())) + 2;
    view->mouseDown(mouseEvent(*view, { x, 436 }, { x, 436 }));
    view->mouseDrag(mouseEvent(*view, { x + 70, 436 }, { x, 436 }, {}, true));
    save("trim");
    view->mouseUp(mouseEvent(*view, { x + 70, 436 }, { x, 436 }, {}, true));
    EXPECT_GT(engine->getTrack(4).getTakes()[1]->startIndexOffset, 0);

    // Files hovering over a row, and the cut line.
    view->fileDragEnter({ "/tmp/a.wav", "/tmp/b.mp3" }, 1100, 600);
    save("file-hover");
    view->fileDragExit({});
    V::cutMode(*view) = true;
    view->mouseMove(mouseEvent(*view, { 1000, 300 }, { 1000, 300 }));
    save("cut-line");
}
