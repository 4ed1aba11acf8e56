/*
 * Checks the engine's time arithmetic in samples: beats, tempo, count-in, play head, loop, bypass
 * and sample-rate changes. Each test builds its own engine, sets it up through setters, mostly
 * pushes audio through with Blocks or process, and compares output and positions with numbers
 * worked out by hand or by a simple reference. Expected values rest on the engine starting at 44.1
 * kHz, 120 BPM and 4/4, where a beat is 22050 samples and a bar 88200. Order matters within a
 * test, since setters and processed blocks change the state that later lines rely on.
 */
#include "LooperTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace LooperTest;

namespace
{
// A take whose sample at position p is p, so the output names the position the track was given.
void addPositionTake(VorloAudioProcessor& e, int length)
{
    // Positions survive as floats because integers up to 2^24 are exact in a float, and the
    // longest take here is 200000 samples. That is what lets the tests compare output with
    // ASSERT_EQ.
    e.getTrack(0).addTake(rampTake(0, length, 0.0f), false);
}
} // namespace

// The beat is the signature's denominator, not always a quarter. At 120 BPM it is 22050 samples in
// 4/4, 11025 in 6/8 and 44100 in 3/2, and a position exactly halfway goes up: 11025 becomes 22050
// while 11024 falls to 0. In 6/8 the half is 5512.5, so 5512 goes down and 5513 up. With snap off
// the position comes back unchanged.
TEST(Transport, SnapsHalfABeatUpToTheSignaturesBeat)
{
    auto e = makeEngine();
    e->setTempo(120.0f);
    struct Case { int numerator, denominator; bool snap; int in, out; };
    const Case cases[] = {
        { 4, 4, true, 11024, 0 },  { 4, 4, true, 11025, 22050 }, { 4, 4, true, 33075, 44100 },
        { 4, 4, true, 0, 0 },      { 4, 4, false, 11024, 11024 }, { 4, 4, false, 11025, 11025 },
        { 6, 8, true, 5512, 0 },   { 6, 8, true, 5513, 11025 },   { 3, 2, true, 22049, 0 },
        { 3, 2, true, 22050, 44100 },
    };
    for (const auto& c : cases)
    {
        e->setTimeSignature(c.numerator, c.denominator);
        e->setSnap(c.snap);
        EXPECT_EQ(e->snapToBeat(c.in), c.out) << c.numerator << "/" << c.denominator << " " << c.in;
    }
}

// Tempo is held to 2 to 960 BPM, and both parts of the signature to 1 to 64. The order of the
// tempo cases counts: NaN cannot be clamped, so it must leave the previous tempo, and the 90 set
// just before it is what the second case expects back.
TEST(Transport, TempoAndSignatureFromAnyCallerAreClamped)
{
    auto e = makeEngine();
    struct Case { float in; float out; };
    const Case tempi[] = {
        { 90.0f, 90.0f }, { std::numeric_limits<float>::quiet_NaN(), 90.0f }, { 1000.0f, 960.0f },
        { 0.0f, 2.0f }, { -5.0f, 2.0f }, { std::numeric_limits<float>::infinity(), 960.0f },
        { -std::numeric_limits<float>::infinity(), 2.0f },
    };
    for (const auto& c : tempi)
    {
        e->setTempo(c.in);
        EXPECT_EQ(e->getTempo(), c.out) << c.in;
        // The bar length must stay positive even at the fastest tempo, since it serves as the
        // period at which clicks repeat.
        EXPECT_GT(e->getMetronomeBarLength(), 0);
    }
    struct Signature { int n, d, outN, outD; };
    for (const Signature s : { Signature { 0, 100, 1, 64 }, Signature { -3, 0, 1, 1 }, Signature { 7, 8, 7, 8 },
                               Signature { 65, 64, 64, 64 } })
    {
        e->setTimeSignature(s.n, s.d);
        EXPECT_EQ(e->getNumerator(), s.outN);
        EXPECT_EQ(e->getDenominator(), s.outD);
    }
}

