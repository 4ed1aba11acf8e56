/*
 * Tests tracks and takes through the engine: most cases add takes of known constant or ramp
 * samples to a track, play from position 0 and compare single output samples, so a value tells
 * which take or track was heard. They cover pan, level, mute, solo, overlapping and trimmed takes,
 * splitting, list changes and listener events. The last two tests convert takes between sample
 * rates without an engine.
 */
#include "LooperTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LooperTest;

namespace
{
// Plays n samples from position 0 and returns the left output.
std::vector<float> playFromStart(VorloAudioProcessor& e, int n, std::vector<float>* right = nullptr)
{
    // The position is set before playback starts, and the transport is stopped again before
    // returning, so calls can follow one another on the same engine with changes to the track in
    // between.
    e.setPlayHeadPosition(0);
    e.setTransportState(VorloAudioProcessor::play);
    Blocks b(n);
    b.run(e, n);
    e.setTransportState(VorloAudioProcessor::stop);
    if (right != nullptr)
        *right = b.outR;
    return b.outL;
}
} // namespace

TEST(AudioTrack, PanLawKeepsTheNearSideAtUnity)
{
    auto e = makeEngine();
    struct Case { float pan; float left; float right; };
    // The far side falls as 1 - |pan|: -0.25 leaves the left at 1 and gives 0.75 on the right.
    // Values beyond the range act as the nearest end. NaN gives the centre, not the previous
    // value, which was hard left.
    const Case cases[] = {
        { -1.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 1.0f }, { 0.5f, 0.5f, 1.0f }, { -0.25f, 1.0f, 0.75f },
        { 3.0f, 0.0f, 1.0f }, { -7.0f, 1.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f },
    };
    auto& t = e->getTrack(0);
    t.addTake(constantTake(0, 64, 1.0f, 1.0f), false);
    for (const auto& c : cases)
    {
        t.setPan(c.pan);
        EXPECT_FLOAT_EQ(t.getPanGain(0), c.left) << c.pan;
        EXPECT_FLOAT_EQ(t.getPanGain(1), c.right) << c.pan;
        std::vector<float> right;
        const auto left = playFromStart(*e, 32, &right);
        EXPECT_FLOAT_EQ(left[10], c.left) << c.pan;
        EXPECT_FLOAT_EQ(right[10], c.right) << c.pan;
    }
}

TEST(AudioTrack, LevelIsClampedAndScalesTheTake)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    t.addTake(constantTake(0, 64, 0.5f, 0.5f), false);
    struct Case { float level; float stored; };
    // The order matters for NaN: the level before it is 0, so a stored 0.75 shows that NaN brings
    // a fixed level and does not keep the old one.
    for (const Case c : { Case { 100.0f, 1.0f }, Case { -1.0f, 0.0f }, Case { std::nanf(""), 0.75f }, Case { 0.75f, 0.75f } })
    {
        t.setLevel(c.level);
        EXPECT_EQ(t.getLevel(), c.stored) << c.level;
        const auto out = playFromStart(*e, 16);
        // The take holds 0.5, so the expected output is 0.5 times the linear gain of the stored
        // level; 0 dB would leave 0.5.
        EXPECT_NEAR(out[5], 0.5f * std::pow(10.0f, levelToDecibels(c.stored) / 20.0f), 1e-6) << c.level;
    }
}

TEST(AudioTrack, MuteSilencesUnlessSoloed)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    t.addTake(constantTake(0, 100000, 1.0f, 1.0f), false);

    // Let the meter rise first.
    playFromStart(*e, 4096);
    // Kept as the mark that the meter must fall below once the track is muted and no longer
    // soloed.
    const float risen = t.getMeterLevel(0);
    EXPECT_GT(risen, 0.9f);

    t.setMute(true);
    t.setSolo(true);
    EXPECT_FLOAT_EQ(playFromStart(*e, 64)[10], 1.0f) << "muted and soloed plays";

    t.setSolo(false);
    const auto out = playFromStart(*e, 4096);
    // Checked near the start and near the end, so that sound at either place in the muted run is
    // noticed.
    EXPECT_EQ(out[10], 0.0f);
    EXPECT_EQ(out[4000], 0.0f);
    EXPECT_LT(t.getMeterLevel(0), risen) << "the meter of a muted track falls";
}

TEST(AudioTrack, OneSoloedTrackSilencesTheOthersAndKeepsThemFromRecording)
{
    auto e = makeEngine();
    e->getTrack(0).addTake(constantTake(0, 1000, 1.0f, 1.0f), false);
    // Unlike values make the mix readable: 10 means that track 1 plays alone, and 11 that both
    // play.
    e->getTrack(1).addTake(constantTake(0, 1000, 10.0f, 10.0f), false);
    e->getTrack(1).setSolo(true);
    EXPECT_TRUE(e->isSilencedBySolo(0));
    EXPECT_FALSE(e->isSilencedBySolo(1));
    EXPECT_FLOAT_EQ(playFromStart(*e, 64)[3], 10.0f);

    // An armed track that another solo silences records nothing.
    auto& armed = e->getTrack(2);
    armed.setRecordArmed(true);
    e->setTransportState(VorloAudioProcessor::record);
    Blocks b(256);
    // The input carries a signal, so an empty take list cannot be put down to silence at the
    // input.
    std::fill(b.inL.begin(), b.inL.end(), 0.25f);
    b.run(*e, 256);
    e->setTransportState(VorloAudioProcessor::stop);
    EXPECT_EQ(armed.getTakes().size(), 0u);

    e->getTrack(1).setSolo(false);
    EXPECT_FALSE(e->isSilencedBySolo(0));
    EXPECT_FLOAT_EQ(playFromStart(*e, 64)[3], 11.0f);
}

