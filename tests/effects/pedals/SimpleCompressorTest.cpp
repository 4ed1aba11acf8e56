/*
 * Tests a compressor pedal through its parameters, comparing its output with values worked out
 * from decibel formulas. The signal drives an envelope measured in decibels above the threshold,
 * the slope sets how much of that excess is kept, and the makeup gain scales the result. Some
 * tests use the settings of a new pedal, where the threshold is +6 dB; others first apply the
 * product's set-up, which lowers it to -6 dB.
 */
#include "effects/pedals/comp/SimpleCompressor.h"

#include "effects/PedalTestSupport.h"
#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
// How the product's factory sets the pedal up after construction.
void setUpLikeTheProduct(SimpleCompressor& p)
{
    p.setParameterRange(SimpleCompressor::thresholdParameter, ParameterRange(-36.0f, 6.0f));
    p.setParameterRealValue(SimpleCompressor::thresholdParameter, -6.0f);
    p.setParameterRealValue(SimpleCompressor::attackParameter, 5.0f);
    p.setParameterRealValue(SimpleCompressor::releaseParameter, 175.0f);
    // Storing comes last because it takes the values in force at that moment.
    p.storeCurrentAsDefault();
}

TEST(SimpleCompressor, DefaultsReachTheCompressor)
{
    SimpleCompressor p("Comp", 44100.0f);
    const char* names[] = {"Status", "Threshold", "Ratio", "Attack", "Release", "Makeup Gain"};
    for (int i = 0; i < SimpleCompressor::numParameters; ++i)
        EXPECT_EQ(p.getParameterName(i), String(names[i]));
    EXPECT_EQ(p.getCompressor().getThreshold(), 6.0);
    // The slope is the inverse of the ratio, so 0.4 means 2.5 to 1. The tolerance leaves room for
    // single-precision parameter values.
    EXPECT_NEAR(p.getCompressor().getSlope(), 0.4, 1e-7);
    EXPECT_EQ(p.getCompressor().getAttackTime(), 20.0);
    EXPECT_EQ(p.getCompressor().getReleaseTime(), 500.0);
    EXPECT_EQ(p.getMakeupGain(), 1.0);
    EXPECT_NEAR(p.getCompressor().getAttackCoefficient(), 1.0 - std::exp(-1000.0 / (44100.0 * 20.0)), 1e-15);
}

TEST(SimpleCompressor, SignalBelowSixDecibelsPassesUnchanged)
{
    SimpleCompressor p("Comp", 44100.0f);
    // 6 dB is a peak of 10^(6 / 20) = 1.9953, so 1.99 stays just below it and the gain must be
    // exactly 1.
    const auto x = test::sine(1.99, 440.0, 44100.0, 4096);
    EXPECT_EQ(test::run(p, x), x);
}

TEST(SimpleCompressor, RatioOneNeverChangesTheSignal)
{
    SimpleCompressor p("Comp", 44100.0f);
    p.setParameterRealValue(SimpleCompressor::thresholdParameter, -24.0f);
    p.setParameterValue(SimpleCompressor::ratioParameter, 0.0f);
    EXPECT_EQ(p.getCompressor().getSlope(), 1.0);
    // A peak of 3.0 is about 9.5 dB, some 33.5 dB over the threshold, yet a slope of 1 keeps the
    // whole excess.
    const auto x = test::sine(3.0, 440.0, 44100.0, 4096);
    EXPECT_EQ(test::run(p, x), x);
}

// The gains the pedal's documentation gives for the ends and the middle of
// the range, each to within one single-precision step of the figure: forming
// the exponent as a float product misses +18 dB by more than two steps.
TEST(SimpleCompressor, MakeupGainMatchesItsDecibels)
{
    const struct
    {
        float normalised;
        float decibels;
        double gain;
    } cases[] = {
        {1.0f, 18.0f, 7.943282},
        {0.5f, 0.0f, 1.0},
        {0.0f, -18.0f, 0.12589254},
    };
    SimpleCompressor p("Comp", 44100.0f);
    for (const auto& c : cases)
    {
        p.setParameterValue(SimpleCompressor::makeupGainParameter, c.normalised);
        ASSERT_EQ(p.getParameterRealValue(SimpleCompressor::makeupGainParameter), c.decibels);
        const float figure = static_cast<float>(c.gain);
        // Distance to the next float above the figure: about 4.8e-7 near 7.94 and 1.5e-8 near
        // 0.126. 0 dB gets no tolerance and must give exactly 1.
        const double step = std::nextafter(figure, 2.0f * figure) - figure;
        EXPECT_NEAR(p.getMakeupGain(), c.gain, c.decibels == 0.0f ? 0.0 : step) << c.decibels << " dB";
        // 0.1 is -20 dB, well below the +6 dB threshold, so the makeup gain acts alone.
        const std::vector<double> x(16, 0.1);
        for (double y : test::run(p, x))
            EXPECT_EQ(y, 0.1 * p.getMakeupGain()) << c.decibels << " dB";
    }
}

