/*
 * Checks how a Tuner maps a frequency to one of 88 semitone ranges, and within it to a position
 * from 0 at the lower bound to 1 at the upper. The tests read the range table, raw position, note
 * index and pitch class without passing any audio.
 */
#include "dsp/tuner/Tuner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvane
{
namespace
{
Tuner<double> makeTuner()
{
    return Tuner<double>(4096, 44100.0f, 1024, 220.0f);
}

TEST(Tuner, RangesRunFromA0ToC8AroundTheReference)
{
    const auto tuner = makeTuner();
    const auto& ranges = tuner.getRanges();
    ASSERT_EQ(ranges.size(), 88);
    struct Named
    {
        int index;
        const char* name;
        double centre;
    };
    // Index 48 holds the 220 Hz reference, so index 0 is 220 / 2^4 = 13.75 Hz. Octave numbers
    // change at C, and 440 Hz is called A5 here rather than the usual A4.
    for (const Named& n : { Named { 0, "A0", 13.75 }, Named { 1, "A0#", 13.75 * std::exp2(1 / 12.0) },
                            Named { 2, "B0", 13.75 * std::exp2(2 / 12.0) }, Named { 3, "C1", 16.3516 },
                            Named { 48, "A4", 220.0 }, Named { 60, "A5", 440.0 }, Named { 87, "C8", 2093.004 } })
    {
        EXPECT_EQ(ranges[n.index].name, String(n.name)) << n.index;
        EXPECT_NEAR(ranges[n.index].centre, n.centre, 1e-3) << n.index;
    }
    for (int i = 0; i < 88; ++i)
    {
        EXPECT_EQ(ranges[i].base, 13.75);
        // Bounds lie half a semitone either side of the centre: range 60 runs from about 427.47 to
        // 452.89 Hz.
        EXPECT_NEAR(ranges[i].frequency.lower, 13.75 * std::exp2((i - 0.5) / 12.0), 1e-12);
        EXPECT_NEAR(ranges[i].exponent.upper, (i + 0.5) / 12.0, 1e-15);
        if (i > 0)
        {
            EXPECT_NEAR(ranges[i].frequency.lower, ranges[i - 1].frequency.upper, 1e-12);
        }
    }
}

struct PositionCase
{
    double frequency;
    double position;
    int index;
};

class TunerPositions : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(TunerPositions, PlaceTheFrequencyAcrossItsSemitone)
{
    const auto tuner = makeTuner();
    const PositionCase& c = GetParam();
    EXPECT_NEAR(tuner.getRawPosition(c.frequency), c.position, 1e-4);
    EXPECT_EQ(tuner.getNoteIndex(c.frequency), c.index);
}

// The table ends at about 13.36 and 2154.33 Hz. Frequencies outside it are clamped to the nearer
// end, and NaN is treated like a frequency below the table.
INSTANTIATE_TEST_SUITE_P(Tuner, TunerPositions,
                         ::testing::Values(PositionCase { 440.0, 0.5, 60 }, PositionCase { 445.0, 0.6968, 60 },
                                           PositionCase { 430.0, 0.1064, 60 }, PositionCase { 110.0, 0.5, 36 },
                                           PositionCase { 0.0, 0.0, 0 }, PositionCase { 13.35, 0.0, 0 },
                                           PositionCase { 2154.34, 1.0, 87 }, PositionCase { 44100.0, 1.0, 87 },
                                           PositionCase { NAN, 0.0, 0 }));

TEST(Tuner, BoundsBelongToTheRangeAboveThem)
{
    const auto tuner = makeTuner();
    const auto& ranges = tuner.getRanges();
    const double lower = ranges[60].frequency.lower;
    EXPECT_TRUE(ranges[60].frequency.contains(lower));
    // Half-open ranges keep a shared bound from belonging to two notes.
    EXPECT_FALSE(ranges[59].frequency.contains(lower));
    EXPECT_FALSE(ranges[60].frequency.contains(ranges[60].frequency.upper));
    // The note index reads the frequency in single precision.
    const float justAbove = std::nextafter(static_cast<float>(lower), 1e9f);
    EXPECT_EQ(tuner.getNoteIndex(justAbove), 60);
    // The cast may round the bound either way by up to half a float step, so a whole step is taken
    // to be surely past it.
    const float justBelow = std::nextafter(static_cast<float>(lower), 0.0f);
    EXPECT_EQ(tuner.getNoteIndex(justBelow), 59);
}

TEST(Tuner, PitchClassesStartFromA)
{
    EXPECT_EQ(Tuner<double>::getPitchClass(0), 9);
    EXPECT_EQ(Tuner<double>::getPitchClass(3), 0);
    EXPECT_EQ(Tuner<double>::getPitchClass(60), 9);
    EXPECT_EQ(Tuner<double>::getPitchClass(87), 0);
    // Index 88 is past the last range and gives the class of 87; plain (88 + 9) % 12 would be 1.
    EXPECT_EQ(Tuner<double>::getPitchClass(88), 0);
}
} // namespace
} // namespace Corvane
