/*
 * Checks how the LFO and its Oscillator keep time: period length, phase continuity when frequency
 * or rate changes, standstill at 0 Hz, and jumping ahead in one call. The increment is the
 * frequency divided by the sample rate, in periods per sample, and the phase is the state that
 * must survive setting changes.
 */
#include "effects/modulation/LFO.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvane
{
namespace
{
TEST(LFORate, RampPeriodIsRateOverFrequencyForFractionalRates)
{
    // A rising ramp wraps once per period: count samples between wraps.
    struct Case
    {
        double hz;
        float rate;
    };
    const Case cases[] = {{1.0, 44100.0f}, {0.6666667, 48000.0f}, {2.5, 96000.0f}, {23.4375, 44100.0f}, {0.1, 8000.0f}};
    for (const auto& c : cases)
    {
        LFO<double> lfo(Oscillator<double>::RampUp, c.hz, c.rate, 1.0, 0.0);
        const double period = static_cast<double>(c.rate) / c.hz;
        // Three and a half periods hold exactly three wraps, and the half period of slack keeps
        // rounding from losing the last.
        const int total = static_cast<int>(period * 3.5);
        double previous = lfo.getNextValue();
        int wraps = 0;
        int firstWrap = -1, lastWrap = -1;
        for (int i = 1; i < total; ++i)
        {
            const double v = lfo.getNextValue();
            if (v < previous)
            {
                ++wraps;
                if (firstWrap < 0)
                    firstWrap = i;
                lastWrap = i;
            }
            previous = v;
        }
        ASSERT_EQ(wraps, 3) << c.hz;
        // Three wraps enclose two periods. At 23.4375 Hz and 44100 the period is 1881.6 samples,
        // while getPeriodSamples truncates it to 1881.
        EXPECT_NEAR((lastWrap - firstWrap) / 2.0, period, 1.0) << c.hz;
        EXPECT_EQ(lfo.getPeriodSamples(), static_cast<int>(period)) << c.hz;
    }
}

TEST(LFORate, FrequencyAndRateChangesKeepThePhase)
{
    LFO<double> lfo(Oscillator<double>::Triangle, 3.0, 44100.0f, 1.0, 0.0);
    for (int i = 0; i < 1000; ++i)
        lfo.getNextValue();
    const double phase = lfo.getPhase();
    lfo.setFrequency(7.0);
    EXPECT_EQ(lfo.getPhase(), phase);
    lfo.setSampleRate(48000.0f);
    EXPECT_EQ(lfo.getPhase(), phase);
    EXPECT_DOUBLE_EQ(lfo.getIncrement(), 7.0 / 48000.0);
}

TEST(LFORate, ZeroHertzHoldsEveryWaveformButTheRandomOne)
{
    Oscillator<double> ramp(Oscillator<double>::RampUp, 0.0, 44100.0f, 1.0, 0.0);
    // Moves the ramp off its starting point, so holding is tested at an ordinary phase.
    ramp.setPhaseOffset(0.3);
    const double held = ramp.getNextValue();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ramp.getNextValue(), held);
    Oscillator<double> random(Oscillator<double>::Random, 0.0, 44100.0f, 1.0, 0.0);
    // The random waveform draws a new number on each call, whatever the increment.
    EXPECT_NE(random.getNextValue(), random.getNextValue());
    EXPECT_EQ(random.getIncrement(), 0.0);
}

TEST(LFORate, AdvanceMatchesStepping)
{
    LFO<double> stepped(Oscillator<double>::Sine, 1.7, 44100.0f, 1.0, 0.0);
    LFO<double> advanced(Oscillator<double>::Sine, 1.7, 44100.0f, 1.0, 0.0);
    for (int i = 0; i < 30000; ++i)
        stepped.getNextValue();
    // 30000 samples at 1.7 Hz cover about 1.16 periods, so advance has to wrap as well; the
    // tolerance allows for rounding in the repeated additions.
    advanced.advance(30000);
    EXPECT_NEAR(advanced.getPhase(), stepped.getPhase(), 1e-9);
}
} // namespace
} // namespace Corvane
