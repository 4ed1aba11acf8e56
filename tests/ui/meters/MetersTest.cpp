/*
 * Drives the level bars and the two tuner meters with single values and checks the step they show,
 * the colours they paint and the areas they ask to have repainted. A value is rounded to one of a
 * fixed number of steps, and both painting and repaint requests follow from that step, so many
 * table rows sit close to a step boundary. Two recording subclasses catch repaint requests that
 * would otherwise go to the component. The last test saves pictures of the meters for viewing.
 */
#include "support/UiPainting.h"
#include "ui/meters/RasterSimpleTunerMeter.h"
#include "ui/meters/VectorSimpleTunerMeterV2.h"
#include "ui/meters/VectorVerticalMeter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using Corvane::test::colourAt;
using Corvane::test::coloursMatch;

namespace
{
const juce::Colour needleColour { 0xffe03030 };
const juce::Colour inTuneNeedleColour { 0xff30e030 };
const juce::Colour lime { 50, 205, 50 };
const juce::Colour levelFill { 0xfff0a020 };
const juce::Colour levelBackground { 0xff202020 };

juce::Image solidImage(juce::Colour colour, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    return image;
}

// Records every repaint the meters ask for instead of asking the component.
template <typename Meter>
class RecordingBar : public Meter
{
public:
    using Meter::Meter;
    int repaints = 0;

protected:
    void repaintBar() override { ++repaints; }
};

// Keeps each requested rectangle rather than a count, because the level bars ask for only part of
// themselves and the tests check where that part lies.
template <typename Bar>
class RecordingLevel : public Bar
{
public:
    using Bar::Bar;
    std::vector<juce::Rectangle<int>> strips;

protected:
    void repaintStrip(juce::Rectangle<int> area) override { strips.push_back(area); }
};

class MetersTest : public testing::Test
{
protected:
    // As a fixture member, JUCE's GUI state is set up before the test body and outlives the meters
    // local to it.
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F(MetersTest, LevelBarShowsTheNearestStepWithinTheRange)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // With 360 steps, 0.0013 x 360 = 0.468 rounds to step 0 and 0.0014 x 360 = 0.504 to step
        // 1. Values outside 0..1 are clamped, infinities included, and not-a-number shows as 0.
        float value;
        double shown;
    } rows[] = {
        { 0.0013f, 0.0 },   { 0.0014f, 1.0 / 360.0 }, { 1.7f, 1.0 }, { -0.3f, 0.0 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0 }, { inf, 1.0 }, { -inf, 0.0 },
        { 0.5f, 0.5 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.value);
        VectorVerticalMeter bar(levelFill, levelBackground, 360, "level");
        bar.setBounds(0, 0, 10, 100);
        // Moves the bar off zero first; otherwise the rows that expect 0 would also pass if
        // setValue ignored the value.
        bar.setValue(0.4f);
        bar.setValue(row.value);
        EXPECT_NEAR(bar.getShownValue(), row.shown, 1e-12);
    }
}

TEST_F(MetersTest, StepCountBelowOneCountsAsOne)
{
    for (int steps : { 0, -5 })
    {
        // With a single step the bar can show only 0 or 1: 0.4 rounds down and 0.6 rounds up.
        VectorVerticalMeter bar(levelFill, levelBackground, steps, "level");
        bar.setValue(0.4f);
        EXPECT_EQ(bar.getShownValue(), 0.0) << steps;
        bar.setValue(0.6f);
        EXPECT_EQ(bar.getShownValue(), 1.0) << steps;
    }
}

TEST_F(MetersTest, TunerNeedleTurnsInTuneOnlyBetweenTheBounds)
{
    const struct
    {
        // At 400 steps the in-tune range is 191 to 210 with both ends included: 0.475 is step 190
        // and just outside, 0.525 is step 210 and still inside, and 211 is out again.
        float value;
        bool inTune;
    } rows[] = {
        { 0.5f, true }, { 0.525f, true }, { 0.475f, false }, { 191 / 400.0f, true }, { 210 / 400.0f, true },
        { 211 / 400.0f, false }, { 0.1f, false }, { 0.9f, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.value);
        RasterSimpleTunerMeter meter(solidImage(needleColour, 4, 20), solidImage(inTuneNeedleColour, 4, 20), 400,
                                     "tuner");
        meter.setBounds(0, 0, 300, 20);
        meter.setValue(row.value);
        EXPECT_EQ(meter.showsInTuneImage(), row.inTune);
        // The needle's middle shows the chosen image.
        const auto image = Corvane::test::paintComponent(meter);
        // Finds the needle's middle from the shown value, kept 12 pixels from either end. The rows
        // run from x = 30 at 0.1 to x = 270 at 0.9.
        const int x = juce::jlimit(12, 288, juce::roundToInt(300.0f * meter.getShownValue()));
        EXPECT_TRUE(coloursMatch(colourAt(image, x, 10), row.inTune ? inTuneNeedleColour : needleColour, 8));
    }
}

