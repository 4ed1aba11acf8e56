/*
 * Checks how tap time stamps become a tempo. The tests feed stamps to tapAt, which returns true
 * when the tap completes a series, then read the averaged interval and the tempo in BPM. The taps
 * given to one TapTempo share its history, so their order matters.
 */
#include "dsp/tempo/TapTempo.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvane
{
namespace
{
constexpr int64 t0 = 1'700'000'000'000;

// Offsets are milliseconds after t0, and results holds one expected tapAt return per tap. An
// averageMs of -1 is what is expected while no series is complete.
struct TapCase
{
    const char* name;
    std::vector<int64> offsets;
    std::vector<bool> results;
    double averageMs;
    double bpm;
};

class TapSeries : public ::testing::TestWithParam<TapCase>
{
};

TEST_P(TapSeries, GivesTheAverageOfTheLastCompleteSeries)
{
    const TapCase& c = GetParam();
    TapTempo tempo(3, 3000, 2.0, 960.0);
    // The loop indexes results by positions in offsets, so a row with unequal lengths has to stop
    // here.
    ASSERT_EQ(c.offsets.size(), c.results.size());
    for (std::size_t i = 0; i < c.offsets.size(); ++i)
        EXPECT_EQ(tempo.tapAt(t0 + c.offsets[i]), c.results[i]) << "tap " << i;
    EXPECT_DOUBLE_EQ(tempo.getAverageIntervalMs(), c.averageMs);
    EXPECT_NEAR(tempo.getBpm(), c.bpm, 1e-9);
}

// In LongGapKeepsPreviousTempo the last gap is 4401 - 1400 = 3001 ms, one over the limit, so the
// average stays (1400 - 500) / 2 = 450 ms. Taps 50 ms apart mean 1200 BPM, which is held at 960
// while the average still reads 50.
INSTANTIATE_TEST_SUITE_P(
    TapTempo, TapSeries,
    ::testing::Values(
        TapCase { "Steady120", { 0, 500, 1000 }, { false, false, true }, 500.0, 120.0 },
        TapCase { "LongGapKeepsPreviousTempo", { 0, 500, 1000, 1400, 4401 }, { false, false, true, true, false }, 450.0,
                  60000.0 / 450.0 },
        TapCase { "SeriesResumesAfterGap",
                  { 0, 400, 800, 1200, 4201, 4701, 5201 },
                  { false, false, true, true, false, false, true },
                  500.0, 120.0 },
        TapCase { "ExactlyTheMaximumCounts", { 0, 3000, 6000 }, { false, false, true }, 3000.0, 20.0 },
        TapCase { "FastTapsLimitedToMaximum", { 0, 50, 100 }, { false, false, true }, 50.0, 960.0 },
        // Human jitter around 100 BPM: only the last two intervals count.
        TapCase { "JitterAveragesLastIntervals", { 0, 590, 1215, 1790, 2411 }, { false, false, true, true, true },
                  (2411.0 - 1215.0) / 2.0, 60000.0 / 598.0 },
        TapCase { "TooFewTapsGiveMinimum", { 0, 500 }, { false, false }, -1.0, 2.0 }),
    [](const auto& info) { return info.param.name; });

TEST(TapTempo, IgnoresTapsThatDoNotMoveForward)
{
    // A tap stamped at or before the previous one (a clock step back, two
    // events in one millisecond) neither breaks nor extends the series.
    TapTempo tempo(3, 3000, 2.0, 960.0);
    EXPECT_FALSE(tempo.tapAt(t0));
    EXPECT_FALSE(tempo.tapAt(t0 + 500));
    EXPECT_FALSE(tempo.tapAt(t0 + 500));
    EXPECT_FALSE(tempo.tapAt(t0 - 10'000));
    // The average is (1000 - 0) / 2 = 500 ms, which it would not be had either ignored tap been
    // stored.
    EXPECT_TRUE(tempo.tapAt(t0 + 1000));
    EXPECT_DOUBLE_EQ(tempo.getAverageIntervalMs(), 500.0);
}

TEST(TapTempo, EarlyClockTimesNeedAFullSeries)
{
    // Small time stamps must not pair up with the empty history's zeros.
    TapTempo tempo(3, 3000, 2.0, 960.0);
    EXPECT_FALSE(tempo.tapAt(100));
    EXPECT_FALSE(tempo.tapAt(600));
    EXPECT_TRUE(tempo.tapAt(1100));
    EXPECT_DOUBLE_EQ(tempo.getAverageIntervalMs(), 500.0);
}

TEST(TapTempo, LongerHistoryAveragesEveryInterval)
{
    TapTempo tempo(5, 3000, 2.0, 960.0);
    const int64 taps[] = { 0, 400, 810, 1190, 1600 };
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(tempo.tapAt(t0 + taps[i]));
    // Five taps span four intervals, 1600 / 4 = 400 ms, though the single gaps run from 380 to
    // 410.
    EXPECT_TRUE(tempo.tapAt(t0 + taps[4]));
    EXPECT_DOUBLE_EQ(tempo.getAverageIntervalMs(), 400.0);
}

TEST(TapTempo, MonotonicClockNeverRunsBackwards)
{
    int64 previous = TapTempo::nowMs();
    for (int i = 0; i < 1000; ++i)
    {
        const int64 now = TapTempo::nowMs();
        // Equal readings are allowed because many calls can fall within one millisecond.
        EXPECT_GE(now, previous);
        previous = now;
    }
}
} // namespace
} // namespace Corvane