TEST(AudioTrack, NewestCoveringTakeWinsAndTrimmingUncoversOlderOnes)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    // Oldest to newest: 1 over 0..299, 2 over 100..199, 3 over 150..249.
    t.addTake(constantTake(0, 300, 1.0f, 1.0f), false);
    t.addTake(constantTake(100, 100, 2.0f, 2.0f), false);
    t.addTake(constantTake(150, 100, 3.0f, 3.0f), false);

    // The value heard at p, tested from the newest take to the oldest. Trimming 50 samples moves
    // the newest take's start from 150 to 200, so p = 175 changes from 3 to 2. Past 299 no take is
    // left and the output is 0.
    auto expected = [](int p, bool newestTrimmed) {
        if (!newestTrimmed && p >= 150 && p <= 249)
            return 3.0f;
        if (newestTrimmed && p >= 200 && p <= 249)
            return 3.0f;
        if (p >= 100 && p <= 199)
            return 2.0f;
        return p < 300 ? 1.0f : 0.0f;
    };
    auto out = playFromStart(*e, 320);
    for (int p = 0; p < 320; ++p)
        ASSERT_EQ(out[static_cast<std::size_t>(p)], expected(p, false)) << p;

    // Trim the newest take's first 50 samples: take 2 shows again at 150..199.
    const auto newest = t.getTakes().back();
    // The trim is made on a copy, which then replaces the listed take; the take in the list is not
    // edited in place.
    auto trimmed = std::make_shared<AudioTake>(*newest);
    trimmed->startIndexOffset = 50;
    ASSERT_TRUE(t.replaceTake(newest.get(), trimmed, false));
    out = playFromStart(*e, 320);
    for (int p = 0; p < 320; ++p)
        ASSERT_EQ(out[static_cast<std::size_t>(p)], expected(p, true)) << p;

    // With false the trimmed range counts, so 175 finds the take that starts at 100. With true, on
    // the next line, the newest take's full range 150..249 counts.
    EXPECT_EQ(t.findTakeAt(175, false, true)->getVisibleStart(), 100);
    EXPECT_EQ(t.findTakeAt(175, true, true).get(), t.getTakes().back().get()) << "untrimmed range still holds it";
    EXPECT_EQ(t.findTakeAt(400, false, true), nullptr);
}

TEST(AudioTrack, UnfinishedAndInvalidTakesNeverPlay)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    auto open = constantTake(0, 100, 5.0f, 5.0f);
    open->finished = false;
    auto inverted = constantTake(0, 100, 6.0f, 6.0f);
    // Both trims together cross over: the visible start becomes 80 and the visible end 99 - 40 =
    // 59, so nothing is left to play.
    inverted->startIndexOffset = 80;
    inverted->endIndexOffset = -40;
    t.addTake(open, false);
    t.addTake(inverted, false);
    const auto out = playFromStart(*e, 100);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(t.findTakeAt(50, false, true), nullptr);
}

TEST(AudioTrack, PositionsPastTheAudioAreSilent)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    auto take = constantTake(10, 20, 1.0f, 1.0f);
    // The audio covers 10..29, but the end index now says 31. Positions 30 and 31 lie within the
    // take's range without samples behind them and must read as 0.
    take->endIndex += 2; // a rescaled end may lie past the audio
    t.addTake(take, false);
    const auto out = playFromStart(*e, 40);
    EXPECT_EQ(out[29], 1.0f);
    EXPECT_EQ(out[30], 0.0f);
    EXPECT_EQ(out[31], 0.0f);
}

TEST(AudioTrack, SplitMakesTwoTakesThatMeetAtThePosition)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    t.addTake(rampTake(100, 100, 0.0f), false);

    struct Case { int position; bool splits; };
    // The first and last samples of the take, 100 and 199, are refused as cut points, like
    // positions outside it. A refused split leaves the list as it was.
    for (const Case c : { Case { 100, false }, Case { 199, false }, Case { 99, false }, Case { 250, false } })
        EXPECT_EQ(t.splitTakeAt(c.position), c.splits) << c.position;
    ASSERT_EQ(t.getTakes().size(), 1u);

    ASSERT_TRUE(t.splitTakeAt(150));
    const auto takes = t.getTakes();
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_EQ(takes[0]->getVisibleStart(), 100);
    // Ends are inclusive, so both halves hold position 150. As they share the audio, the sample
    // there is the same whichever one plays.
    EXPECT_EQ(takes[0]->getVisibleEnd(), 150);
    EXPECT_EQ(takes[1]->getVisibleStart(), 150);
    EXPECT_EQ(takes[1]->getVisibleEnd(), 199);
    EXPECT_EQ(takes[0]->audio, takes[1]->audio) << "the audio is shared, not copied";

    // The audio plays on unchanged across the cut.
    const auto out = playFromStart(*e, 200);
    // The ramp makes each sample name its own offset: position 150 must give 50. A second half
    // reading from a wrong offset would show here.
    for (int p = 100; p < 200; ++p)
        ASSERT_EQ(out[static_cast<std::size_t>(p)], static_cast<float>(p - 100)) << p;
}

