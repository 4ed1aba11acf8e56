/*
 * Paints a track's waveform display alone into an image and checks where grid lines, takes,
 * selection outlines and running recordings land. Column 0 is the start time of the engine's
 * waveform view, and a time t falls at (t - start) times the pixels per second, which is 1336 px
 * over the view's span: 66.8 for 20 s. Finished takes reach the picture only through
 * refreshThumbnails, while a running recording is read from the track at each paint. The tests
 * call the main view's resized after changing the span, before they measure.
 */
#include "LooperViewFixture.h"

using LooperViewTest::noteTake;

namespace
{
class WaveformDisplayTest : public LooperViewTest::ViewFixture
{
protected:
    WaveformDisplayComponent& display(int i) { return strip(i).getWaveformDisplay(); }

    juce::Image paintDisplay(int i) { return Corvane::test::paintComponent(display(i)); }

    // Grid lines along the display's top row: x and red channel of every pixel brighter than the panel.
    static std::vector<std::pair<int, int>> gridLines(const juce::Image& image)
    {
        std::vector<std::pair<int, int>> lines;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, 2);
            // An unpainted pixel stays transparent, so any opacity counts as a line. A take would
            // be counted as well, hence the empty track in the test that uses this.
            if (c.getAlpha() > 0)
                lines.emplace_back(x, c.getRed());
        }
        return lines;
    }

    // Columns holding a colour somewhere in the middle rows.
    static juce::Range<int> columnsOf(const juce::Image& image, const std::function<bool(juce::Colour)>& test)
    {
        // The whole image is searched, so callers that want certain rows clip it first. The end is
        // one past the last matching column.
        const auto b = Corvane::test::boundsOfPixels(image, test);
        return { b.getX(), b.getRight() };
    }

    static bool near(juce::Colour a, juce::Colour b) { return Corvane::test::coloursMatch(a, b, 3); }
};
} // namespace

TEST_F(WaveformDisplayTest, GridLinesCountBeatsFromTheProjectStart)
{
    engine->setWaveformView(20.0f, 1.25f);
    view->resized();
    // 0.5 s beats, 66.8 px/s: beat 2 lies 16.7 px left of the edge, so 3, 4, 5, 6 follow at 16.7, 50.1, 83.5, 116.9.
    const auto lines = gridLines(paintDisplay(0));
    ASSERT_GE(lines.size(), 4u);
    // Lines are rounded to the nearest pixel, 16.7 to 17 and 83.5 to 84; a red of 28 marks a beat
    // and 43 a bar.
    EXPECT_EQ(lines[0], std::make_pair(17, 28));
    EXPECT_EQ(lines[1], std::make_pair(50, 43)); // beat 4 starts bar 2
    EXPECT_EQ(lines[2], std::make_pair(84, 28));
    EXPECT_EQ(lines[3], std::make_pair(117, 28));
    EXPECT_EQ(lines.size(), 39u); // 40 beats from beat 2 on, the first left of the edge

    engine->setWaveformView(20.0f, 1.5f);
    const auto onEdge = gridLines(paintDisplay(0));
    ASSERT_FALSE(onEdge.empty());
    EXPECT_EQ(onEdge[0].first, 0);

    engine->setWaveformView(20.0f, 0.0f);
    engine->setTimeSignature(4, 8);
    const auto eighths = gridLines(paintDisplay(0));
    ASSERT_GE(eighths.size(), 5u);
    EXPECT_EQ(eighths[0], std::make_pair(0, 43));
    EXPECT_EQ(eighths[1].first, 17); // 16.7 px: half the quarter-note beat
    EXPECT_EQ(eighths[4], std::make_pair(67, 43));
}

TEST_F(WaveformDisplayTest, TakesAreDrawnFromTheirLastRefreshOnly)
{
    auto& track = engine->getTrack(0);
    track.addTake(noteTake(44100, 44100, 220.0f), false);
    display(0).refreshThumbnails();
    track.addTake(noteTake(3 * 44100, 44100, 330.0f), false);
    const auto region = juce::Colour(0xff2f4226);
    auto image = paintDisplay(0);
    // Region colour over the panel at 75 %: the first take from 66.8 px to 133.6 px, nothing at 3 s.
    const auto fill = VorloPalette::getPanelColour().interpolatedWith(region, 0.75f);
    EXPECT_TRUE(near(image.getPixelAt(100, 3), fill));
    // x = 234 is 3.5 s, the middle of the second take, which the track already holds but the
    // display has not yet picked up.
    EXPECT_FALSE(near(image.getPixelAt(234, 3), fill));

    display(0).refreshThumbnails();
    image = paintDisplay(0);
    EXPECT_TRUE(near(image.getPixelAt(234, 3), fill));
    EXPECT_EQ(display(0).getNumThumbnails(), 2);
}

