#include "framework/midi/TapTempoHistory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane;

namespace
{
// Feeds taps at the given times to a binding of 1..2000 ms; -1 marks "no value".
std::vector<float> tapAt(std::initializer_list<int64> times)
{
    TapTempoHistory history;
    std::vector<float> values;
    for (int64 t : times)
    {
        float v = -1.0f;
        values.push_back(history.addTap(t, 1.0f, 2000.0f, v) ? v : -1.0f);
    }
    return values;
}

TEST(TapTempoHistory, AverageOfTheLastTwoIntervalsMapsIntoTheRange)
{
    const float v500 = (500.0f - 1.0f) / 1999.0f;
    const std::vector<float> steady = tapAt({ 10000, 10500, 11000, 11500 });
    ASSERT_EQ(steady.size(), 4u);
    EXPECT_EQ(steady[0], -1.0f);
    EXPECT_EQ(steady[1], -1.0f);
    EXPECT_FLOAT_EQ(steady[2], v500);
    EXPECT_FLOAT_EQ(steady[3], v500);

    EXPECT_FLOAT_EQ(tapAt({ 0, 2500, 5000 })[2], 1.0f);             // beyond the longest interval
    EXPECT_FLOAT_EQ(tapAt({ 100, 100, 100 })[2], 0.0f);             // below the shortest
    EXPECT_FLOAT_EQ(tapAt({ 1000, 1400, 2000 })[2], (500.0f - 1.0f) / 1999.0f); // uneven taps average
}

TEST(TapTempoHistory, PauseLongerThanThreeSecondsStartsAgain)
{
    const std::vector<float> values = tapAt({ 0, 500, 1000, 4001, 4501, 5001 });
    EXPECT_GE(values[2], 0.0f);
    EXPECT_EQ(values[3], -1.0f);
    EXPECT_EQ(values[4], -1.0f);
    EXPECT_FLOAT_EQ(values[5], (500.0f - 1.0f) / 1999.0f);
    // A gap of exactly three seconds still counts.
    EXPECT_GE(tapAt({ 0, 3000, 6000 })[2], 0.0f);
}

TEST(TapTempoHistory, FirstTapsAfterStartDoNotActEvenEarlyOnTheClock)
{
    // A monotonic clock may be only a few milliseconds past its origin.
    const std::vector<float> values = tapAt({ 5, 505 });
    EXPECT_EQ(values[0], -1.0f);
    EXPECT_EQ(values[1], -1.0f);
}
} // namespace