TEST(AudioTrack, AddRemoveAndDetachKeepTheListConsistent)
{
    auto e = makeEngine();
    auto& t = e->getTrack(3);
    auto a = constantTake(0, 10, 1.0f, 1.0f);
    auto b = constantTake(0, 10, 2.0f, 2.0f);
    EXPECT_TRUE(t.addTake(a, false));
    EXPECT_FALSE(t.addTake(a, false)) << "already listed";
    EXPECT_TRUE(t.addTake(b, false));
    EXPECT_EQ(a->trackIndex, 3);

    // Detaching hands the take itself back to the caller and gives null once it is no longer
    // listed, while removeTake answers with a bool.
    const auto detached = t.detachTake(a.get(), false);
    EXPECT_EQ(detached.get(), a.get());
    EXPECT_EQ(t.detachTake(a.get(), false), nullptr);
    EXPECT_TRUE(t.removeTake(b.get(), false));
    EXPECT_FALSE(t.removeTake(b.get(), false));
    EXPECT_TRUE(t.getTakes().empty());
}

TEST(AudioTrack, EventsTellTheViews)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    EventLog log;
    t.addActionListener(&log);
    t.setSolo(true);
    // The second argument decides whether listeners are told, so of the two adds just this one
    // appears in the log.
    t.addTake(constantTake(0, 10, 1.0f, 1.0f), true);
    t.addTake(constantTake(0, 10, 1.0f, 1.0f), false);
    // Action messages are delivered through the message loop, so the log stays empty until it has
    // run. The listener is then removed before it goes out of scope.
    pumpMessages();
    t.removeActionListener(&log);
    EXPECT_EQ(log.events.joinIntoString(","), "AudioTrack_soloStateChanged,AudioTrack_audioTakesUpdated");
}

TEST(AudioTake, ResamplingScalesIndicesAndTrims)
{
    auto take = constantTake(44100, 44100, 0.5f, 0.5f);
    take->startIndexOffset = 1000;
    take->endIndexOffset = -1000;
    AudioTake out;
    // With true the take's position is scaled along with its audio; with false, further down, the
    // start stays at 44100.
    ASSERT_TRUE(take->resampled(44100.0, 48000.0, true, out).ok);
    EXPECT_EQ(out.startIndex, 48000);
    EXPECT_EQ(out.endIndex, 95999); // ceil(88199 x 48000 / 44100) = ceil(95998.9)
    EXPECT_EQ(out.getNumAudioSamples(), 48000);
    // 1000 x 48000 / 44100 = 1088.4: the start trim rounds down, the end trim towards zero.
    EXPECT_EQ(out.startIndexOffset, 1088);
    EXPECT_EQ(out.endIndexOffset, -1088);
    // A constant stays constant away from the edges.
    EXPECT_NEAR(out.audio->getSample(0, 24000), 0.5f, 1e-3);

    // Without rescaling, the end follows the new length.
    ASSERT_TRUE(take->resampled(44100.0, 48000.0, false, out).ok);
    // The end is inclusive, so 48000 samples from 44100 on end at 92099. The same out is used
    // again, so the values of the first conversion must be replaced.
    EXPECT_EQ(out.startIndex, 44100);
    EXPECT_EQ(out.endIndex, 44100 + 48000 - 1);
}

// A conversion whose length an int cannot hold, or between rates that are no
// rates, is refused before anything is allocated.
TEST(AudioTake, ConversionsBeyondATakeOrBetweenNonRatesAreRefused)
{
    // At 1 Hz to 48 kHz these 100000 samples would become 4.8e9, more than the 2147483647 a 32-bit
    // int can hold.
    const AudioTake::Audio source(2, 100000);
    const struct
    {
        const char* name;
        double from, to;
    } cases[] = {
        { "1 Hz to 48 kHz, 4.8e9 samples", 1.0, 48000.0 },
        { "from 0 Hz", 0.0, 48000.0 },
        { "to a negative rate", 48000.0, -44100.0 },
        { "from NaN", std::numeric_limits<double>::quiet_NaN(), 48000.0 },
        { "to infinity", 48000.0, std::numeric_limits<double>::infinity() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as null for each case, so the check below shows that a refusal leaves no audio
        // behind.
        std::shared_ptr<const AudioTake::Audio> out;
        EXPECT_FALSE(AudioTake::resampleAudio(source, c.from, c.to, out).ok);
        EXPECT_EQ(out, nullptr);
    }
}