TEST_F(WaveformDisplayTest, ATakeTrimmedInsideOutIsNeitherDrawnNorFed)
{
    auto take = noteTake(44100, 44100, 220.0f);
    // The trimmed start, 44100 + 30000 = 74100, lies behind the trimmed end, 88200 - 30000 =
    // 58200, so the length is negative. The take still gets its thumbnail entry, but no audio goes
    // into it.
    take->startIndexOffset = 30000;
    take->endIndexOffset = -30000;
    engine->getTrack(0).addTake(take, false);
    display(0).refreshThumbnails();
    ASSERT_EQ(display(0).getNumThumbnails(), 1);
    EXPECT_EQ(display(0).getThumbnail(0)->getTotalLength(), 0.0);
    const auto image = paintDisplay(0);
    EXPECT_EQ(Corvane::test::countPixels(image, [](juce::Colour c) { return c.getGreen() > c.getRed() + 10; }), 0);
}

TEST_F(WaveformDisplayTest, ATrimmedStartHidesAudioWithoutMovingTheRest)
{
    // One second of silence, then a loud half second, starting at 1 s; the first 0.9 s trimmed away.
    auto audio = std::make_shared<AudioTake::Audio>(2, 66150);
    audio->clear();
    // 25 samples up and 25 down give a square wave at 0.9, so the loud part is tall right from its
    // start.
    for (int k = 44100; k < 66150; ++k)
        for (int c = 0; c < 2; ++c)
            audio->setSample(c, k, (k % 50) < 25 ? 0.9f : -0.9f);
    auto take = AudioTake::finishedAt(std::move(audio), 44100);
    take->startIndexOffset = 39690;
    engine->getTrack(0).addTake(take, false);
    engine->setWaveformView(5.0f, 0.0f);
    view->resized();
    display(0).refreshThumbnails();
    const auto image = paintDisplay(0);
    const double pps = view->getLayout().pixelsPerSecond; // 267.2
    auto isWave = [](juce::Colour c) { return c.getGreen() > 120; };
    // The region starts at x(startIndex + f) = 1.9 s; the loud part stays at 2 s.
    const auto region = columnsOf(image, [](juce::Colour c) { return c.getGreen() > c.getRed() + 10; });
    EXPECT_NEAR(region.getStart(), 1.9 * pps, 1.0);
    // Rows near the top of the left channel's half: only loud audio reaches them.
    const auto wave = columnsOf(image.getClippedImage({ 0, 4, image.getWidth(), 8 }), isWave);
    EXPECT_NEAR(wave.getStart(), 2.0 * pps, 2.0);
    EXPECT_NEAR(wave.getEnd(), 2.5 * pps, 2.0);
}

TEST_F(WaveformDisplayTest, ALoadedTakeWhoseIndicesPromiseTooMuchIsFedItsAudioOnly)
{
    auto take = noteTake(0, 1000, 220.0f);
    take->endIndex = 500000;
    engine->getTrack(0).addTake(take, false);
    display(0).refreshThumbnails();
    ASSERT_EQ(display(0).getNumThumbnails(), 1);
    // Of the 500000 samples promised only the 1000 that exist are fed; the thumbnail counts in
    // whole blocks, which makes them 1024.
    EXPECT_NEAR(display(0).getThumbnail(0)->getTotalLength(), 1024.0 / 44100.0, 1e-9);
}

TEST_F(WaveformDisplayTest, ASelectedTakeIsOutlinedInItsBrightenedWaveColour)
{
    auto& track = engine->getTrack(0);
    track.addTake(noteTake(44100, 44100, 220.0f), false);
    track.addTake(noteTake(3 * 44100, 44100, 330.0f), false);
    display(0).refreshThumbnails();
    const auto outline = juce::Colour(0xff6fa94a).brighter(0.75f);
    auto isOutline = [&](juce::Colour c) { return near(c, outline); };
    EXPECT_EQ(Corvane::test::countPixels(paintDisplay(0), isOutline), 0);

    view->setSelectedTakes({ track.getTakes()[1] });
    const auto bounds = Corvane::test::boundsOfPixels(paintDisplay(0), isOutline);
    EXPECT_NEAR(bounds.getX(), 3 * 66.8, 1.5);
    EXPECT_NEAR(bounds.getRight(), 4 * 66.8, 1.5);
    // One row stays free above the outline and one below it in a display 81 px high, since the
    // bottom is exclusive.
    EXPECT_EQ(bounds.getY(), 1);
    EXPECT_EQ(bounds.getBottom(), 80);
}

