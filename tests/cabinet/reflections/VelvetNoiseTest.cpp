/*
 * Checks a sparse pulse sequence sample by sample, then the reverb that uses such a sequence as
 * its impulse response. The sequence tests reduce the generated samples to positions and signs and
 * compare these, the heights and the decay with numbers derived from rate, density and length. The
 * reverb tests send noise through processMono and compare the wet output with a direct
 * convolution, using the response read from the processor's own convolver.
 */
#include "cabinet/reflections/VelvetNoiseReverbProcessor.h"
#include "cabinet/reflections/VelvetNoiseSequence.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Corvane::VelvetNoiseReverbProcessor;
using Corvane::VelvetNoiseSequence;
using Corvane::test::uniformNoise;

namespace
{
struct Pulse
{
    int position;
    int sign;
};

// Lists the nonzero samples in rising order, so entry m of a well-formed sequence belongs to
// interval m. The comparison is exact: gaps have to hold 0.0f, not merely small values.
std::vector<Pulse> pulses(const std::vector<float>& q)
{
    std::vector<Pulse> out;
    for (std::size_t i = 0; i < q.size(); ++i)
        if (q[i] != 0.0f)
            out.push_back({ static_cast<int>(i), q[i] > 0.0f ? 1 : -1 });
    return out;
}

// Direct convolution, the reference for the partitioned convolver.
std::vector<double> convolve(const std::vector<float>& x, const std::vector<float>& h, std::size_t n)
{
    std::vector<double> y(n, 0.0);
    // Summing in double keeps rounding in the reference well below the 1e-4 tolerance of its
    // callers. The bound k <= i treats input before sample 0 as silence, and skipping zero taps
    // shortens a loop that is otherwise quadratic.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k <= i && k < h.size(); ++k)
            if (h[k] != 0.0f)
                y[i] += static_cast<double>(h[k]) * x[i - k];
    return y;
}

} // namespace

TEST(VelvetNoiseSequence, FirstPulsesOfTheTwoCabinetSeeds)
{
    struct Case
    {
        unsigned seed;
        std::vector<Pulse> expected;
    };
    // The spacing is 3 here, so pulse i lies between 3i and 3i + 2: for seed 1, pulse 3 may fall
    // on 9 to 11 and lands on 11. These values pin the random draws themselves, so a changed
    // generator fails even if its pulses are still well spread.
    const std::vector<Case> cases = {
        { 1, { { 2, -1 }, { 5, 1 }, { 6, 1 }, { 11, -1 }, { 12, -1 }, { 16, -1 }, { 19, 1 }, { 22, -1 } } },
        { 2, { { 0, -1 }, { 5, 1 }, { 8, -1 }, { 10, 1 }, { 13, -1 }, { 15, -1 }, { 19, -1 }, { 21, -1 } } },
    };
    for (const Case& c : cases)
    {
        const auto found = pulses(VelvetNoiseSequence::generate(44100.0f, 16000, 400.0f, 0.0f, c.seed));
        ASSERT_GE(found.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(found[i].position, c.expected[i].position) << "seed " << c.seed << " pulse " << i;
            EXPECT_EQ(found[i].sign, c.expected[i].sign) << "seed " << c.seed << " pulse " << i;
        }
    }
}

TEST(VelvetNoiseSequence, OnePulseInEveryIntervalWithNormalisedHeight)
{
    struct Case
    {
        float rate;
        std::size_t length;
        int spacing;
        std::size_t pulseCount;
    };
    // 44100 / 16000 is 2.76, which becomes a spacing of 3; 400 ms are 17640 samples, hence 17640 /
    // 3 = 5880 pulses. Each has the height 100 / 5880, about 0.017, so the absolute values add up
    // to 100 whatever the rate.
    for (const Case& c : { Case { 44100.0f, 17640, 3, 5880 }, Case { 48000.0f, 19200, 3, 6400 }, Case { 96000.0f, 38400, 6, 6400 } })
    {
        const auto q = VelvetNoiseSequence::generate(c.rate, 16000, 400.0f, 0.0f, 1);
        ASSERT_EQ(q.size(), c.length) << c.rate;
        EXPECT_EQ(VelvetNoiseSequence::pulseSpacing(c.rate, 16000), c.spacing);
        const auto found = pulses(q);
        ASSERT_EQ(found.size(), c.pulseCount) << c.rate;
        for (std::size_t m = 0; m < found.size(); ++m)
        {
            ASSERT_GE(found[m].position, static_cast<int>(m) * c.spacing) << c.rate;
            ASSERT_LE(found[m].position, static_cast<int>(m) * c.spacing + c.spacing - 1) << c.rate;
            ASSERT_NEAR(std::fabs(q[static_cast<std::size_t>(found[m].position)]), 100.0 / c.pulseCount, 1e-6) << c.rate;
        }
    }
}

TEST(VelvetNoiseSequence, SameSpacingAtTwoRatesGivesTheSamePlaces)
{
    const auto at44 = pulses(VelvetNoiseSequence::generate(44100.0f, 16000, 400.0f, 0.0f, 1));
    const auto at48 = pulses(VelvetNoiseSequence::generate(48000.0f, 16000, 400.0f, 0.0f, 1));
    // Both rates give a spacing of 3, so one seed picks the same places. The loop follows the
    // 44100 sequence because it is the shorter one, 5880 pulses against 6400.
    for (std::size_t i = 0; i < at44.size(); ++i)
        ASSERT_EQ(at44[i].position, at48[i].position);
}

