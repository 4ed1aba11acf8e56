/*
 * Checks DelayMixer, which blends its input with a delayed copy, first for the plain sum, then for
 * how a delay given in ms or samples becomes a played delay. A whole-sample line rounds a time up
 * to the next sample, whereas a fractional one plays between two samples.
 */
#include "dsp/delay/DelayMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Mixer = Corvane::DelayMixer<float>;

TEST(DelayMixer, mixesDryAndDelayed)
{
    for (float mix : { 0.0f, 0.25f, 1.0f })
    {
        Mixer m(1000.0f, 3);
        m.setParameter(Mixer::mixAmount, mix);
        for (int i = 0; i < 20; ++i)
        {
            const float x = static_cast<float>(i + 1);
            // At i = 5 the input is 6 and the delayed sample 3, so a mix of 0.25 gives 4.5 + 0.75
            // = 5.25.
            const float delayed = i >= 3 ? static_cast<float>(i - 2) : 0.0f;
            ASSERT_FLOAT_EQ(m.process(x), (1.0f - mix) * x + mix * delayed) << mix << " " << i;
        }
    }
}

TEST(DelayMixer, zeroDelayPassesTheInputAtAnyMix)
{
    for (float mix : { 0.0f, 0.5f, 1.0f })
    {
        Mixer m(44100.0f, 441);
        m.setParameter(Mixer::delaySamples, 0.0f);
        m.setParameter(Mixer::mixAmount, mix);
        // With no delay both parts of the blend are x itself, and these mixes are exact in binary,
        // so the comparison can be exact.
        for (float x : { 1.0f, -2.0f, 0.5f })
            EXPECT_EQ(m.process(x), x);
    }
}

TEST(DelayMixer, delayParametersSetSamplesAndBothDurations)
{
    struct Case
    {
        int type;
        float value;
        int samples;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Times round up (0.01 ms is 0.441 samples, played as 1) while sample counts are truncated
    // (300.7 becomes 300). Negative values and NaN end as 0.
    const Case cases[] = {
        { Mixer::delayTimeMs, 10.0f, 441 },  { Mixer::delayTimeMs, 0.01f, 1 }, { Mixer::delayTimeMs, 0.0f, 0 },
        { Mixer::delayTimeMs, -5.0f, 0 },    { Mixer::delayTimeMs, nan, 0 },   { Mixer::delaySamples, 300.7f, 300 },
        { Mixer::delaySamples, -3.0f, 0 },   { Mixer::delaySamples, 2000.0f, 2000 }, { Mixer::delaySamples, 2.0f, 2 },
        { Mixer::delaySamples, 3.0f, 3 },    { Mixer::delaySamples, 1.0f, 1 },
    };
    for (const Case& c : cases)
    {
        Mixer m(44100.0f, 441);
        m.setParameter(c.type, c.value);
        EXPECT_EQ(m.getDelayInSamples(), c.samples) << c.type << " " << c.value;
        EXPECT_GT(m.getCapacity(), c.samples);
        EXPECT_NEAR(m.getDelayInMs(), c.samples * 1000.0 / 44100.0, 1e-9);
        // A delay of 0 keeps one sample's duration as its delay time.
        EXPECT_FLOAT_EQ(m.getDelayTime(), static_cast<float>(std::max(c.samples, 1)) * 1000.0f / 44100.0f);
        EXPECT_EQ(m.currentValue(Mixer::delayTimeMs), m.getDelayTime());
        // So a delay of 0 reads back as 1 here, though getDelayInSamples() gives 0.
        EXPECT_EQ(m.currentValue(Mixer::delaySamples), static_cast<float>(std::max(c.samples, 1)));
    }

    Mixer m(44100.0f, 441);
    EXPECT_FLOAT_EQ(m.getDelayTime(), 10.0f);
    m.setParameter(7, 3.0f); // no such parameter
    EXPECT_EQ(m.getDelayInSamples(), 441);
    EXPECT_EQ(m.currentValue(Mixer::mixAmount), 1.0f);
}

TEST(DelayMixer, inPlaceChangeNeverGrowsTheLine)
{
    Mixer m(44100.0f, 441);
    m.setParameterInPlace(Mixer::delaySamples, 5000.0f);
    EXPECT_EQ(m.getCapacity(), 882);
    // Held at one below the 882 slots. Further down, 5 ms is 220.5 samples and becomes 221.
    EXPECT_EQ(m.getDelayInSamples(), 881);
    m.setParameterInPlace(Mixer::delayTimeMs, 5.0f);
    EXPECT_EQ(m.getDelayInSamples(), 221);
}

// A fractional line plays a time in ms exactly: an impulse comes out split
// between the two samples either side of d = ms x rate / 1000, in the
// proportions of linear interpolation. The reference d is formed in double;
// the line forms it as two float products, each rounded within 6e-8 of itself.
TEST(DelayMixer, fractionalLineSplitsAnImpulseAroundTheExactDelay)
{
    const struct
    {
        float rate;
        float ms;
    } cases[] = {
        { 44100.0f, 1.748761f }, { 48000.0f, 1.748761f }, { 44100.0f, 0.5f },  { 44100.0f, 10.0f },
        { 48000.0f, 0.01f },     { 96000.0f, 3.3333f },   { 44100.0f, 19.99f },
    };
    for (const auto& c : cases)
    {
        Mixer m(c.rate, static_cast<int>(c.rate / 100.0f));
        m.setFractional(true);
        m.setParameter(Mixer::delayTimeMs, c.ms);
        const double d = static_cast<double>(c.ms) * c.rate / 1000.0;
        const double tolerance = 1e-6 + 2e-7 * d;
        EXPECT_NEAR(m.getPlayedDelay(), d, tolerance) << c.rate << " " << c.ms;
        // For example, 1.748761 ms at 44100 Hz is d = 77.12, so the delay counts as 78 and the
        // impulse comes out as about 0.88 at sample 77 and 0.12 at 78.
        EXPECT_EQ(m.getDelayInSamples(), static_cast<int>(std::ceil(d)));
        const int whole = static_cast<int>(std::floor(d));
        const double fraction = d - whole;
        // Runs on past the two samples to check that nothing else comes out.
        for (int i = 0; i < whole + 40; ++i)
        {
            const float y = m.process(i == 0 ? 1.0f : 0.0f);
            const double expected = i == whole ? 1.0 - fraction : (i == whole + 1 ? fraction : 0.0);
            ASSERT_NEAR(y, expected, tolerance) << c.rate << " " << c.ms << " at " << i;
        }
    }
}

TEST(DelayMixer, fractionalLineKeepsWholeSampleDelaysAndItsTimeAcrossRates)
{
    Mixer m(44100.0f, 441);
    m.setFractional(true);
    m.setParameter(Mixer::delaySamples, 300.0f);
    EXPECT_EQ(m.getPlayedDelay(), 300.0f);
    m.setParameter(Mixer::delayTimeMs, 1.748761f);
    m.setSampleRate(48000.0f);
    // The time is what carries over, not a rounded sample count: 78 samples at the old rate would
    // be 84.9 at the new one, against the 83.94 expected.
    EXPECT_NEAR(m.getPlayedDelay(), 1.748761 * 48.0, 2e-5);
    EXPECT_EQ(m.currentValue(Mixer::delayTimeMs), 1.748761f);
    m.setParameter(Mixer::delayTimeMs, 0.0f);
    EXPECT_EQ(m.getPlayedDelay(), 0.0f);
    for (float x : { 1.0f, -2.0f, 0.5f })
        EXPECT_EQ(m.process(x), x);
}
