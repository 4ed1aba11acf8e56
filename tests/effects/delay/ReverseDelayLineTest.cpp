/*
 * Drives a ReverseDelayLine with counting or constant samples and checks its two taps, read and
 * readAtDelay, its fade window, resizing and clear. The line spans twice the delay; the write
 * index climbs from 0 while the read index descends from the last slot, which is what turns each
 * segment round. The tests depend on call order, since processSample stores a sample and moves
 * both indices.
 */
#include "effects/delay/ReverseDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace Corvane
{
namespace
{
TEST(ReverseDelayLine, PlaysEachDelayLongSegmentBackwards)
{
    const int n = 16;
    ReverseDelayLine<double> line(44100.0f, 64);
    line.changeDelayWithin(n);
    // Exponent 0 must leave the samples unscaled, because the expected values below are the raw
    // ones.
    line.setFadeExponent(0);
    ASSERT_EQ(line.getCapacity(), 2 * n);
    // Write 1, 2, 3, ...; after the write at step t the tap holds the sample written at 2n - 2 - t.
    for (int t = 0; t < 2 * n - 1; ++t)
    {
        line.processSample(static_cast<double>(t + 1));
        if (t >= n - 1)
        {
            // With n = 16, t = 15 expects 16 and t = 30 expects 1, so the first 16 samples return
            // last to first.
            EXPECT_EQ(line.read(), static_cast<double>(2 * n - 2 - t + 1)) << t;
        }
    }
}

TEST(ReverseDelayLine, FeedbackTapIsTheUnreversedDelayedSample)
{
    const int n = 10;
    ReverseDelayLine<double> line(44100.0f, 32);
    line.changeDelayWithin(n);
    for (int t = 0; t < 100; ++t)
    {
        // Read before the write: at t = 10 the tap holds the 1 written at step 0, exactly n steps
        // back.
        if (t >= n)
        {
            EXPECT_EQ(line.readAtDelay(), static_cast<double>(t - n + 1));
        }
        line.processSample(static_cast<double>(t + 1));
    }
}

TEST(ReverseDelayLine, WindowIsZeroWhereTheIndicesMeetAndOneHalfwayBetween)
{
    const int n = 50;
    for (int e : {2, 4, 32})
    {
        ReverseDelayLine<double> line(44100.0f, 100);
        line.changeDelayWithin(n);
        line.setFadeExponent(e);
        const double length = 2.0 * n;
        // A first pass fills the whole length, so every tap reads a written 1.
        for (int t = 0; t < 2 * n; ++t)
            line.processSample(1.0);
        for (int t = 0; t < 400; ++t)
        {
            line.processSample(1.0);
            // At distance 0, u is -1 and an even exponent gives gain 0; at distance 25 of 100, u
            // is -0.5 and exponent 2 gives 0.75.
            const double u = 2.0 * std::abs(line.getReadIndex() - line.getWriteIndex()) / length - 1.0;
            EXPECT_NEAR(line.read(), 1.0 - std::pow(u, e), 1e-12);
            EXPECT_GE(line.read(), 0.0);
            EXPECT_LE(line.read(), 1.0);
        }
    }
}

TEST(ReverseDelayLine, DelayChangesStayInsideTheAllocation)
{
    ReverseDelayLine<double> line(44100.0f, 1000);
    const double* buffer = line.getBuffer();
    const int allocated = line.getAllocatedLength();
    for (int n : {10, 999, 1000, 1001, 500000, 1, 0, -5})
    {
        const int used = line.changeDelayWithin(n);
        EXPECT_EQ(line.getBuffer(), buffer);
        EXPECT_EQ(line.getAllocatedLength(), allocated);
        // Requests are clamped, not refused: 500000 gives 1000 and -5 gives 1.
        EXPECT_EQ(used, std::clamp(n, 1, 1000));
        EXPECT_EQ(line.getCapacity(), 2 * used);
        for (int t = 0; t < 3 * used; ++t)
            line.processSample(1.0);
    }
    line.reserve(4000);
    EXPECT_EQ(line.getMaximumDelay(), 4000);
    EXPECT_EQ(line.changeDelayWithin(3000), 3000);
}

TEST(ReverseDelayLine, ClearEmptiesTheUsedLengthAndRestartsTheSegments)
{
    ReverseDelayLine<double> line(44100.0f, 8);
    line.changeDelayWithin(8);
    // Twenty writes run past the 16 used slots, so both indices have left their starting places
    // before clear.
    for (int t = 0; t < 20; ++t)
        line.processSample(1.0);
    line.clear();
    EXPECT_EQ(line.getReadIndex(), 15);
    EXPECT_EQ(line.getWriteIndex(), 0);
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(line.processSample(0.0), 0.0);
}
} // namespace
} // namespace Corvane
