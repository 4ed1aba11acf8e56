#include "effects/modulation/PitchModulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
void holdModulation(PitchModulator<double>& p, double m)
{
    p.modulationLfo.setAmplitude(0.0);
    p.modulationLfo.setOffset(m);
}

TEST(PitchModulator, HeldModulationGivesAFixedInterpolatedDelay)
{
    // Default line: D = 46. The output is the input d - 1 samples ago, d = D - (D - 1) m.
    struct Case
    {
        double m;
        double delay;
    };
    const Case cases[] = {{0.0, 45.0}, {1.0, 0.0}, {0.5, 22.5}, {0.25, 33.75}};
    for (const auto& c : cases)
    {
        PitchModulator<double> p;
        holdModulation(p, c.m);
        // A ramp makes the delay readable as input minus output.
        for (int n = 0; n < 200; ++n)
        {
            const double y = p.process(static_cast<double>(n));
            if (n >= 46)
            {
                ASSERT_NEAR(static_cast<double>(n) - y, c.delay, 1e-9) << "m " << c.m << " n " << n;
            }
        }
    }
}

TEST(PitchModulator, SweptDelayCoversTheDepthBelowTheBaseDelay)
{
    const double depths[] = {0.1, 0.5, 1.0};
    for (double depth : depths)
    {
        PitchModulator<double> p;
        p.setDelayTime(30.0f); // D = 1324
        p.modulationLfo.setWaveform(Oscillator<double>::Triangle);
        p.modulationLfo.setFrequency(5.0);
        p.modulationLfo.setAmplitude(depth * 0.5);
        p.modulationLfo.setOffset(depth * 0.5);
        double shortest = 1e9;
        double longest = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            const double y = p.process(static_cast<double>(n));
            if (n < 2000)
                continue;
            shortest = std::min(shortest, n - y);
            longest = std::max(longest, n - y);
        }
        EXPECT_NEAR(longest, 1323.0, 1e-6) << depth;
        EXPECT_NEAR(shortest, 1323.0 * (1.0 - depth), 0.5) << depth;
    }
}

TEST(PitchModulator, BaseDelayKeepsItsTimeAcrossRateChanges)
{
    PitchModulator<double> p;
    p.setDelayTime(30.0f);
    EXPECT_EQ(p.line.getDelayInSamples(), 1324);
    EXPECT_EQ(p.line.getCapacity(), 1472);
    EXPECT_NEAR(p.line.getDelayInMs(), 30.022676, 1e-5);
    p.setSampleRate(48000.0f);
    EXPECT_EQ(p.line.getDelayInSamples(), 1442);
    EXPECT_NEAR(p.line.getDelayInMs(), 30.041667, 1e-5);
    EXPECT_DOUBLE_EQ(p.modulationLfo.getIncrement(), 1.0 / 48000.0);
    p.setSampleRate(44100.0f);
    // Back at the rate it was asked at, the delay is the one asked for.
    EXPECT_EQ(p.line.getDelayInSamples(), 1324);
}

TEST(PitchModulator, ResetSilencesTheLineAndRestartsTheSweep)
{
    PitchModulator<double> p;
    for (int n = 0; n < 100; ++n)
        p.process(1.0);
    p.reset();
    // The default sine LFO restarts at offset - amplitude = 0: the longest delay.
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(p.process(0.0), 0.0);
    EXPECT_NEAR(p.modulationLfo.getPhase(), 0.75 + 20.0 / 44100.0, 1e-12);
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
// Block rendering (whole-block sweep, polynomial sine) against the one-sample
// path on the library sine. The sweep's sine differs by at most 1e-11, so a
// 1440-sample line moves by under 1e-8 samples: a unit 1 kHz sine at 48 kHz
// changes by at most 0.14 per sample, hence 2e-9. Other waveforms run the same
// arithmetic and must agree exactly.
TEST(PitchModulator, BlockRenderingMatchesSampleBySampleForEveryWaveform)
{
    struct Case
    {
        int waveform;
        double depth;
        double tolerance;
    };
    const Case cases[] = {{Oscillator<double>::Sine, 0.5, 2e-9},     {Oscillator<double>::Sine, 0.0, 0.0},
                          {Oscillator<double>::Square, 0.3, 0.0},    {Oscillator<double>::RampUp, 0.5, 0.0},
                          {Oscillator<double>::Triangle, 0.25, 0.0}, {Oscillator<double>::Random, 0.5, 0.0}};
    constexpr float fs = 48000.0f;
    for (const auto& c : cases)
    {
        PitchModulator<double> one, block;
        for (auto* p : {&one, &block})
        {
            p->setSampleRate(fs);
            p->setDelayTime(30.0f);
            p->modulationLfo.setWaveform(c.waveform);
            p->modulationLfo.setFrequency(3.7);
            p->modulationLfo.setAmplitude(c.depth);
            p->modulationLfo.setOffset(0.5);
            p->modulationLfo.setPhaseOffset(0.3);
        }
        constexpr int n = 128;
        double x[n], m[n], y[n];
        double worst = 0.0;
        for (int b = 0; b < 200; ++b)
        {
            for (int i = 0; i < n; ++i)
                x[i] = std::sin(2.0 * 3.141592653589793 * 1000.0 * (b * n + i) / fs);
            block.sweepBlock(m, n);
            block.processBlock(x, m, y, n);
            for (int i = 0; i < n; ++i)
                worst = std::max(worst, std::abs(one.process(x[i]) - y[i]));
        }
        EXPECT_LE(worst, c.tolerance) << "waveform " << c.waveform << " depth " << c.depth;
        EXPECT_EQ(one.modulationLfo.getPhase(), block.modulationLfo.getPhase()) << c.waveform;
    }
}
} // namespace
} // namespace Corvane