TEST(SimpleCompressor, ProductSetUpCompressesZeroDecibelsBySixPointSix)
{
    SimpleCompressor p("Comp", 44100.0f);
    setUpLikeTheProduct(p);
    // One second is 200 attack times of 5 ms, so the envelope has settled at 0 - (-6) = 6 dB. The
    // slope of 0.4 keeps 2.4 dB of that and removes 3.6 dB, leaving about 0.661.
    const auto y = test::run(p, std::vector<double>(44100, 1.0));
    EXPECT_NEAR(p.getCompressor().getEnvelopeDb(), 6.0, 1e-6);
    EXPECT_NEAR(y.back(), std::pow(10.0, -3.6 / 20.0), 1e-6);
}

TEST(SimpleCompressor, BypassPassesTheInputAndKeepsTheEnvelope)
{
    SimpleCompressor p("Comp", 44100.0f);
    setUpLikeTheProduct(p);
    test::run(p, std::vector<double>(4410, 1.0));
    const double envelope = p.getCompressor().getEnvelopeDb();
    p.setParameterValue(SimpleCompressor::statusParameter, 0.0f);
    const std::vector<double> x(256, 1.0);
    EXPECT_EQ(test::run(p, x), x);
    // The bypassed samples must not move the envelope, neither up with the signal nor back towards
    // zero.
    EXPECT_EQ(p.getCompressor().getEnvelopeDb(), envelope);
}

TEST(SimpleCompressor, RateChangeRecomputesCoefficientsAndKeepsTheEnvelope)
{
    SimpleCompressor p("Comp", 44100.0f);
    setUpLikeTheProduct(p);
    // 441 samples are 10 ms, or two attack times, so the envelope is still rising and a rate
    // change that cleared it would show.
    test::run(p, std::vector<double>(441, 1.0));
    const double envelope = p.getCompressor().getEnvelopeDb();
    p.setSampleRate(96000.0f);
    EXPECT_EQ(p.getCompressor().getEnvelopeDb(), envelope);
    // 1000 / (96000 * 175) is 1 / 16800, which makes the coefficient about 5.95e-5.
    EXPECT_NEAR(p.getCompressor().getReleaseCoefficient(), 1.0 - std::exp(-1000.0 / (96000.0 * 175.0)), 1e-12);
}

TEST(SimpleCompressor, NonFiniteInputGivesFiniteOutputAndCompressionResumes)
{
    SimpleCompressor p("Comp", 44100.0f);
    setUpLikeTheProduct(p);
    std::vector<double> x(44100, 1.0);
    x[10] = std::numeric_limits<double>::quiet_NaN();
    x[20] = std::numeric_limits<double>::infinity();
    const auto y = test::run(p, x);
    EXPECT_TRUE(test::allFiniteAndBounded(y, 2.0));
    // Reaching the same level as without the bad samples shows that neither of them stayed in the
    // envelope.
    EXPECT_NEAR(y.back(), std::pow(10.0, -3.6 / 20.0), 1e-6);
}

TEST(SimpleCompressor, EveryParameterSweptGivesFiniteBoundedOutput)
{
    for (float fs : {176400.0f, 192000.0f})
    {
        SimpleCompressor p("Comp", fs);
        const auto x = test::sine(4.0, 220.0, fs, 2048);
        for (int index = 1; index < SimpleCompressor::numParameters; ++index)
            for (float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            {
                p.setParameterValue(index, v);
                // 7.95 lies just above the highest makeup gain, 7.943 at +18 dB. Compression
                // lowers the level, so an input peak of 4.0 cannot pass 31.8.
                EXPECT_TRUE(test::allFiniteAndBounded(test::run(p, x), 4.0 * 7.95)) << index << " " << v;
            }
    }
}
} // namespace
} // namespace Corvane
