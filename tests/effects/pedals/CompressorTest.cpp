/*
 * Checks a compressor's gain law, timing and state against closed-form values. An envelope holds
 * the key's excess over the threshold in dB, smoothed with the attack and release times, and the
 * gain follows from it as 10^(-(1 - slope) * excess / 20). Envelope and last gain carry over from
 * sample to sample, so each test builds fresh instances through one helper.
 */
#include "effects/pedals/comp/Compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
Compressor<double> makeCompressor(double thresholdDb, double slope, double attackMs, double releaseMs,
                                  float fs = 44100.0f)
{
    Compressor<double> c;
    c.setSampleRate(fs);
    c.setThreshold(thresholdDb);
    c.setSlope(slope);
    c.setAttackAndReleaseTimes(attackMs, releaseMs);
    // Resetting last makes each instance start with a zero envelope and unity gain.
    c.reset();
    return c;
}

// Settled gain of a constant key: the hard-knee static curve.
TEST(Compressor, StaticCurveOfAConstantKey)
{
    struct Case
    {
        double thresholdDb, slope, key;
    };
    // Slope 1 leaves the level alone and slope 0 limits at the threshold. For {-6, 0.4, 1.0} the
    // key is 0 dB, so the excess is 6 dB and the gain 10^(-0.6 * 6 / 20) = 0.661; a key of 0.5 at
    // threshold 0 has no excess and keeps gain 1.
    const Case cases[] = {
        {0.0, 0.25, 2.0}, {0.0, 0.25, 1.0}, {0.0, 0.25, 0.5}, {-6.0, 0.4, 1.0},
        {-24.0, 1.0, 1.0}, {-12.0, 0.0, 3.0}, {6.0, 0.5, 1e6}, {-6.0, 0.4, -1.0},
    };
    for (const Case& c : cases)
    {
        auto comp = makeCompressor(c.thresholdDb, c.slope, 1.0, 1.0);
        double gain = 0.0;
        // 1 ms is 44.1 samples at 44.1 kHz, so 20000 samples span over 450 time constants and
        // leave no visible settling error.
        for (int i = 0; i < 20000; ++i)
            comp.processSampleWithGain(c.key, gain);
        const double over = std::max(0.0, 20.0 * std::log10(std::abs(c.key)) - c.thresholdDb);
        const double expected = std::pow(10.0, -(1.0 - c.slope) * over / 20.0);
        EXPECT_NEAR(comp.getEnvelopeDb(), over, 1e-9) << c.thresholdDb << " " << c.key;
        EXPECT_NEAR(gain, expected, 1e-9) << c.thresholdDb << " " << c.key;
        EXPECT_EQ(comp.getGain(), gain);
    }
}

TEST(Compressor, AmplitudeTwoAtZeroThresholdQuarterSlope)
{
    auto comp = makeCompressor(0.0, 0.25, 10.0, 100.0);
    double y = 0.0;
    for (int i = 0; i < 100000; ++i)
        y = comp.processSample(2.0);
    EXPECT_NEAR(comp.getEnvelopeDb(), 6.0206, 1e-4);
    EXPECT_NEAR(comp.getGain(), 0.5946, 1e-4);
    EXPECT_NEAR(y, 2.0 * 0.5946, 2e-4);
}

// After one time constant a one-pole smoother has covered 1 - 1/e of a step.
TEST(Compressor, AttackAndReleaseTimeConstants)
{
    struct Case
    {
        float fs;
        double attackMs, releaseMs;
    };
    const Case cases[] = {{44100.0f, 10.0, 100.0}, {96000.0f, 5.0, 175.0}, {48000.0f, 20.0, 500.0}};
    for (const Case& c : cases)
    {
        auto comp = makeCompressor(0.0, 0.25, c.attackMs, c.releaseMs, c.fs);
        const double key = 4.0;
        const double over = 20.0 * std::log10(key);
        const int attackSamples = static_cast<int>(std::lround(c.attackMs * c.fs / 1000.0));
        for (int i = 0; i < attackSamples; ++i)
            comp.processSample(key);
        EXPECT_NEAR(comp.getEnvelopeDb() / over, 1.0 - std::exp(-1.0), 2e-3) << c.fs;

        // Settle fully first: the release is measured as a fraction of the whole excess, not of
        // the 63 % reached so far.
        for (int i = 0; i < 200000; ++i)
            comp.processSample(key);
        const int releaseSamples = static_cast<int>(std::lround(c.releaseMs * c.fs / 1000.0));
        for (int i = 0; i < releaseSamples; ++i)
            comp.processSample(0.0);
        EXPECT_NEAR(comp.getEnvelopeDb() / over, std::exp(-1.0), 2e-3) << c.fs;
    }
}