// Setting the values already in force sends nothing, so of the four calls only 100 BPM and 3/4
// count. Both kinds of change arrive under the same event name.
TEST(Transport, TempoEventOnlyForAChange)
{
    auto e = makeEngine();
    EventLog log;
    e->addActionListener(&log);
    e->setTempo(120.0f);
    e->setTimeSignature(4, 4);
    e->setTempo(100.0f);
    e->setTimeSignature(3, 4);
    // Action messages are delivered through the message loop, so they have to be pumped before the
    // listener is removed, or the log would stay empty.
    pumpMessages();
    e->removeActionListener(&log);
    EXPECT_EQ(log.events.size(), 2);
    for (const auto& ev : log.events)
        EXPECT_EQ(ev, "VorloAudioProcessor_TempoChanged");
}

// The count-in lasts two bars of the current signature: 2 x 4 x 22050 = 176400 in 4/4, 2 x 6 x
// 11025 = 132300 in 6/8, and 2 x 3 x 22050 = 132300 in 3/4. Going through play and stop reloads
// the full length and puts the click index back to 0; with the count-in off the length is 0.
TEST(Transport, StopRearmsTheCountInInTheSignaturesBeats)
{
    auto e = makeEngine();
    struct Case { int n, d; bool on; int length; };
    for (const Case c : { Case { 4, 4, true, 176400 }, Case { 4, 4, false, 0 }, Case { 6, 8, true, 132300 },
                          Case { 3, 4, true, 132300 } })
    {
        e->setTimeSignature(c.n, c.d);
        e->setCountInState(c.on);
        e->setTransportState(VorloAudioProcessor::play);
        e->setTransportState(VorloAudioProcessor::stop);
        EXPECT_EQ(e->getCountInRemaining(), c.length) << c.n << "/" << c.d << " " << c.on;
        EXPECT_EQ(e->getCountInClickIndex(), 0);
    }
}

TEST(Transport, CountInClicksThenTracksStartWhereItEnds)
{
    auto e = makeEngine(44100.0f, 512);
    addPositionTake(*e, 200000);
    e->setCountInState(true);
    // The remaining length is loaded here, before playback, so that the test can read it as the
    // point where the track must enter.
    e->resetCountIn(true);
    const int countIn = e->getCountInRemaining();
    ASSERT_EQ(countIn, 176400);
    e->setPlayHeadPosition(1000);
    e->setTransportState(VorloAudioProcessor::play);

    const auto bar = referenceBar(4, 22050);
    const float g = e->getMetronomeGain();
    const int total = countIn + 3000;
    std::vector<float> out;
    Blocks b(512);
    for (int done = 0; done < total; done += 512)
    {
        b.run(*e, 512);
        out.insert(out.end(), b.outL.begin(), b.outL.end());
        // Only blocks lying wholly inside the count-in are checked, the first 344. Block 345
        // contains the end of the count-in, so the play head moves during it.
        if (done + 512 <= countIn)
        {
            ASSERT_EQ(e->getPlayHeadPosition(), 1000) << "the play head waits for the count-in";
        }
    }
    // Two bars of clicks, the accent on each bar's first beat.
    for (int i = 0; i < countIn; ++i)
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], bar[static_cast<std::size_t>(i % 88200)] * g, 1e-4) << i;
    // The block where it ends: m = 176400 - 344 x 512 = 272; the track starts there at the entry position.
    for (int i = countIn; i < total; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], static_cast<float>(1000 + i - countIn)) << i;
    // Whole blocks are run, so the output is longer than total: 351 x 512 = 179712 samples, of
    // which 3312 follow the count-in. The play head must have moved by exactly that many, to 4312.
    const int played = static_cast<int>(out.size()) - countIn;
    EXPECT_EQ(e->getPlayHeadPosition(), 1000 + played);
    EXPECT_EQ(e->getCountInRemaining(), 0);
}

