#include "effects/modulation/SmoothedLFO.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvane
{
namespace
{
TEST(SmoothedLFO, StaysUnipolarAndFollowsASlowSineWithinTheLowPassError)
{
    SmoothedLFO s;
    s.lfo.setFrequency(5.0);
    // A 22 kHz low-pass passes a 5 Hz sine unchanged to well below 1e-4 once settled.
    for (int i = 0; i < 44100; ++i)
    {
        const double phase = 0.75 + 5.0 * i / 44100.0;
        const double expected = 0.5 + 0.5 * std::sin(2.0 * 3.141592653589793 * phase);
        const double y = s.getNextValue();
        if (i > 64)
        {
            ASSERT_NEAR(y, expected, 1e-3) << i;
        }
    }
}

TEST(SmoothedLFO, QuarterWaveSineMatchesTheLibrarySine)
{
    for (int k = 0; k <= 100000; ++k)
    {
        const double p = k / 100000.0 * 0.9999999;
        ASSERT_NEAR(SmoothedLFO::sinOfTurns(p), std::sin(2.0 * 3.141592653589793 * p), 1e-11) << p;
    }
}

TEST(SmoothedLFO, ResetRestartsTheWaveformButKeepsTheLowPassState)
{
    SmoothedLFO s;
    s.lfo.setWaveform(Oscillator<double>::Square);
    for (int i = 0; i < 100; ++i)
        s.getNextValue(); // square at +1 -> output 1
    const double y1 = s.smoothingFilter.y1;
    EXPECT_NEAR(y1, 1.0, 1e-6);
    s.reset();
    EXPECT_EQ(s.smoothingFilter.y1, y1);
    EXPECT_DOUBLE_EQ(s.lfo.getPhase(), 0.0);
}

TEST(SmoothedLFO, SquareCornersAreRoundedButSettleToTheLevels)
{
    SmoothedLFO s;
    s.lfo.setWaveform(Oscillator<double>::Square);
    s.lfo.setFrequency(100.0);
    double previous = 0.0;
    double largestStep = 0.0;
    for (int i = 0; i < 441; ++i)
    {
        const double y = s.getNextValue();
        largestStep = std::max(largestStep, std::abs(y - previous));
        previous = y;
        ASSERT_TRUE(std::isfinite(y));
    }
    // At 0.5 the square jumps by 1; the low-pass spreads the jump over a few samples.
    EXPECT_LT(largestStep, 1.0);
    EXPECT_NEAR(previous, 0.0, 1e-3);
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
// The chorus takes its tremolo a block at a time ahead of the low-pass; that
// must be the same arithmetic as the sample-by-sample path.
TEST(SmoothedLFO, BlockValuesThroughTheLowPassEqualTheSampleBySampleValues)
{
    for (int waveform : {Oscillator<double>::Sine, Oscillator<double>::Square, Oscillator<double>::Triangle})
    {
        SmoothedLFO one, block;
        for (auto* s : {&one, &block})
        {
            s->lfo.setWaveform(waveform);
            s->lfo.setFrequency(41.0);
            s->lfo.setAmplitude(0.3);
            s->lfo.setOffset(0.7);
        }
        double v[100];
        for (int b = 0; b < 50; ++b)
        {
            block.nextRawValues(v, 100);
            for (int i = 0; i < 100; ++i)
            {
                const double expected = one.getNextValue();
                ASSERT_EQ(MatchedBiquad::processSample(block.smoothingFilter, v[i]), expected)
                    << "waveform " << waveform << " sample " << b * 100 + i;
            }
        }
    }
}
} // namespace
} // namespace Corvane