TEST_F(MetersTest, TunerWithoutImagesDrawsOnlyItsBar)
{
    // Even at 0.5, which is in tune, the meter must not report an in-tune image it was never
    // given.
    RasterSimpleTunerMeter meter({}, {}, 400, "tuner");
    meter.setBounds(0, 0, 300, 20);
    meter.setValue(0.5f);
    EXPECT_FALSE(meter.showsInTuneImage());
    const auto image = Corvane::test::paintComponent(meter);
    EXPECT_TRUE(coloursMatch(colourAt(image, 150, 10), juce::Colours::black, 0));
}

TEST_F(MetersTest, MiniTunerTurnsLimeForTheMiddleStepsOnly)
{
    for (int step = 0; step <= 100; ++step)
    {
        SCOPED_TRACE(step);
        VectorSimpleTunerMeterV2 meter(juce::Colours::orange, 100, "mini tuner");
        meter.setBounds(0, 0, 200, 20);
        meter.setValue(static_cast<float>(step) / 100.0f);
        // Nine of the 101 steps, 50 plus or minus 4, count as in tune.
        const bool expected = step >= 46 && step <= 54;
        EXPECT_EQ(meter.showsInTune(), expected);
        const auto image = Corvane::test::paintComponent(meter);
        // Counting both colours shows that the whole dot changes, not a part of it. A round
        // 19-pixel dot covers about 284 pixels, so the 150 required below leaves room for blended
        // edge pixels.
        const auto limePixels = Corvane::test::countPixels(image, [](juce::Colour c) { return coloursMatch(c, lime, 8); });
        const auto dotPixels = Corvane::test::countPixels(image, [](juce::Colour c)
                                                          { return coloursMatch(c, juce::Colours::orange, 8); });
        // Most of the 19-pixel dot shows in the one colour, none in the other.
        EXPECT_GT(expected ? limePixels : dotPixels, 150);
        EXPECT_EQ(expected ? dotPixels : limePixels, 0);
    }
}

TEST_F(MetersTest, MiniTunerDotAtZeroSitsHalfTheHeightFromTheLeftEnd)
{
    VectorSimpleTunerMeterV2 meter(juce::Colours::orange, 100, "mini tuner");
    meter.setBounds(0, 0, 200, 21);
    // The meter starts at step 0, so it goes to the far end first to make the return to 0 a real
    // change. The expected centre of 10.0 is half of 21 rounded down.
    meter.setValue(1.0f);
    meter.setValue(0.0f);
    EXPECT_FLOAT_EQ(meter.dotArea().getCentreX(), 10.0f);
    const auto image = Corvane::test::paintComponent(meter);
    const auto dot = Corvane::test::boundsOfColour(image, juce::Colours::orange, 8);
    EXPECT_NEAR(dot.toFloat().getCentreX(), 10.0f, 1.0f);
}

TEST_F(MetersTest, TunerBarsRepaintOnlyWhenTheStepChanges)
{
    RecordingBar<RasterSimpleTunerMeter> raster({}, {}, 400, "tuner");
    RecordingBar<VectorSimpleTunerMeterV2> vector(juce::Colours::orange, 100, "mini tuner");
    // Both meters start at step 0, and 0.001 x 100 = 0.1 rounds to that same step, so neither call
    // asks for a repaint.
    raster.setValue(0.0f);
    vector.setValue(0.001f);
    EXPECT_EQ(raster.repaints, 0);
    EXPECT_EQ(vector.repaints, 0);
    raster.setValue(0.5f);
    vector.setValue(0.5f);
    // 0.5001 x 400 = 200.04 and 0.502 x 100 = 50.2 stay on steps 200 and 50, so the counts remain
    // at one.
    raster.setValue(0.5001f);
    vector.setValue(0.502f);
    EXPECT_EQ(raster.repaints, 1);
    EXPECT_EQ(vector.repaints, 1);
}