// 2^31 samples are 13.5 hours at 44.1 kHz: the play head and the clicks it
// places go on counting past them, never wrapping to a negative position.
TEST(Transport, ThePlayHeadCountsPastTwoToTheThirtyOneSamples)
{
    auto e = makeEngine(44100.0f, 512);
    e->setMetronomeState(true);
    const auto bar = referenceBar(4, 22050);
    const float g = e->getMetronomeGain();
    const juce::int64 twoTo31 = juce::int64 { 1 } << 31;
    // The first start crosses 2^31 in its second block. The second would become 7 if cut to 32
    // bits, putting the bar's accent there, while its true place in the bar is 68303, inside the
    // fourth click. The third reaches the second beat of its bar during the last block.
    const juce::int64 starts[] = { twoTo31 - 1000, twoTo31 * 2 + 7, juce::int64 { 1 } << 40 };
    for (const juce::int64 start : starts)
    {
        e->setTransportState(VorloAudioProcessor::stop);
        e->setPlayHeadPosition(start);
        ASSERT_EQ(e->getPlayHeadPosition(), start);
        e->setTransportState(VorloAudioProcessor::play);
        Blocks b(512);
        juce::int64 p = start;
        for (int block = 0; block < 4; ++block)
        {
            b.run(*e, 512);
            for (int i = 0; i < 512; ++i, ++p)
                ASSERT_NEAR(b.outL[static_cast<std::size_t>(i)], bar[static_cast<std::size_t>(p % 88200)] * g, 1e-4)
                    << start << " " << p;
            ASSERT_EQ(e->getPlayHeadPosition(), p) << start;
            ASSERT_EQ(e->getPreviousPlayHeadPosition(), p - 512) << start;
        }
    }
}

// In 6/8 at 120 BPM the beat is an eighth of 11025 samples, so the bar is 6 x 11025 = 66150.
TEST(Transport, SixEightBarHoldsSixClicksAnEighthApart)
{
    auto e = makeEngine();
    e->setTimeSignature(6, 8);
    e->setMetronomeState(true);
    ASSERT_EQ(e->getMetronomeBarLength(), 66150);
    const auto bar = referenceBar(6, 11025);
    e->setTransportState(VorloAudioProcessor::play);
    Blocks b(66150);
    e->setMaximumBlockSize(66150);
    b.run(*e, 66150);
    const float g = e->getMetronomeGain();
    for (int i = 0; i < 66150; ++i)
        ASSERT_NEAR(b.outL[static_cast<std::size_t>(i)], bar[static_cast<std::size_t>(i)] * g, 1e-4) << i;
    // Matching a reference would also hold if both were silent. This shows a click is really
    // sounding just after the second eighth, where quarter-note spacing would leave silence.
    EXPECT_GT(std::abs(b.outL[11025 + 40]), 0.01f);
}

// The loop's end index is part of the loop, so 100 to 199 is 100 samples long. From 150 the first
// wrap comes after 50 samples, and 300 samples are exactly three rounds, so the play head ends
// back at 150.
TEST(Transport, LoopWrapsInsideABlock)
{
    auto e = makeEngine();
    addPositionTake(*e, 1000);
    e->setLoopIndices(100, 199);
    e->setLoopState(true);
    e->setPlayHeadPosition(150);
    e->setTransportState(VorloAudioProcessor::play);
    Blocks b(300);
    b.run(*e, 300);
    // Reference: one advance at a time.
    int p = 150;
    for (int j = 0; j < 300; ++j)
    {
        ASSERT_EQ(b.outL[static_cast<std::size_t>(j)], static_cast<float>(p)) << j;
        p = p == 199 ? 100 : p + 1;
    }
    EXPECT_EQ(e->getPlayHeadPosition(), p);
    EXPECT_EQ(e->getPreviousPlayHeadPosition(), 150);
}

