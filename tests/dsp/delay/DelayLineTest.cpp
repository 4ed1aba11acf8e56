/*
 * Checks DelayLine as a ring buffer, mostly by feeding it a ramp whose values tell which past
 * sample a read returned. Several lines are run past their capacity, so that results also hold
 * once the indices have wrapped. The other tests follow what happens to the samples and the two
 * indices when a line grows, is cleared, copies another or changes its rate.
 */
#include "dsp/delay/DelayLine.h"

#include <gtest/gtest.h>

#include <vector>

using Corvane::DelayLine;

namespace
{
// Input x[i] = i + 1, so every sample names its own position.
template <typename T>
void feed(DelayLine<T>& line, int count, int first = 1)
{
    for (int i = 0; i < count; ++i)
        line.processSample(static_cast<T>(first + i));
}
} // namespace

TEST(DelayLine, constructionSizesTheLineForTwiceTheDelay)
{
    struct Case
    {
        float rate;
        int delay;
        int capacity;
        double ms;
    };
    for (const Case c : { Case { 44100.0f, 200, 400, 200.0 * 1000.0 / 44100.0 }, Case { 44100.0f, 441, 882, 10.0 },
                          Case { 48000.0f, 1, 2, 1000.0 / 48000.0 } })
    {
        DelayLine<double> line(c.rate, c.delay);
        EXPECT_EQ(line.getCapacity(), c.capacity);
        EXPECT_EQ(line.getReadIndex(), 0);
        EXPECT_EQ(line.getWriteIndex(), c.delay);
        EXPECT_NEAR(line.getDelayInMs(), c.ms, 1e-12);
    }
}

TEST(DelayLine, delaysByTheConfiguredSamplesInBothPrecisions)
{
    for (int d : { 0, 1, 5, 199 })
    {
        DelayLine<double> line(44100.0f, 200);
        DelayLine<float> linef(44100.0f, 200);
        line.changeDelay(d);
        linef.changeDelay(d);
        std::vector<double> in(1000), out(1000);
        for (int i = 0; i < 1000; ++i)
            in[i] = i + 1;
        line.processBlock(in.data(), out.data(), 1000);
        for (int i = 0; i < 1000; ++i)
        {
            // With d = 5, outputs 0 to 4 are silence and output 5 is the first input, 1. The 1000
            // samples run well past the 400 slots.
            const double expected = i >= d ? in[i - d] : 0.0;
            ASSERT_EQ(out[i], expected) << "delay " << d << " sample " << i;
            ASSERT_EQ(linef.processSample(static_cast<float>(in[i])), static_cast<float>(expected));
        }
    }
}

TEST(DelayLine, tapsCountBackFromTheNextWrite)
{
    DelayLine<double> line(1000.0f, 4); // capacity 8
    feed(line, 11);                     // newest 11, oldest still held 4
    // A tap k back holds 12 - k: the values 4 to 11 fill the 8 slots, and 8 back wraps onto the
    // same slot as 0.
    EXPECT_EQ(line.readAt(1), 11.0);
    EXPECT_EQ(line.readAt(7), 5.0);
    EXPECT_EQ(line.readAt(0), 4.0); // the oldest: the slot the next write fills
    EXPECT_EQ(line.readAt(8), 4.0);
    EXPECT_EQ(line.read(), 8.0); // the next output at a delay of 4
    EXPECT_EQ(line.readAtDelay(), line.read());

    // Between samples d and d + 1 back, including across the buffer's end.
    for (double d : { 1.0, 1.25, 2.5, 3.75, 6.5, 7.0 })
        for (int shift = 0; shift < 8; ++shift)
        {
            // The eight shifts leave the write index at each of the eight slots once. For shift 0
            // and d = 2.5 the result is 9.5, midway between 10 and 9.
            DelayLine<double> l(1000.0f, 4);
            feed(l, 11 + shift);
            const double newest = 11 + shift;
            EXPECT_DOUBLE_EQ(l.readInterpolated(d), newest + 1.0 - d) << d << " shift " << shift;
        }
    EXPECT_DOUBLE_EQ(line.readInterpolatedMs(2.5), line.readInterpolated(2.5 * 1000.0 * 0.001f));
}