TEST_F(MetersTest, LevelBarsFillFromTheirStartingEdge)
{
    const struct
    {
        // An inverted horizontal bar fills from the left and an inverted vertical one from the
        // top; without inversion they fill from the right and the bottom. The two probes lie five
        // pixels on either side of the fill's edge, such as 20 and 30 around 25.
        bool horizontal, inverted;
        juce::Point<int> filled, empty;
    } rows[] = {
        { true, true, { 20, 5 }, { 30, 5 } },   // left quarter
        { true, false, { 80, 5 }, { 70, 5 } },  // right quarter
        { false, false, { 5, 80 }, { 5, 70 } }, // bottom quarter
        { false, true, { 5, 20 }, { 5, 30 } },  // top quarter
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.horizontal) + std::to_string(row.inverted));
        std::unique_ptr<VectorVerticalMeter> bar;
        if (row.horizontal)
            bar = std::make_unique<VectorHorizontalMeter>(levelFill, levelBackground, 360, "level");
        else
            bar = std::make_unique<VectorVerticalMeter>(levelFill, levelBackground, 360, "level");
        bar->setBounds(0, 0, row.horizontal ? 100 : 10, row.horizontal ? 10 : 100);
        bar->setInverted(row.inverted);
        bar->setValue(0.25f);
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = Corvane::test::paintComponent(*bar, scale);
            // Positions are given at scale 1, so they are multiplied for the larger picture, and
            // the measured bounds are divided back before the comparison.
            const auto at = [&](juce::Point<int> p) { return colourAt(image, p.x * (int) scale, p.y * (int) scale); };
            EXPECT_EQ(at(row.filled), levelFill);
            EXPECT_EQ(at(row.empty), levelBackground);
            const auto fillBounds = Corvane::test::boundsOfColour(image, levelFill).toFloat() / scale;
            EXPECT_NEAR(row.horizontal ? fillBounds.getWidth() : fillBounds.getHeight(), 25.0f, 0.6f);
        }
    }
}

TEST_F(MetersTest, LevelBarsAtTheEndsAreOneColour)
{
    VectorHorizontalMeter bar(levelFill, levelBackground, 48, "level");
    bar.setBounds(0, 0, 50, 8);
    EXPECT_TRUE(bar.isOpaque());
    bar.setValue(1.0f);
    auto image = Corvane::test::paintComponent(bar);
    EXPECT_TRUE(Corvane::test::isOneColour(image));
    EXPECT_EQ(colourAt(image, 0, 0), levelFill);
    bar.setValue(0.0f);
    image = Corvane::test::paintComponent(bar);
    EXPECT_TRUE(Corvane::test::isOneColour(image));
    EXPECT_EQ(colourAt(image, 0, 0), levelBackground);
    // A bar may call itself opaque only when its background hides what lies beneath; with a
    // transparent one JUCE must still paint the parent.
    EXPECT_FALSE(VectorVerticalMeter(levelFill, juce::Colours::transparentBlack, 48, "level").isOpaque());
}