TEST(Transport, PlayHeadOnTheLoopEdgesKeepsLooping)
{
    auto e = makeEngine();
    e->setLoopIndices(100, 199);
    e->setLoopState(true);
    e->setPlayHeadPosition(199);
    EXPECT_EQ(e->getPlayHeadPosition(), 199);
    e->setTransportState(VorloAudioProcessor::play);
    Blocks b(1);
    b.run(*e, 1);
    EXPECT_EQ(e->getPlayHeadPosition(), 100) << "set on E, wraps at the next advance";

    e->setPlayHeadPosition(200);
    EXPECT_EQ(e->getPlayHeadPosition(), 100) << "set on E + 1, stands at S";

    // A click on the beat after a snapped loop lands at its start.
    e->setSnap(true);
    e->setLoopRangeSeconds(0.0f, 2.0f, false);
    ASSERT_EQ(e->getLoopEndIndex(), 88199);
    e->setPlayHeadPositionSeconds(2.0f);
    EXPECT_EQ(e->getPlayHeadPosition(), 0);
    e->setPlayHeadPosition(50000);
    // Locking moves the play head to the loop's start at once, without waiting for a block.
    e->setPlayHeadLockedToLoop(true);
    EXPECT_EQ(e->getPlayHeadPosition(), 0);

    // Without the loop, the same click goes to the beat.
    e->setLoopState(false);
    e->setPlayHeadPositionSeconds(2.0f);
    EXPECT_EQ(e->getPlayHeadPosition(), 88200);
}

TEST(Transport, LoopEdgesKeepTheirOrderAfterSnapping)
{
    auto e = makeEngine();
    e->setSnap(false);
    e->setLoopIndices(30000, 40000);
    e->setSnap(true);
    // 31000 snaps to the beat at 22050, whose sample before lies ahead of the start.
    e->setLoopEndSeconds(31000.0f / 44100.0f);
    EXPECT_EQ(e->getLoopStartIndex(), 30000);
    EXPECT_EQ(e->getLoopEndIndex(), 40000);
    e->setLoopEndSeconds(1.5f);
    EXPECT_EQ(e->getLoopEndIndex(), 66149) << "a snapped end lies before the beat";
    // 1.6 s is sample 70560, which snaps to 66150, one past the end at 66149. Below, 0.4 s is
    // 17640 and snaps up to 22050, giving a length of 66149 - 22050 + 1 = 44100.
    e->setLoopStartSeconds(1.6f);
    EXPECT_EQ(e->getLoopStartIndex(), 30000) << "would snap past the end";
    e->setLoopStartSeconds(0.4f);
    EXPECT_EQ(e->getLoopStartIndex(), 22050);
    EXPECT_EQ(e->getLoopLengthSamples(), 44100);

    // A range given in any order; one that snapping closes is no range.
    e->setLoopRangeSeconds(2.0f, 0.0f, false);
    EXPECT_EQ(e->getLoopStartIndex(), 0);
    EXPECT_EQ(e->getLoopEndIndex(), 88199);
    // Both 4410 and 8820 snap to 0, which leaves nothing between the edges.
    e->setLoopRangeSeconds(0.1f, 0.2f, false);
    EXPECT_FALSE(e->hasLoopRange());
    EXPECT_FALSE(e->isLoopActive());
    e->setSnap(false);
    // A negative start is raised to 0. With snap off the end is stored as given, at 22050, not one
    // sample earlier.
    e->setLoopRangeSeconds(-1.0f, 0.5f, false);
    EXPECT_EQ(e->getLoopStartIndex(), 0);
    EXPECT_EQ(e->getLoopEndIndex(), 22050);
}