TEST(DelayLine, maximumDelayGrowsOnlyPastTheCapacityAndEmptiesTheLine)
{
    DelayLine<float> line(1000.0f, 4);
    feed(line, 6);
    // A delay must stay below the capacity, so 7 fits in 8 slots and leaves the samples alone,
    // while 8 doubles the line and clears it.
    line.setMaximumDelay(7);
    EXPECT_EQ(line.getCapacity(), 8);
    EXPECT_EQ(line.readAt(1), 6.0f);

    line.setMaximumDelay(8);
    EXPECT_EQ(line.getCapacity(), 16);
    EXPECT_EQ(line.getReadIndex(), 0);
    EXPECT_EQ(line.getWriteIndex(), 4);
    for (int d = 0; d <= 16; ++d)
        EXPECT_EQ(line.readAt(d), 0.0f);

    line.setMaximumDelay(100);
    EXPECT_EQ(line.getCapacity(), 128);
}

TEST(DelayLine, lineWithoutDelayStillHasStorageAndGrows)
{
    // A rate below 100 Hz gives the cabinets an initial delay of 0 samples.
    DelayLine<float> line(50.0f, 0);
    EXPECT_EQ(line.getCapacity(), 1);
    EXPECT_EQ(line.processSample(3.0f), 3.0f);
    EXPECT_EQ(line.processSample(-1.0f), -1.0f);
    // Doubling from 1 slot reaches 2, 4 and then 8, the first size above 5; from 0 it would stay
    // at 0.
    line.setMaximumDelay(5); // must terminate
    EXPECT_EQ(line.getCapacity(), 8);
    line.changeDelay(5);
    feed(line, 10);
    EXPECT_EQ(line.read(), 6.0f);
}

TEST(DelayLine, clearAndCopyState)
{
    DelayLine<double> a(1000.0f, 3), b(1000.0f, 3);
    feed(a, 5);
    b.copyState(a, false);
    EXPECT_EQ(b.getWriteIndex(), 3); // its own positions, the other's samples
    EXPECT_EQ(a.getWriteIndex(), 2);
    // A tap of n reads slot (write index - n) mod 6, so both sides read slot k, from write indices
    // 3 and 2. Adding 6 keeps the operand of % from going negative.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(b.readAt((3 - k + 6) % 6), a.readAt((2 - k + 6) % 6)) << k;
    b.copyState(a, true);
    EXPECT_EQ(b.getWriteIndex(), a.getWriteIndex());
    EXPECT_EQ(b.getReadIndex(), a.getReadIndex());
    for (int d = 0; d <= 6; ++d)
        EXPECT_EQ(b.readAt(d), a.readAt(d)) << d;
    EXPECT_EQ(b.processSample(9.0), a.processSample(9.0));

    a.clear();
    EXPECT_EQ(a.getReadIndex(), 0);
    EXPECT_EQ(a.getWriteIndex(), 3);
    for (int d = 0; d <= 6; ++d)
        EXPECT_EQ(a.readAt(d), 0.0);
}

// A crossfade's incoming line goes on from the outgoing one at its own delay:
// each output is the input of its own delay ago, across the hand-over.
TEST(DelayLine, continueFromKeepsTheWritePositionAndItsOwnDelay)
{
    DelayLine<double> running(1000.0f, 4), incoming(1000.0f, 4); // capacity 8
    incoming.changeDelay(2);
    std::vector<double> input;
    for (int i = 0; i < 11; ++i)
    {
        input.push_back(1.0 + i);
        running.processSample(input.back());
    }
    incoming.continueFrom(running);
    EXPECT_EQ(incoming.getWriteIndex(), running.getWriteIndex());
    EXPECT_EQ(incoming.getDelayInSamples(), 2);
    for (int i = 0; i < 10; ++i)
    {
        input.push_back(100.0 + i);
        const std::size_t now = input.size() - 1;
        // The first two of these outputs, 10 and 11, were fed to running before the hand-over; the
        // inputs from 100 on follow.
        EXPECT_EQ(incoming.processSample(input.back()), input[now - 2]) << i;
        EXPECT_EQ(running.processSample(input.back()), input[now - 4]) << i;
    }
}

TEST(DelayLine, rateChangeKeepsTheDelayInMilliseconds)
{
    DelayLine<float> line(44100.0f, 441);
    line.setSampleRate(48000.0f);
    EXPECT_EQ(line.getDelayInSamples(), 480);
    EXPECT_NEAR(line.getDelayInMs(), 10.0, 1e-12);
    EXPECT_EQ(line.getSampleRate(), 48000.0f);
    feed(line, 480);
    // 441 samples at 44100 Hz and 480 at 48000 Hz are both 10 ms, so the output after 480 inputs
    // is the first of them.
    EXPECT_EQ(line.processSample(0.0f), 1.0f);
}
