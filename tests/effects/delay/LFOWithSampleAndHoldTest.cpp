/*
 * Checks a random oscillator with sample and hold against a plain Oscillator built with the same
 * settings, which serves as the reference sequence. Both must draw one value per call, or the
 * indices used for comparison drift apart. A second test checks that the smoothed output converges
 * on the held value.
 */
#include "effects/delay/LFOWithSampleAndHold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
// The raw random sequence of a seed-1 oscillator, scaled as the flutter scales it.
std::vector<double> rawSequence(int count, double amplitude, double offset)
{
    Oscillator<double> raw(Oscillator<double>::Random, 1.0, 44100.0f, amplitude, offset);
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
        v.push_back(raw.getNextValue());
    return v;
}

TEST(LFOWithSampleAndHold, HoldsEveryHoldSamplesThValueOfTheSequence)
{
    struct Case
    {
        double holdMs;
        int expectedHold;
    };
    // Hold times round up to whole samples: 1 ms is 44.1 samples and becomes 45.
    for (const Case c : {Case {0.0, 0}, Case {1.0, 45}, Case {10.0, 441}})
    {
        LFOWithSampleAndHold<double> flutter(Oscillator<double>::Random, 1.0, 44100.0f, 3.0, 3.0);
        flutter.setHoldTime(c.holdMs);
        ASSERT_EQ(flutter.getHoldSamples(), c.expectedHold);
        // A hold of 0 takes a new value on each call, so the stride is 1, which also avoids
        // dividing by zero.
        const int stride = std::max(1, c.expectedHold);
        const auto raw = rawSequence(4000, 3.0, 3.0);
        for (int i = 0; i < 4000; ++i)
        {
            flutter.getNextValue();
            // Integer division finds the start of the current hold: with a stride of 45, step 100
            // expects raw value 90.
            ASSERT_EQ(flutter.getHeldValue(), raw[static_cast<std::size_t>(i / stride * stride)]) << i;
            ASSERT_GE(flutter.getHeldValue(), 0.0);
            ASSERT_LE(flutter.getHeldValue(), 6.0);
        }
    }
}

TEST(LFOWithSampleAndHold, SmoothedOutputSettlesOnTheHeldValue)
{
    LFOWithSampleAndHold<double> flutter(Oscillator<double>::Random, 1.0, 44100.0f, 1.0, 0.0);
    flutter.setSmoothingFrequency(200.0f);
    // 1000 ms is 44100 samples, longer than the loop, so the target stays put while the smoother
    // settles.
    flutter.setHoldTime(1000.0);
    double y = 0.0;
    for (int i = 0; i < 20000; ++i)
        y = flutter.getNextValue();
    EXPECT_NEAR(y, flutter.getHeldValue(), 1e-6);
}
} // namespace
} // namespace Corvane