TEST_F(MetersTest, LevelBarRepaintsOnlyTheStripThatChanged)
{
    // Bars 47 high or 83 wide, 100 steps; the strip along the bar is
    // p - 0.5 .. p + dl + 0.5 rounded, across the whole bar.
    const struct
    {
        bool horizontal, inverted;
        float from, to;
        // For an upright bar going from 0 to 0.33, 0.33 x 47 = 15.51 puts the fill's top at 31.49,
        // and 30.99 rounds to 31. The old edge is at 47, and 47.5 rounds to 48, one past the bar:
        // the strip is not clipped to it.
        int start, end;
    } rows[] = {
        { false, false, 0.0f, 0.33f, 31, 48 },  { false, false, 0.33f, 0.12f, 31, 42 },
        { false, true, 0.13f, 0.25f, 6, 12 },   { false, true, 0.47f, 0.09f, 4, 23 },
        { true, false, 0.0f, 0.33f, 55, 84 },   { true, false, 0.61f, 0.27f, 32, 61 },
        { true, true, 0.13f, 0.41f, 10, 35 },   { true, true, 0.77f, 0.29f, 24, 64 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.horizontal << row.inverted << " " << row.from << " to " << row.to);
        std::unique_ptr<VectorVerticalMeter> owner;
        // The list belongs to the recording subclass, which owner cannot reach through its base
        // type. The pointer stays valid after the move because only ownership passes; the bar
        // itself stays where it is.
        std::vector<juce::Rectangle<int>>* strips = nullptr;
        if (row.horizontal)
        {
            auto bar = std::make_unique<RecordingLevel<VectorHorizontalMeter>>(levelFill, levelBackground, 100, "h");
            strips = &bar->strips;
            owner = std::move(bar);
            owner->setBounds(0, 0, 83, 9);
        }
        else
        {
            auto bar = std::make_unique<RecordingLevel<VectorVerticalMeter>>(levelFill, levelBackground, 100, "v");
            strips = &bar->strips;
            owner = std::move(bar);
            owner->setBounds(0, 0, 9, 47);
        }
        owner->setInverted(row.inverted);
        owner->setValue(row.from);
        // Drops any request caused by the starting value, so only the move to the second level is
        // counted.
        strips->clear();
        owner->setValue(row.to);
        ASSERT_EQ(strips->size(), 1u);
        const auto expected = row.horizontal ? juce::Rectangle<int>(row.start, 0, row.end - row.start, 9)
                                             : juce::Rectangle<int>(0, row.start, 9, row.end - row.start);
        EXPECT_EQ(strips->front(), expected) << strips->front().toString();
        // The same step again asks for nothing.
        owner->setValue(row.to + 0.001f);
        EXPECT_EQ(strips->size(), 1u);
    }
}

TEST_F(MetersTest, FirstLevelAsksForARepaintUnlessItIsZero)
{
    RecordingLevel<VectorVerticalMeter> bar(levelFill, levelBackground, 360, "level");
    bar.setBounds(0, 0, 10, 100);
    // 0.001 x 360 = 0.36 rounds to step 0, where the bar already is, so 0.5 is the first real
    // change.
    bar.setValue(0.001f);
    EXPECT_TRUE(bar.strips.empty());
    bar.setValue(0.5f);
    EXPECT_EQ(bar.strips.size(), 1u);
}

TEST_F(MetersTest, Screenshots)
{
    // A picture in one colour counts as a failure, since no needle, dot or level edge would show
    // in it.
    auto save = [&](juce::Component& c, const std::string& name)
    {
        const auto shots = Corvane::test::saveSnapshots(c, "ui", "meters-" + name);
        EXPECT_TRUE(shots.saved) << name;
        EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX)) << name;
    };
    // A needle and its in-tune twin as the tuner popup draws them.
    auto needle = [](juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, 12, 40, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        g.setColour(colour);
        g.fillRoundedRectangle(2.0f, 0.0f, 8.0f, 40.0f, 3.0f);
        return image;
    };
    // 0.5 is in tune for both meters, while 0.3 is step 120 of 400 and step 30 of 100, well
    // outside both ranges.
    for (const auto& [name, value] : { std::pair { "in-tune", 0.5f }, std::pair { "off", 0.3f } })
    {
        RasterSimpleTunerMeter raster(needle(juce::Colour(0xffe0e0e0)), needle(lime), 400, "tuner");
        raster.setOutlineColour(juce::Colour(0xff606060));
        raster.setBounds(0, 0, 300, 24);
        raster.setValue(value);
        save(raster, std::string("tuner-") + name);
        VectorSimpleTunerMeterV2 mini(juce::Colour(0xffe0e0e0), 100, "mini tuner");
        mini.setOutlineColour(juce::Colour(0xff606060));
        mini.setBounds(0, 0, 160, 16);
        mini.setValue(value);
        save(mini, std::string("mini-tuner-") + name);
    }
    for (float level : { 0.1f, 0.6f, 0.95f })
        for (bool inverted : { false, true })
        {
            // Level and direction go into the file name, for example 60-inverted, so the six
            // pictures of each bar do not overwrite one another.
            const auto suffix = std::to_string(juce::roundToInt(level * 100)) + (inverted ? "-inverted" : "");
            VectorVerticalMeter vertical(levelFill, levelBackground, 360, "level");
            vertical.setBounds(0, 0, 8, 120);
            vertical.setInverted(inverted);
            vertical.setValue(level);
            save(vertical, "vertical-" + suffix);
            VectorHorizontalMeter horizontal(levelFill, levelBackground, 48, "level");
            horizontal.setBounds(0, 0, 200, 10);
            horizontal.setInverted(inverted);
            horizontal.setValue(level);
            save(horizontal, "horizontal-" + suffix);
        }
}
