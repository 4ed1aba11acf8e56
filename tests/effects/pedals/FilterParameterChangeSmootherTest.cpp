/*
 * Checks that a filter parameter glides to its target in small steps while samples are processed.
 * setTarget() stores the goal, processSample() moves the filter's own parameter towards it at each
 * update, and isGliding() turns false once it is close enough. One test writes targets from a
 * second thread while samples run.
 */
#include "effects/pedals/common/FilterParameterChangeSmoother.h"
#include "effects/pedals/scream/RU7ToneLevelCircuit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace Corvane
{
namespace
{
using Smoother = FilterParameterChangeSmoother<double, RU7ToneLevelCircuit>;

Smoother makeSmoother(float fs)
{
    return Smoother(std::make_unique<RU7ToneLevelCircuit>(fs), 0.001f, 0.01f);
}

TEST(FilterParameterChangeSmoother, StartsFromTheFilterAndGlidesOnlyWhenAsked)
{
    auto s = makeSmoother(44100.0f);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(s.getTarget(j), 0.5f);
    EXPECT_FALSE(s.isGliding());
    s.processSample(0.0);
    EXPECT_EQ(s.getFilter().getParameter(1), 0.5f);
}

// Each update moves 1 % of the remaining distance; from 0.5 the glide to 1 ends
// after 619 updates, from 0 after 688.
TEST(FilterParameterChangeSmoother, GlideLengthsInUpdates)
{
    struct Case
    {
        float fs, from;
        int updates;
    };
    // From 0.5, the distance 0.5 * 0.99^n first falls below 0.001 at n = 619; from 0, 0.99^n does
    // so at n = 688. The count does not depend on the sample rate.
    const Case cases[] = {{44100.0f, 0.5f, 619}, {48000.0f, 0.0f, 688}, {96000.0f, 0.5f, 619}, {192000.0f, 0.0f, 688}};
    for (const Case& c : cases)
    {
        auto s = makeSmoother(c.fs);
        s.getFilter().setParameter(1, c.from, true);
        s.setTarget(1, 1.0f);
        const int interval = s.getUpdateInterval();
        int samples = 0;
        while (s.isGliding() && samples < 100000)
        {
            s.processSample(0.0);
            ++samples;
        }
        // Rounds up to whole updates: with an interval of 4, a glide ending on sample 9 or 12
        // counts as 3.
        EXPECT_EQ((samples + interval - 1) / interval, c.updates) << c.fs << " " << c.from;
        EXPECT_NEAR(s.getFilter().getParameter(1), 1.0f, 0.001f);
    }
}

TEST(FilterParameterChangeSmoother, ResetKeepsTheGlide)
{
    auto s = makeSmoother(44100.0f);
    s.setTarget(0, 1.0f);
    for (int i = 0; i < 10; ++i)
        s.processSample(1.0);
    const float midway = s.getFilter().getParameter(0);
    s.reset();
    EXPECT_TRUE(s.isGliding());
    EXPECT_EQ(s.getTarget(0), 1.0f);
    s.processSample(0.0);
    EXPECT_GT(s.getFilter().getParameter(0), midway);
}

// A target written while the audio thread finishes a glide must not be lost.
TEST(FilterParameterChangeSmoother, TargetsWrittenDuringAGlideAreReached)
{
    auto s = makeSmoother(44100.0f);
    std::atomic<bool> done {false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            s.setTarget(1, (i % 7) / 7.0f);
        // The earlier targets stop at 6/7 = 0.857, so losing this one would miss the 0.001
        // tolerance. It is written before done, so the loop below cannot end ahead of it.
        s.setTarget(1, 0.9f);
        done = true;
    });
    while (!done)
        s.processSample(0.0);
    writer.join();
    for (int i = 0; i < 100000 && s.isGliding(); ++i)
        s.processSample(0.0);
    EXPECT_FALSE(s.isGliding());
    EXPECT_NEAR(s.getFilter().getParameter(1), 0.9f, 0.001f);
}
} // namespace
} // namespace Corvane