TEST_F(WaveformDisplayTest, ARecordingWithoutALoopGrowsToThePlayHead)
{
    engine->setWaveformView(2.0f, 0.0f);
    view->resized();
    engine->setPlayHeadPosition(22050);
    engine->getTrack(0).setRecordArmed(true);
    engine->setTransportState(VorloAudioProcessor::record);
    runAudio(22050);
    const double pps = view->getLayout().pixelsPerSecond; // 668
    // A running recording is filled with the plain track colour, while a finished take is blended
    // with the panel at 75 %. The exact comparison therefore tells the two apart.
    auto isBlock = [](juce::Colour c) { return c == juce::Colour(0xff2f4226); };
    auto block = columnsOf(paintDisplay(0), isBlock);
    EXPECT_NEAR(block.getStart(), 0.5 * pps, 1.0);
    EXPECT_NEAR(block.getEnd(), 1.0 * pps, 1.0);
    // No refresh comes in between, so the growth has to come from the paint itself.
    runAudio(22050);
    block = columnsOf(paintDisplay(0), isBlock);
    EXPECT_NEAR(block.getEnd(), 1.5 * pps, 1.0);
    engine->setTransportState(VorloAudioProcessor::stop);
    // Finished, it is a take like the others, drawn once refreshed.
    EXPECT_EQ(Corvane::test::countPixels(paintDisplay(0), isBlock), 0);
}

TEST_F(WaveformDisplayTest, ARecordingPastTheLoopEndShowsTheWrappedPartAtTheLoopStart)
{
    engine->setWaveformView(1.0f, 0.0f);
    view->resized();
    engine->setSnap(false);
    engine->setLoopIndices(1000, 5000);
    engine->setLoopState(true);
    engine->setPlayHeadPosition(3000);
    engine->getTrack(0).setRecordArmed(true);
    engine->setTransportState(VorloAudioProcessor::record);
    // From 3000, the first 2000 samples reach the loop end at 5000 and the remaining 1000 go on
    // from 1000 to 2000, so the stretch from 2000 to 3000 stays empty.
    runAudio(3000);
    ASSERT_EQ(engine->getTrack(0).getRecordingStartIndex(), 3000);
    ASSERT_EQ(engine->getTrack(0).getRecordedSamples(), 3000);
    const double pps = view->getLayout().pixelsPerSecond; // 1336: 1000 samples are 30.3 px
    const auto image = paintDisplay(0);
    auto isBlock = [&](int x) { return image.getPixelAt(x, 40) == juce::Colour(0xff2f4226); };
    auto x = [&](int sample) { return static_cast<int>(sample * pps / 44100.0); };
    // The probes sit 2 px to either side of each edge, because x() cuts off fractions: sample 2000
    // is at 60.6 and gives 60.
    EXPECT_FALSE(isBlock(x(1000) - 2));
    EXPECT_TRUE(isBlock(x(1000) + 2));
    EXPECT_TRUE(isBlock(x(2000) - 2));
    EXPECT_FALSE(isBlock(x(2000) + 2));
    EXPECT_FALSE(isBlock(x(3000) - 2));
    EXPECT_TRUE(isBlock(x(3000) + 2));
    EXPECT_TRUE(isBlock(x(5000) - 2));
    EXPECT_FALSE(isBlock(x(5000) + 2));
    engine->setTransportState(VorloAudioProcessor::stop);
}

TEST_F(WaveformDisplayTest, AProjectLoadNeverChangesTheListADisplayReads)
{
    auto& track = engine->getTrack(0);
    for (int i = 0; i < 4; ++i)
        track.addTake(noteTake(i * 44100, 30000, 200.0f + 50.0f * i), false);
    display(0).refreshThumbnails();
    // Edits from another thread replace the list whole while the display paints and refreshes.
    std::atomic<bool> stop { false };
    std::thread editor([&] {
        for (int n = 0; !stop.load(); ++n)
        {
            AudioTrack::TakeList next;
            // One to five takes and never none, so whichever list the last refresh saw, the final
            // count is at least 1.
            for (int i = 0; i < 1 + n % 5; ++i)
                next.push_back(noteTake(i * 22050, 2000, 300.0f));
            track.replaceAllTakes(std::move(next), false);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        display(0).refreshThumbnails();
        (void) paintDisplay(0);
    }
    // The thread uses stop and track by reference, so it must end before they do; destroying a
    // thread that is still joinable would also terminate the program.
    stop = true;
    editor.join();
    EXPECT_GE(display(0).getNumThumbnails(), 1);
}
