/*
 * Pins the fader law at its ends and at its join: position 0 is -90 dB, 0.75 is 0 dB and 1 is 12
 * dB. Positions outside 0 to 1 are sanitised, and their gain must still be finite.
 */
#include "looper/LevelLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(LevelLaw, FaderPositionsGiveTheirDecibels)
{
    struct Case { float position; float decibels; };
    for (const Case c : { Case { 0.0f, -90.0f }, Case { 0.75f, 0.0f }, Case { 1.0f, 12.0f } })
        EXPECT_NEAR(levelToDecibels(c.position), c.decibels, 1e-4) << c.position;
}

TEST(LevelLaw, BottomOfTheFaderIsQuietNotSilent)
{
    // -90 dB is 10^-4.5, about 3.16e-5, so the bottom still passes a trace of signal.
    EXPECT_NEAR(levelToGain(0.0f), std::pow(10.0, -90.0 / 20.0), 1e-8);
    EXPECT_NEAR(levelToGain(0.0f), 3.1623e-5, 1e-8);
    EXPECT_NEAR(levelToGain(1.0f), std::pow(10.0, 12.0 / 20.0), 1e-4);
}

TEST(LevelLaw, BothBranchesMeetAtUnity)
{
    // The nearest floats on either side of 0.75, so the law is tried right at the join.
    const float below = std::nextafter(0.75f, 0.0f);
    const float above = std::nextafter(0.75f, 1.0f);
    EXPECT_NEAR(levelToDecibels(below), 0.0f, 1e-3);
    EXPECT_NEAR(levelToDecibels(above), 0.0f, 1e-3);
    // Monotonic through the join.
    EXPECT_LT(levelToDecibels(0.74f), levelToDecibels(0.75f));
    EXPECT_LT(levelToDecibels(0.75f), levelToDecibels(0.76f));
}

TEST(LevelLaw, OutOfRangePositionsAreClampedAndNaNIsTheDefault)
{
    struct Case { float in; float out; };
    const Case cases[] = {
        { 100.0f, 1.0f }, { -3.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.75f },
        { std::numeric_limits<float>::infinity(), 1.0f }, { 0.3f, 0.3f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sanitiseLevel(c.in), c.out) << c.in;
        EXPECT_TRUE(std::isfinite(levelToGain(c.in))) << c.in;
    }
}