TEST(Compressor, KeyAtThresholdLeavesUnityGain)
{
    auto comp = makeCompressor(-6.0, 0.4, 5.0, 175.0);
    const double key = std::pow(10.0, -6.0 / 20.0);
    double gain = 0.0;
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(comp.processSampleWithGain(key, gain), key);
    EXPECT_EQ(gain, 1.0);
}

TEST(Compressor, GainReturnsToExactlyOneAfterRelease)
{
    auto comp = makeCompressor(0.0, 0.25, 1.0, 1.0);
    for (int i = 0; i < 1000; ++i)
        comp.processSample(4.0);
    EXPECT_LT(comp.getGain(), 1.0);
    double previous = comp.getGain();
    // Stops at the first exact zero. The cap ends the loop for an envelope that stalls above zero,
    // and the checks after it then fail.
    for (int i = 0; i < 200000 && comp.getEnvelopeDb() > 0.0; ++i)
    {
        comp.processSample(0.0);
        EXPECT_GE(comp.getGain(), previous);
        previous = comp.getGain();
    }
    EXPECT_EQ(comp.getEnvelopeDb(), 0.0);
    EXPECT_EQ(comp.getGain(), 1.0);
}

TEST(Compressor, SideChainKeyControlsTheGainNotTheInput)
{
    auto comp = makeCompressor(0.0, 0.5, 1.0, 1.0);
    double y = 0.0;
    // The first argument is the key, 20 dB over the threshold; slope 0.5 takes 10 dB off the
    // second, so 0.1 becomes 0.0316.
    for (int i = 0; i < 20000; ++i)
        y = comp.processSampleSideChain(10.0, 0.1);
    EXPECT_NEAR(y, 0.1 * std::pow(10.0, -0.5 * 20.0 / 20.0), 1e-9);
}

TEST(Compressor, ComputeGainAloneKeepsTheLastGain)
{
    auto comp = makeCompressor(0.0, 0.25, 1.0, 1.0);
    double gain = 0.0;
    // The gain comes back through the reference alone; getGain() still reports the 1.0 left by
    // reset().
    for (int i = 0; i < 1000; ++i)
        comp.computeGain(4.0, 4.0, gain);
    EXPECT_LT(gain, 1.0);
    EXPECT_EQ(comp.getGain(), 1.0);
}

TEST(Compressor, NonFiniteKeysDoNotDisableCompression)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        auto comp = makeCompressor(0.0, 0.25, 1.0, 1.0);
        double gain = 0.0;
        comp.processSampleWithGain(bad, gain);
        // One bad key is followed by good ones: a recursive envelope that had taken in NaN or
        // infinity would stay non-finite and miss the expected gain.
        for (int i = 0; i < 20000; ++i)
            comp.processSampleWithGain(2.0, gain);
        EXPECT_NEAR(gain, std::pow(10.0, -0.75 * 20.0 * std::log10(2.0) / 20.0), 1e-9) << bad;
    }
}

TEST(Compressor, BlockEntriesMatchSampleEntries)
{
    auto a = makeCompressor(-6.0, 0.4, 2.0, 20.0);
    auto b = makeCompressor(-6.0, 0.4, 2.0, 20.0);
    double in[64], out[64], gains[64];
    for (int i = 0; i < 64; ++i)
        in[i] = 1.5 * std::sin(0.3 * i);
    // Two equal instances are needed, since a's state has moved on 64 samples before b starts. The
    // sine peaks at 1.5 over a threshold near 0.5, so rises and falls of the envelope are both
    // compared.
    a.processBlockWithGains(in, out, gains, 64);
    for (int i = 0; i < 64; ++i)
    {
        double g = 0.0;
        EXPECT_EQ(out[i], b.processSampleWithGain(in[i], g));
        EXPECT_EQ(gains[i], g);
    }
    EXPECT_EQ(a.getGain(), b.getGain());
}

TEST(Compressor, ResetKeepsSettingsAndClearsState)
{
    auto comp = makeCompressor(-3.0, 0.5, 2.0, 30.0);
    for (int i = 0; i < 1000; ++i)
        comp.processSample(3.0);
    comp.reset();
    EXPECT_EQ(comp.getEnvelopeDb(), 0.0);
    EXPECT_EQ(comp.getGain(), 1.0);
    EXPECT_EQ(comp.getThreshold(), -3.0);
    EXPECT_EQ(comp.getSlope(), 0.5);
    EXPECT_EQ(comp.getAttackTime(), 2.0);
    EXPECT_EQ(comp.getReleaseTime(), 30.0);
}
} // namespace
} // namespace Corvane