TEST(VelvetNoiseSequence, DecayIsAnExponentialEnvelopeOverTheLength)
{
    const auto flat = VelvetNoiseSequence::generate(44100.0f, 16000, 400.0f, 0.0f, 1);
    const auto shaped = VelvetNoiseSequence::generate(44100.0f, 16000, 400.0f, 0.23f, 1);
    ASSERT_EQ(flat.size(), shaped.size());
    // The decay setting is a fraction of the length: 17640 * 0.23 is about 4057 samples, where the
    // envelope has fallen to 1/e. Dividing by the flat sequence below cancels each pulse's height
    // and sign.
    const double timeConstant = 17640.0 * 0.23;
    for (std::size_t i = 0; i < flat.size(); ++i)
    {
        if (flat[i] != 0.0f)
        {
            ASSERT_NEAR(shaped[i] / flat[i], std::exp(-static_cast<double>(i) / timeConstant), 1e-5) << i;
        }
    }
}

TEST(VelvetNoiseSequence, DegenerateSettingsGiveSilence)
{
    struct Case
    {
        const char* what;
        float rate;
        int pps;
        float ms;
    };
    // 0.03 ms at 44100 is 1.3 samples, less than the spacing of 3. Each case still has to return
    // at least one sample, and nothing but zeros.
    for (const Case& c : { Case { "no pulses", 44100.0f, 0, 400.0f }, Case { "negative density", 44100.0f, -5, 400.0f },
                           Case { "shorter than one spacing", 44100.0f, 16000, 0.03f }, Case { "no length", 44100.0f, 16000, 0.0f },
                           Case { "infinite length", 44100.0f, 16000, INFINITY }, Case { "not a number", 44100.0f, 16000, NAN } })
    {
        const auto q = VelvetNoiseSequence::generate(c.rate, c.pps, c.ms, 0.23f, 1);
        ASSERT_FALSE(q.empty()) << c.what;
        for (float v : q)
            ASSERT_EQ(v, 0.0f) << c.what;
    }
}

TEST(VelvetNoiseReverbProcessor, WetPathIsTheConvolutionWithTheTail)
{
    VelvetNoiseReverbProcessor<float> reverb("Late", 44100.0f);
    reverb.setBlockSize(256);
    reverb.setParameterValue(VelvetNoiseReverbProcessor<float>::dryLevel, 0.0f);
    reverb.setParameterValue(VelvetNoiseReverbProcessor<float>::wetLevel, 1.0f);
    const auto response = reverb.convolver.getLatestResponse();
    ASSERT_EQ(response.size(), 17640u);

    const std::size_t n = 6000;
    const auto x = uniformNoise<float>(n, 7);
    std::vector<float> y(n);
    // 6000 samples make 23 blocks of 256 and a last one of 112, so a short block is covered too.
    // Output and reference are compared at the same index, so added delay fails.
    for (std::size_t done = 0; done < n; done += 256)
        reverb.processMono(x.data() + done, y.data() + done, static_cast<int>(std::min<std::size_t>(256, n - done)));
    const auto expected = convolve(x, response, n);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR(y[i], expected[i], 1e-4) << i;
}

TEST(VelvetNoiseReverbProcessor, BlockSizeChangeKeepsTheTail)
{
    VelvetNoiseReverbProcessor<float> reverb("Late", 48000.0f);
    const auto before = reverb.convolver.getLatestResponse();
    reverb.setBlockSize(100);
    EXPECT_EQ(reverb.convolver.getLatestResponse(), before);
    reverb.setParameterValue(VelvetNoiseReverbProcessor<float>::dryLevel, 0.0f);
    reverb.setParameterValue(VelvetNoiseReverbProcessor<float>::wetLevel, 1.0f);
    const std::size_t n = 3000;
    const auto x = uniformNoise<float>(n, 7);
    std::vector<float> y(n);
    for (std::size_t done = 0; done < n; done += 100)
        reverb.processMono(x.data() + done, y.data() + done, static_cast<int>(std::min<std::size_t>(100, n - done)));
    const auto expected = convolve(x, before, n);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR(y[i], expected[i], 1e-4) << i;
}

TEST(VelvetNoiseReverbProcessor, DryOnlyAndBypassPassTheInput)
{
    struct Case
    {
        const char* what;
        int parameter;
        float value;
    };
    // The first case leaves the dry level at its default, which therefore has to pass the input at
    // unity gain.
    for (const Case& c : { Case { "wet 0", VelvetNoiseReverbProcessor<float>::wetLevel, 0.0f },
                           Case { "status off", VelvetNoiseReverbProcessor<float>::status, 0.0f } })
    {
        VelvetNoiseReverbProcessor<float> reverb("Late", 44100.0f);
        reverb.setParameterValue(c.parameter, c.value);
        const auto x = uniformNoise<float>(2048, 7);
        std::vector<float> y(x.size());
        reverb.processMono(x.data(), y.data(), static_cast<int>(x.size()));
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_FLOAT_EQ(y[i], x[i]) << c.what << " " << i;
    }
}

TEST(VelvetNoiseReverbProcessor, DegenerateTailStaysSilentAndFinite)
{
    VelvetNoiseReverbProcessor<float> reverb("Late", 44100.0f);
    reverb.convolver.pulsesPerSecond = 0;
    reverb.convolver.regenerate();
    reverb.setParameterValue(VelvetNoiseReverbProcessor<float>::dryLevel, 0.0f);
    const auto x = uniformNoise<float>(1024, 7);
    // Filled with ones so that a processMono that writes nothing fails. Comparing with 0 also
    // catches NaN, which equals nothing.
    std::vector<float> y(x.size(), 1.0f);
    reverb.processMono(x.data(), y.data(), static_cast<int>(x.size()));
    for (float v : y)
        ASSERT_EQ(v, 0.0f);
}
