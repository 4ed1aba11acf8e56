/*
 * Checks the delay-based all-pass filter and the chain that nests such filters inside each other
 * for a left and a right side. The single filter is compared with its closed-form impulse
 * response. The chain is checked by its flat magnitude, by its delay lengths and by running two
 * instances on the same input and asking for identical samples. Each processing call advances the
 * delay lines, so compared objects need the same history of calls.
 */
#include "effects/reverb/AllPassFilter.h"
#include "effects/reverb/NestedAllPassFilterChain.h"

#include "tests/effects/PedalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace Corvane
{
namespace
{
// Feeds the unit impulse as sample 0. The filter is expected to be fresh, because anything left in
// its delay line would add to the response.
std::vector<double> impulseResponse(AllPassFilter<double>& f, int n)
{
    std::vector<double> h(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        h[static_cast<std::size_t>(i)] = f.processSample(i == 0 ? 1.0 : 0.0);
    return h;
}

TEST(AllPassFilter, ImpulseResponseIsTheSchroederSeries)
{
    // h[0] = g, h[kD] = (1 - g^2)(-g)^(k - 1), zero elsewhere.
    struct Case
    {
        int delay;
        double gain;
    };
    // A delay of 1 with gain 0.5 gives 0.5, 0.75, -0.375 and so on. Gain 0 turns the filter into a
    // plain delay: a single 1 at sample 50.
    const Case cases[] = {{1, 0.5}, {7, 0.7}, {366, 0.3}, {50, 0.0}, {13, -0.6}};
    for (const auto& c : cases)
    {
        AllPassFilter<double> f(44100.0f, c.delay, c.gain);
        // One sample more than six delays, so the sixth echo is included.
        const auto h = impulseResponse(f, 6 * c.delay + 1);
        for (int i = 0; i < static_cast<int>(h.size()); ++i)
        {
            double expected = 0.0;
            if (i == 0)
                expected = c.gain;
            else if (i % c.delay == 0)
                expected = (1.0 - c.gain * c.gain) * std::pow(-c.gain, i / c.delay - 1);
            ASSERT_NEAR(h[static_cast<std::size_t>(i)], expected, 1e-14) << "D " << c.delay << " n " << i;
        }
    }
}

TEST(AllPassFilter, ZeroDelayOutputsTheSumOfGainsTimesTheWrittenValue)
{
    AllPassFilter<double> f(44100.0f, 1, 0.4);
    // A zero delay is set by hand after construction with 1, and k is delayedGain. With g = 0.4
    // and k = 1 the result is 1.4.
    f.delayLine.setDelaySamples(0);
    f.delayedGain = 1.0;
    // The slot holds 0 at first, so v = x and y = (g + k) x.
    EXPECT_DOUBLE_EQ(f.processSample(1.0), 1.4);
}

TEST(NestedAllPassFilterChain, ElementWithADummyInsideEqualsAPlainAllPass)
{
    // Declared before the element that receives its address, so it is destroyed after it.
    NestedAllPassFilterChain<double>::DummyElement dummy;
    NestedAllPassFilterChain<double>::AllPassElement element(44100.0f, 97, 0.6, &dummy);
    AllPassFilter<double> plain(44100.0f, 97, 0.6);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 2000; ++i)
    {
        const double x = u(random);
        // Exact equality: the nested form has to do the same arithmetic in the same order as the
        // plain filter.
        ASSERT_EQ(element.processSample(x), plain.processSample(x)) << i;
    }
}

TEST(NestedAllPassFilterChain, EachSideIsAnAllPassAtEveryFrequency)
{
    // An all-pass holding all-passes in its loop is still an all-pass: |H| = 1.
    NestedAllPassFilterChain<double> chain(44100.0f);
    // About 3 s at 44.1 kHz. A response cut off too early would lose energy and pull the magnitude
    // away from 1.
    std::vector<double> left(1 << 17), right(1 << 17);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = chain.processLeft(i == 0 ? 1.0 : 0.0);
        right[i] = chain.processRight(i == 0 ? 1.0 : 0.0);
    }
    for (double hz : {50.0, 440.0, 1234.5, 5000.0, 15000.0})
    {
        EXPECT_NEAR(std::abs(test::responseAt(left, hz, 44100.0)), 1.0, 1e-6) << hz;
        EXPECT_NEAR(std::abs(test::responseAt(right, hz, 44100.0)), 1.0, 1e-6) << hz;
    }
}

TEST(NestedAllPassFilterChain, MixZeroPassesTheInputButKeepsTheNetworkRunning)
{
    NestedAllPassFilterChain<double> mixed(44100.0f);
    NestedAllPassFilterChain<double> full(44100.0f);
    mixed.diffusionMix = 0.0;
    for (int i = 0; i < 500; ++i)
    {
        const double x = std::sin(0.01 * i);
        ASSERT_EQ(mixed.processLeft(x), x);
        full.processLeft(x);
    }
    // Both chains have now seen the same 500 samples. Equal output after raising the mix proves
    // that the muted network was still being fed.
    mixed.diffusionMix = 1.0;
    EXPECT_EQ(mixed.processLeft(0.25), full.processLeft(0.25));
}

TEST(NestedAllPassFilterChain, RateChangeKeepsTheTimesInMilliseconds)
{
    NestedAllPassFilterChain<double> chain(44100.0f);
    EXPECT_EQ(chain.leftOuter->delayLine.getDelayInSamples(), 1543);
    EXPECT_EQ(chain.leftOuter->delayLine.getCapacity(), 3086);
    EXPECT_EQ(chain.rightSecond->delayLine.getDelayInSamples(), 970);
    chain.setSampleRate(48000.0f);
    // 1543 samples scaled by 48000 / 44100 are 1679.46, and the expected count is the next whole
    // sample, 1680. It still fits the capacity of 3086, which therefore stays as it was.
    EXPECT_EQ(chain.leftOuter->delayLine.getDelayInSamples(), 1680);
    EXPECT_EQ(chain.leftOuter->delayLine.getCapacity(), 3086);
    chain.reset();
    EXPECT_EQ(chain.processLeft(0.0), 0.0);
}
// The sides run their network without going through the element graph; they
// must compute what the graph's outer element does, sample for sample.
TEST(NestedAllPassFilterChain, SidesEqualTheirElementGraph)
{
    // Two instances are needed because both routes advance the same delay lines; on one chain the
    // second call would see the state left by the first.
    NestedAllPassFilterChain<double> direct(48000.0f);
    NestedAllPassFilterChain<double> graph(48000.0f);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // More than three times the longest delay checked above (1680 samples), so the feedback paths
    // are exercised and not just the first pass.
    for (int i = 0; i < 6000; ++i)
    {
        const double x = u(random);
        ASSERT_EQ(direct.processLeft(x), graph.leftElements[0]->processSample(x)) << i;
        // The right side gets the inverted signal, so mixing up the two sides would show.
        ASSERT_EQ(direct.processRight(-x), graph.rightElements[0]->processSample(-x)) << i;
    }
}
} // namespace
} // namespace Corvane
