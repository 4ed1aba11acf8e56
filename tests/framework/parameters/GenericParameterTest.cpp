/*
 * Checks the conversions between a normalised position, a parameter value and its displayed text,
 * first through a mapper with one numeric range and then through parameters built from labels or
 * from hand-made slices. Text is mapped back to a position by finding a slice that accepts it, so
 * the cases concentrate on slice borders, clamping, gaps and refused input. The last tests cover
 * slice equality and assignment, where the copy has to own its slices and take over the mode and
 * unit of its source.
 */
#include "framework/parameters/ParameterTextToValueMapper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane;

namespace
{
std::string text(const String& s)
{
    // Spells out a null string, so that a failed comparison tells it apart from an empty one.
    return s.isNull() ? std::string("<null>") : s.toStdString();
}

Array<String> labels(std::initializer_list<const char*> texts)
{
    Array<String> result;
    for (const char* t : texts)
        result.add(String(t));
    return result;
}
} // namespace

TEST(ParameterTextToValueMapper, PositionToTextForEachTaper)
{
    const struct
    {
        double min, max;
        int curve, decimals;
        const char* unit;
        double position;
        const char* text;
        const char* textWithUnit;
    } cases[] = {
        { 0, 100, 0, 1, "%", 0.5, "50.0", "50.0 %" },
        { 0, 100, 0, 1, "%", 0.0, "0", "0 %" },          // an exact zero prints as 0 whatever the format
        { 20, 20000, 1, 0, "Hz", 0.5, "2018", "2018 Hz" }, // 20 + 19980 * 0.1
        { 0, 10, 2, 2, "dB", 0.5, "9.00", "9.00 dB" },     // fast start: 0.9 of the range
        { 0, 10, 3, 2, "", 0.25, "0.50", "0.50" },         // S-curve: 0.05; no unit, no trailing space
        { 0, 10, 4, 2, "ms", 0.75, "5.50", "5.50 ms" },    // inverse S: 0.55
        { 0, 1, 5, 3, "", 0.25, "0.050", "0.050" },        // break point (0.5, 0.1)
        { 0, 1, 6, 3, "", 0.55, "0.750", "0.750" },        // break point (0.1, 0.5)
        { -12, 12, 0, 1, "dB", 1.0, "12.0", "12.0 dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " position " << c.position);
        // The mapper is given a curve number but no curve parameters, so the expected texts also
        // pin the ones it uses by itself. For curve 2 at 0.5 that means 0.9 of 0..10, printed with
        // two decimals as 9.00.
        ParameterTextToValueMapper<double> mapper(c.min, c.max, c.curve, c.decimals, c.unit);
        EXPECT_EQ(text(mapper.normalisedToText(c.position)), c.text);
        EXPECT_EQ(text(mapper.normalisedToTextWithUnit(c.position)), c.textWithUnit);
    }
}

TEST(ParameterTextToValueMapper, TypedTextToPosition)
{
    const struct
    {
        double min, max;
        int curve;
        const char* unit;
        const char* typed;
        bool accepted;
        // Compared for accepted texts alone; the 0.0 in the refused rows is a filler.
        double position;
    } cases[] = {
        { 0, 100, 0, "%", "50%", true, 0.5 },
        { 0, 100, 0, "%", "50 %", true, 0.5 },
        { 0, 100, 0, "%", "  50  ", true, 0.5 },
        { 0, 100, 0, "%", "150", true, 1.0 }, // beyond the ends clamps
        { 0, 100, 0, "%", "-3", true, 0.0 },
        { 0, 100, 0, "%", "abc", false, 0.0 },
        { 0, 100, 0, "%", "%", false, 0.0 },   // nothing left before the unit
        { 0, 100, 0, "%", "", false, 0.0 },
        { 20, 20000, 1, "Hz", "2018 hz", true, 0.5 },
        { 20, 20000, 1, "Hz", "2018HZ", true, 0.5 },
        { 0, 10, 2, "dB", "9", true, 0.5 },
        { 0, 10, 3, "", "0.5", true, 0.25 },
        { 0, 1, 5, "", "0.55", true, 0.75 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "typed '" << c.typed << "' curve " << c.curve);
        ParameterTextToValueMapper<double> mapper(c.min, c.max, c.curve, 1, c.unit);
        // Lies outside 0..1, so a call that accepts the text without writing a position fails the
        // comparison below.
        double position = -1.0;
        ASSERT_EQ(mapper.textToNormalisedValue(c.typed, position), c.accepted);
        if (c.accepted)
        {
            EXPECT_NEAR(position, c.position, 1e-9);
        }
    }
}

// Works in the parameter's own units and refuses 150, whereas textToNormalisedValue in the table
// above accepts the same text and moves it to position 1.0.
TEST(ParameterTextToValueMapper, TextToValueDoesNotClamp)
{
    ParameterTextToValueMapper<double> mapper(0, 100, 0, 1, "%");
    double value = -1.0;
    EXPECT_FALSE(mapper.textToValue("150", value));
    EXPECT_TRUE(mapper.textToValue("42.5 %", value));
    EXPECT_DOUBLE_EQ(value, 42.5);
    EXPECT_TRUE(mapper.textToValue("100", value)); // both ends are included
    EXPECT_TRUE(mapper.textToValue("0", value));
}

TEST(ParameterTextToValueMapper, StartsAtTheMiddle)
{
    ParameterTextToValueMapper<double> mapper(0, 10, 0, 2, "dB");
    EXPECT_EQ(text(mapper.getName()), "ParameterTextToValueMapper");
    EXPECT_DOUBLE_EQ(mapper.getValue(), 5.0);
    EXPECT_EQ(text(mapper.getTextWithUnit()), "5.00 dB");
    // A quarter of 0..10 is 2.5. The default stays at 0.5, because moving the current position
    // must not move the default with it.
    mapper.setNormalisedValue(0.25);
    EXPECT_DOUBLE_EQ(mapper.getValue(), 2.5);
    EXPECT_DOUBLE_EQ(mapper.getDefaultValue(), 0.5);
}

TEST(GenericParameter, LabelsCoverEqualSlices)
{
    // Three labels cut 0..1 at 1/3 and 2/3. A border belongs to the slice above it, so 2/3 already
    // reads "8", and only the last slice includes its end, or position 1.0 would belong to none.
    GenericParameter<double> parameter("Ratio", 0.0, labels({ "2", "4", "8" }));
    ASSERT_EQ(parameter.getNumSlices(), 3);
    EXPECT_EQ(text(parameter.normalisedToText(0.0)), "2");
    EXPECT_EQ(text(parameter.normalisedToText(0.5)), "4");
    EXPECT_EQ(text(parameter.normalisedToText(2.0 / 3.0)), "8");
    EXPECT_EQ(text(parameter.normalisedToTextWithUnit(1.0)), "8");
    EXPECT_TRUE(parameter.getSlice(2).endIncluded);
    EXPECT_FALSE(parameter.getSlice(1).endIncluded);

    double position = -1.0;
    EXPECT_TRUE(parameter.textToNormalisedValue(" 4 ", position));
    // A label maps to the centre of its slice: (1/3 + 2/3) / 2 = 0.5.
    EXPECT_NEAR(position, 0.5, 1e-12);
    EXPECT_FALSE(parameter.textToNormalisedValue("16", position));
    EXPECT_FALSE(parameter.textToNormalisedValue("0.5", position)); // no numbers in label mode
}

TEST(GenericParameter, LabelsMatchIgnoringCaseAndSpaces)
{
    // The spaces are in the stored label here, not in the typed text, so both sides have to be
    // trimmed before they are compared. Two labels give halves with centres at 0.25 and 0.75.
    GenericParameter<double> parameter("Mode", 0.0, labels({ " Room ", "Plate" }));
    double position = -1.0;
    EXPECT_TRUE(parameter.textToNormalisedValue("ROOM", position));
    EXPECT_NEAR(position, 0.25, 1e-12);
    EXPECT_TRUE(parameter.textToNormalisedValue("plate", position));
    EXPECT_NEAR(position, 0.75, 1e-12);
}

// A chorus-style parameter: a labelled part, then a numeric part, with a gap-free cover.
TEST(GenericParameter, MixedSlicesPickTheSliceHoldingTheValue)
{
    Array<ParameterRangeSlice<double>*> slices;
    slices.add(new LabeledParameterRangeSlice<double>(0.0, 0.25, "Off"));
    // The two flags exclude the start and include the end, which leaves position 0.25 to the "Off"
    // slice while 1.0 is still covered.
    slices.add(new NumericParameterRangeSlice<double>(0.25, 1.0, 1.0, 4.0, 0, 0.0f, 0.0f, false, true, "Hz", "%.1f"));
    GenericParameter<double> parameter("Rate", 0.0, slices);

    EXPECT_EQ(text(parameter.normalisedToText(0.1)), "Off");
    // Position 0.625 is halfway through 0.25..1.0, so the value is halfway through 1..4: 1 + 0.5 *
    // 3 = 2.5.
    EXPECT_EQ(text(parameter.normalisedToTextWithUnit(0.625)), "2.5 Hz");
    EXPECT_TRUE(parameter.getSlice(1).endIncluded);
    EXPECT_NEAR(parameter.normalisedToValue(1.0), 4.0, 1e-12);

    double position = -1.0;
    ASSERT_TRUE(parameter.textToNormalisedValue("2.5", position));
    EXPECT_NEAR(position, 0.625, 1e-12);
    // 1 Hz is the numeric slice's excluded start, but the labelled slice's included end.
    ASSERT_TRUE(parameter.textToNormalisedValue("1", position));
    EXPECT_NEAR(position, 0.25, 1e-12);
    // Above the top of the whole range a number clamps to the last position. A number between two
    // slices is refused instead, as the next test shows.
    EXPECT_TRUE(parameter.textToNormalisedValue("9", position));
    EXPECT_DOUBLE_EQ(position, 1.0);
}

TEST(GenericParameter, SlicesWithAGapRefuseValuesInIt)
{
    Array<ParameterRangeSlice<double>*> slices;
    slices.add(new NumericParameterRangeSlice<double>(0.0, 0.5, 0.0, 1.0, 0, 0.0f, 0.0f, true, true, "", "%.1f"));
    // The positions meet at 0.5 but the values jump from 1.0 to 2.0, so 1.5 lies in neither slice.
    // 2.5 is halfway through the upper one: 0.5 + 0.5 * 0.5 = 0.75.
    slices.add(new NumericParameterRangeSlice<double>(0.5, 1.0, 2.0, 3.0, 0, 0.0f, 0.0f, true, true, "", "%.1f"));
    GenericParameter<double> parameter("Gap", 0.0, slices);
    double position = -1.0;
    EXPECT_FALSE(parameter.textToNormalisedValue("1.5", position));
    EXPECT_TRUE(parameter.textToNormalisedValue("2.5", position));
    EXPECT_NEAR(position, 0.75, 1e-12);
}

TEST(ParameterRangeSlice, EqualityComparesTheRangeFields)
{
    const NumericParameterRangeSlice<double> a(0, 1, 0, 10, 1, 9.0f, 0.0f, true, true, "dB", "%.1f");
    const NumericParameterRangeSlice<double> sameRangeOtherUnit(0, 1, 0, 10, 1, 9.0f, 0.0f, true, true, "Hz", "%.0f");
    const NumericParameterRangeSlice<double> otherCurve(0, 1, 0, 10, 2, 9.0f, 0.0f, true, true, "dB", "%.1f");
    const NumericParameterRangeSlice<double> nanStart(std::nan(""), 1, 0, 10, 1, 9.0f, 0.0f, true, true, "dB", "%.1f");
    // Unit and number format are left out of the comparison, so equal slices may still print
    // differently.
    EXPECT_TRUE(a == sameRangeOtherUnit);
    EXPECT_TRUE(a != otherCurve);
    // NaN is unequal to itself, and so is a slice that starts at NaN. A shortcut that compares
    // addresses first would change this result.
    EXPECT_FALSE(nanStart == nanStart);
}

TEST(GenericParameter, AssignmentCopiesEverySliceDeeply)
{
    ParameterTextToValueMapper<double> copy(0, 1, 0, 2, "");
    {
        const GenericParameter<double> source("Division", 0.25, labels({ "1/4", "1/8", "1/16" }));
        // The cast picks the base class's assignment, so an object built as a numeric mapper takes
        // over labels. The source dies at the end of this scope, and slices shared with it would
        // dangle in the checks below.
        static_cast<GenericParameter<double>&>(copy) = source;
    }
    // The source is gone; the copy keeps its own slices.
    EXPECT_EQ(text(copy.getName()), "Division");
    EXPECT_EQ(copy.getDefaultValue(), 0.25);
    EXPECT_EQ(copy.getNormalisedValue(), 0.25);
    EXPECT_EQ(copy.getNumSlices(), 3);
    EXPECT_EQ(text(copy.normalisedToTextWithUnit(0.5)), "1/8");
    EXPECT_EQ(text(copy.normalisedToText(1.0)), "1/16"); // the last slice stays closed
    double position = 0;
    ASSERT_TRUE(copy.textToNormalisedValue("1/16", position)); // label mode came along
    // The centre of the last third: (2/3 + 1) / 2 = 5/6.
    EXPECT_NEAR(position, 5.0 / 6.0, 1e-12);

    const ParameterTextToValueMapper<double> decibels(-18, 18, 0, 1, "dB");
    // Goes from three labelled slices back to one numeric slice. Position 0.75 is then -18 + 0.75
    // * 36 = 9, and the old label "1/8" has to be refused, or label mode would have outlived the
    // assignment.
    copy = decibels;
    EXPECT_EQ(copy.getNumSlices(), 1);
    EXPECT_EQ(text(copy.normalisedToTextWithUnit(0.75)), "9.0 dB");
    ASSERT_TRUE(copy.textToNormalisedValue("9 DB", position)); // the unit came along
    EXPECT_NEAR(position, 0.75, 1e-12);
    EXPECT_FALSE(copy.textToNormalisedValue("1/8", position));

    const auto& self = copy;
    // Assigning an object to itself must leave it intact; freeing the old slices before copying
    // the source's would lose them here.
    copy = self;
    EXPECT_EQ(text(copy.normalisedToTextWithUnit(0.75)), "9.0 dB");
}