TEST(Transport, PassThroughAndStoppedPaths)
{
    auto e = makeEngine();
    addPositionTake(*e, 100000);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    Blocks b(512);
    for (int i = 0; i < 512; ++i)
    {
        b.inL[static_cast<std::size_t>(i)] = d(rng);
        b.inR[static_cast<std::size_t>(i)] = d(rng);
    }
    b.inL[3] = 1e-42f; // a denormal passes untouched too

    e->setPlayHeadPosition(500);
    e->setTransportState(VorloAudioProcessor::play);
    e->setBypassed(1);
    b.run(*e, 512);
    // The bytes are compared because a float comparison could treat a denormal as equal to zero
    // when the processor is set to flush denormals.
    EXPECT_EQ(0, std::memcmp(b.outL.data(), b.inL.data(), 512 * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(b.outR.data(), b.inR.data(), 512 * sizeof(float)));
    EXPECT_EQ(e->getPlayHeadPosition(), 500);
    EXPECT_EQ(e->getOutputLevel(0), 0.0f);

    // Values other than 0 and 1 keep the path.
    e->setBypassed(5);
    EXPECT_EQ(e->getBypassed(), 5);
    b.run(*e, 512);
    EXPECT_EQ(e->getPlayHeadPosition(), 500);

    e->setBypassed(0);
    e->setTransportState(VorloAudioProcessor::stop);
    b.inL[3] = 0.5f; // the looper path flushes denormals
    const float gain = e->setMasterLevel(0.5f);
    EXPECT_NEAR(gain, std::pow(10.0f, levelToDecibels(0.5f) / 20.0f), 1e-6);
    b.run(*e, 512);
    // When stopped, the take stays silent and only the input is heard, scaled by the master gain.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(b.outL[static_cast<std::size_t>(i)], b.inL[static_cast<std::size_t>(i)] * gain) << i;
    EXPECT_GT(e->getOutputLevel(0), 0.0f);
    EXPECT_EQ(e->getPlayHeadPosition(), 500);
}

// Engine a gets 4000 samples in one call although its maximum block is 64, and b gets them 50 at a
// time. The cuts fall in different places and the loop wraps several times, yet the output must
// match exactly, so no state may depend on where a block ends.
TEST(Transport, LongBlocksRunInPiecesAndEmptyBlocksChangeNothing)
{
    auto a = makeEngine(44100.0f, 64);
    auto b = makeEngine(44100.0f, 64);
    for (auto* e : { a.get(), b.get() })
    {
        addPositionTake(*e, 5000);
        e->setLoopIndices(100, 1099);
        e->setLoopState(true);
        e->setMetronomeState(true);
        e->setTransportState(VorloAudioProcessor::play);
    }
    Blocks whole(4000);
    for (int i = 0; i < 4000; ++i)
        whole.inL[static_cast<std::size_t>(i)] = whole.inR[static_cast<std::size_t>(i)] = std::sin(0.01f * i);
    // Copied before the run so that both engines read the same input.
    Blocks pieces = whole;
    whole.run(*a, 4000);
    for (int off = 0; off < 4000; off += 50)
        b->process(pieces.inL.data() + off, pieces.inR.data() + off, pieces.outL.data() + off, pieces.outR.data() + off,
                   50);
    EXPECT_EQ(whole.outL, pieces.outL);
    EXPECT_EQ(whole.outR, pieces.outR);
    EXPECT_EQ(a->getPlayHeadPosition(), b->getPlayHeadPosition());

    const int before = a->getPlayHeadPosition();
    // The 7 is a marker: it survives only if blocks of zero or negative length write no output.
    whole.outL.assign(4000, 7.0f);
    whole.run(*a, 0);
    a->process(whole.inL.data(), whole.inR.data(), whole.outL.data(), whole.outR.data(), -5);
    EXPECT_EQ(a->getPlayHeadPosition(), before);
    EXPECT_EQ(whole.outL[0], 7.0f);

    // Block sizes of 0 or less are ignored.
    a->setMaximumBlockSize(0);
    a->setMaximumBlockSize(-1);
    EXPECT_EQ(a->getMaximumBlockSize(), 64);
}

TEST(Transport, InputsAndOutputsMayBeTheSameBuffers)
{
    auto a = makeEngine();
    auto b = makeEngine();
    for (auto* e : { a.get(), b.get() })
    {
        addPositionTake(*e, 5000);
        e->setTransportState(VorloAudioProcessor::play);
    }
    Blocks separate(512);
    for (int i = 0; i < 512; ++i)
        separate.inL[static_cast<std::size_t>(i)] = separate.inR[static_cast<std::size_t>(i)] = 0.001f * i;
    // The copies are taken before the first run. With shared buffers, an engine that wrote an
    // output sample before it had finished with the input there would give a different result.
    std::vector<float> l = separate.inL, r = separate.inR;
    separate.run(*a, 512);
    b->process(l.data(), r.data(), l.data(), r.data(), 512);
    EXPECT_EQ(l, separate.outL);
    EXPECT_EQ(r, separate.outR);
}

TEST(Transport, OutputStaysFiniteWhateverComesIn)
{
    auto e = makeEngine();
    auto& t = e->getTrack(0);
    t.setRecordArmed(true);
    e->setTransportState(VorloAudioProcessor::record);
    Blocks b(512);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3e38f };
    // Every fourth sample is 3e38, finite but close to the float limit of about 3.4e38, so even a
    // small boost overflows it. The others are not finite to begin with.
    for (int i = 0; i < 512; ++i)
        b.inL[static_cast<std::size_t>(i)] = b.inR[static_cast<std::size_t>(i)] = bad[i % 4];
    e->setMasterLevel(1.0f);
    b.run(*e, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(b.outL[static_cast<std::size_t>(i)]) && std::isfinite(b.outR[static_cast<std::size_t>(i)]));
    // Stopping ends the recording, after which the take can be read from the track.
    e->setTransportState(VorloAudioProcessor::stop);
    const auto takes = t.getTakes();
    ASSERT_EQ(takes.size(), 1u);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_TRUE(std::isfinite(takes[0]->audio->getSample(0, i))) << i;
        if (i % 4 != 3)
        {
            ASSERT_EQ(takes[0]->audio->getSample(0, i), 0.0f) << "a non-finite sample is stored as 0";
        }
    }
    // Played back at +12 dB beside the finite extreme: still finite.
    t.setLevel(1.0f);
    e->setPlayHeadPosition(0);
    e->setTransportState(VorloAudioProcessor::play);
    b.run(*e, 512);
    for (float v : b.outL)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(e->getOutputLevel(0)));
}

