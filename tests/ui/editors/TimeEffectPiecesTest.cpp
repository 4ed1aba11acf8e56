/*
 * Checks how control positions turn into text and back, how times and taps become positions, and
 * that the look and feel is one shared object. The division tests hold the read-out against
 * TempoDivisions::indexFor, so label and played length cannot drift apart. The tap test expects
 * the same position for 500 ms as the direct conversion does.
 */
#include "effects/modulation/TempoDivisions.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/editors/TimeEffectPieces.h"
#include "ui/lookandfeel/DigitalMonitorLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using TimeEffectPieces::makeDivisionMapper;

namespace
{
std::string labelAt(const Corvane::GenericParameter<double>& mapper, double v)
{
    return mapper.normalisedToText(v).toStdString();
}

TEST(TempoDivisionMapper, ShowsTheLabelOfThePartHoldingTheValue)
{
    const auto mapper = makeDivisionMapper();
    EXPECT_EQ(mapper.getName().toStdString(), "ParameterTextToValueMapper");
    EXPECT_EQ(mapper.getDefaultValue(), 0.5);
    // The 21 divisions split 0 to 1 into equal parts, and a part owns its lower edge: 1/21 reads
    // 1/32, a hair less still 1/32 T. Position 1.0 would compute index 21, one past the end, so it
    // must fall into the last part.
    const struct
    {
        double v;
        const char* label;
    } cases[] = {{0.0, "1/32 T"},        {0.5, "1/4"},        {1.0, "2 D"},  {1.0 / 21.0 - 1e-9, "1/32 T"},
                 {1.0 / 21.0, "1/32"}, {20.0 / 21.0, "2 D"}, {0.99, "2 D"}, {10.5 / 21.0, "1/4"}};
    for (const auto& c : cases)
        EXPECT_EQ(labelAt(mapper, c.v), c.label) << c.v;
}

TEST(TempoDivisionMapper, TypedLabelsGiveTheMiddleOfTheirPart)
{
    const auto mapper = makeDivisionMapper();
    double v = -1.0;
    // Index 10 runs from 10/21 to 11/21, so its middle is 10.5/21 = 0.5, well clear of edges where
    // rounding could pick a neighbour.
    ASSERT_TRUE(mapper.textToNormalisedValue(Corvane::String("1/4"), v));
    EXPECT_NEAR(v, 0.5, 1e-12);
    // Outer spaces and letter case do not matter: this reads as 1/4 T, index 9, with its middle at
    // 9.5/21.
    ASSERT_TRUE(mapper.textToNormalisedValue(Corvane::String("  1/4 t "), v));
    EXPECT_NEAR(v, 9.5 / 21.0, 1e-12);
    ASSERT_TRUE(mapper.textToNormalisedValue(Corvane::String("2 D"), v));
    EXPECT_NEAR(v, 20.5 / 21.0, 1e-12);
    EXPECT_FALSE(mapper.textToNormalisedValue(Corvane::String("1/5"), v));
    EXPECT_FALSE(mapper.textToNormalisedValue(Corvane::String(""), v));
}

// The read-out must name the note length the delay and chorus play: for every
// float control value, the label is the one of the division the effects pick.
TEST(TempoDivisionMapper, AgreesWithTheDivisionTheEffectsPlay)
{
    const auto mapper = makeDivisionMapper();
    const auto labels = TimeEffectPieces::tempoDivisionLabels();
    ASSERT_EQ(labels.size(), Corvane::TempoDivisions::count);
    for (int i = 0; i <= 100000; ++i)
    {
        const float v = static_cast<float>(i) / 100000.0f;
        ASSERT_EQ(labelAt(mapper, v), labels.get(Corvane::TempoDivisions::indexFor(v)).toStdString()) << v;
    }
    // Every boundary and its neighbours, where rounding could split the two.
    for (int k = 1; k < Corvane::TempoDivisions::count; ++k)
    {
        // Stepping back four floats and then checking eight covers four values below the edge, the
        // edge itself and three above. The 21 has to match TempoDivisions::count, or these would
        // not be boundaries.
        float f = static_cast<float>(k) / 21.0f;
        for (int step = 0; step < 4; ++step)
            f = std::nextafter(f, 0.0f);
        for (int step = 0; step < 8; ++step, f = std::nextafter(f, 1.0f))
            ASSERT_EQ(labelAt(mapper, f), labels.get(Corvane::TempoDivisions::indexFor(f)).toStdString()) << f;
    }
}

TEST(RangeMapper, FollowsTheRangeEndsAndTaper)
{
    // Curve 1 is v / (9 - 8 v): 0.1 at the middle.
    const Corvane::ParameterRange tapered(500.0f, 24000.0f, 1, 9.0f);
    const auto mapper = TimeEffectPieces::makeRangeMapper(tapered, 0, Corvane::String("Hz"));
    // 0.5 / (9 - 4) is 0.1, and a tenth of 23500 above 500 gives 2850.
    const double middle = 500.0 + 23500.0 * 0.5 / (9.0 - 8.0 * 0.5);
    EXPECT_NEAR(mapper.normalisedToValue(0.5), middle, 1e-9);
    EXPECT_EQ(mapper.normalisedToTextWithUnit(0.5).toStdString(), "2850 Hz");

    // The last argument scales the text: 4000 shows as 4.0 and 22050 as 22.05, rounded to 22.1.
    // Typed text is scaled back, so 4.0 lands on the low end.
    const auto kilo = TimeEffectPieces::makeRangeMapper(Corvane::ParameterRange(4000.0f, 22050.0f, 1, 9.0f), 1,
                                                        Corvane::String("KHz"), 1000.0);
    EXPECT_EQ(kilo.normalisedToTextWithUnit(0.0).toStdString(), "4.0 KHz");
    EXPECT_EQ(kilo.normalisedToTextWithUnit(1.0).toStdString(), "22.1 KHz");
    double v = -1.0;
    ASSERT_TRUE(kilo.textToNormalisedValue(Corvane::String("4.0"), v));
    EXPECT_NEAR(v, 0.0, 1e-9);
}

TEST(TapTimePosition, InvertsTheDelayTimeRangeAndClamps)
{
    const Corvane::ParameterRange time(5.0f, 2000.0f);
    // 500 ms lies 495 into a range 1995 wide, about 0.248. Times outside stop at the ends, and NAN
    // gives 0.
    const struct
    {
        double ms;
        float position;
    } cases[] = {{500.0, 495.0f / 1995.0f}, {5.0, 0.0f}, {2000.0, 1.0f}, {2500.0, 1.0f}, {1.0, 0.0f}, {NAN, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(TimeEffectPieces::positionOfTime(time, c.ms), c.position, 1e-6) << c.ms;
    // A range without width would mean dividing by zero, so the answer is fixed at 0.
    EXPECT_EQ(TimeEffectPieces::positionOfTime(Corvane::ParameterRange(3.0f, 3.0f), 10.0), 0.0f);
}

TEST(TapTempoInput, GivesAPositionOnlyForACompleteSeriesOfTaps)
{
    Corvane::int64 now = 10000;
    TimeEffectPieces::TapTempoInput input;
    // The clock reads now by reference, so adding milliseconds moves time without sleeping.
    input.setClock([&now] { return now; });
    input.setTimeRange(Corvane::ParameterRange(5.0f, 2000.0f));
    float position = -1.0f;
    EXPECT_FALSE(input.tap(position));
    now += 500;
    EXPECT_FALSE(input.tap(position)) << "two taps are no series yet";
    now += 500;
    ASSERT_TRUE(input.tap(position));
    EXPECT_NEAR(position, 495.0f / 1995.0f, 1e-6);
    now += 3001;
    // Setting the marker again shows that a refused tap leaves the output untouched.
    position = -1.0f;
    EXPECT_FALSE(input.tap(position)) << "a pause longer than three seconds ends the series";
    EXPECT_EQ(position, -1.0f);
}

TEST(DigitalMonitorLookAndFeel, IsOneObjectWithTheRedReadoutColours)
{
    auto& first = DigitalMonitorLookAndFeel::getInstance();
    EXPECT_EQ(&first, &DigitalMonitorLookAndFeel::getInstance());
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*>(&first));
    EXPECT_EQ(first.findColour(juce::Label::textColourId), juce::Colour(219, 39, 39));
    EXPECT_EQ(first.findColour(juce::TextButton::buttonOnColourId), juce::Colour(245, 137, 137));
}
} // namespace