// Positions are scaled by new rate / old rate. Here the take's end rounds up, since rounding down
// would give 95998 and lose the last sample of a take that should fill 48000 to 95999. The play
// head rounds down.
TEST(Transport, RateChangeKeepsTakesLoopAndPlayHeadOnTheSameAudio)
{
    auto e = makeEngine(44100.0f);
    e->getTrack(0).addTake(constantTake(44100, 44100, 0.5f, 0.5f), false);
    e->setLoopIndices(0, 88199);
    e->setPlayHeadPosition(44100);
    e->setSampleRate(48000.0f);
    const auto take = e->getTrack(0).getTakes().front();
    EXPECT_EQ(take->startIndex, 48000);
    EXPECT_EQ(take->endIndex, 95999); // ceil(88199 x 48000 / 44100) = ceil(95998.9)
    EXPECT_EQ(e->getLoopStartIndex(), 0);
    EXPECT_EQ(e->getLoopEndIndex(), 95999);
    EXPECT_EQ(e->getPlayHeadPosition(), 48000);
    EXPECT_EQ(e->getMetronomeBarLength(), 96000);
    // The click itself is 100 ms at the new rate too.
    EXPECT_EQ(e->getBeatLengthSamples(), 24000.0);

    e->setPlayHeadPosition(1001);
    e->setSampleRate(44100.0f);
    EXPECT_EQ(e->getPlayHeadPosition(), 919); // floor(1001 x 0.91875)
}
