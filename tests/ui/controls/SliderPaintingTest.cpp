/*
 * Paints each control into an image and checks the picture by the colour at a point or by the box
 * that encloses a colour. Film strip frames can be told apart by colour, so the frame a knob has
 * drawn can be read back from its pixels and compared with the one it reports. The expected
 * rectangles follow from the value, the length and the thumb size, with halves of a pixel where
 * the division is uneven.
 */
#include "ControlsFixture.h"

#include "ui/controls/CenterFillSlider.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/ImageSlider.h"

using namespace controls_test;
using Corvane::test::boundsOfColour;
using Corvane::test::colourAt;
using Corvane::test::paintComponent;

namespace
{
// The frame a knob paints, read from the colour in its middle.
int paintedFrame(FilmStripKnob& knob, float scale)
{
    const juce::Image image = paintComponent(knob, scale);
    return colourAt(image, image.getWidth() / 2, image.getHeight() / 2).getRed();
}
} // namespace

TEST_F(ControlsTest, FilmStripKnobShowsTheFrameOfItsValue)
{
    // Without steps the rows fit value times frames, rounded down and limited to the last frame:
    // 0.999 x 101 = 100.9 gives 100, and 0.0099 x 101 = 0.9999 gives 0. With steps the value first
    // picks a step and the steps spread over the strip: 0.34 x 3 = 1.02 is step 1 of 0 to 2, hence
    // frame 50. Reversing counts from the other end, so 0 becomes 100.
    const struct
    {
        int frames;
        bool reversed;
        int steps;
        double value;
        int frame;
    } rows[] = {
        { 101, false, 0, 0.0, 0 },   { 101, false, 0, 1.0, 100 }, { 101, false, 0, 0.5, 50 },
        { 101, false, 0, 0.999, 100 }, { 101, false, 0, 0.0099, 0 }, { 101, true, 0, 0.0, 100 },
        { 101, true, 0, 1.0, 0 },    { 129, false, 0, 0.5, 64 },
        // Three steps show the minimum, the middle and the maximum.
        { 101, false, 3, 0.2, 0 },   { 101, false, 3, 0.5, 50 },  { 101, false, 3, 0.9, 100 },
        { 101, false, 3, 0.34, 50 }, { 101, true, 3, 0.2, 100 },
        // Two switch at the middle.
        { 101, false, 2, 0.49, 0 },  { 101, false, 2, 0.5, 100 },
        { 101, false, -1, 0.37, 37 }, // continuous
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.frames << " frames, steps " << row.steps << ", reversed "
                                        << row.reversed << ", value " << row.value);
        FilmStripKnob knob(colourStrip(row.frames, 40), row.frames, row.reversed, "knob");
        knob.setNumSteps(row.steps);
        knob.setValue(row.value, juce::dontSendNotification);
        // The reported frame and the painted one are checked separately, since the right number
        // could still be cut from the wrong place in the strip, or only at one of the scales.
        EXPECT_EQ(knob.frameForValue(), row.frame);
        EXPECT_EQ(paintedFrame(knob, 1.0f), row.frame);
        EXPECT_EQ(paintedFrame(knob, 2.0f), row.frame);
        // The picture snaps; the value stays where it was put.
        EXPECT_EQ(knob.getValue(), row.value);
    }
}

TEST_F(ControlsTest, FilmStripKnobStepCountsAreLimited)
{
    FilmStripKnob knob(colourStrip(101, 20), 101, false, "knob");
    const struct
    {
        // Negative counts become 0, which means continuous, and counts above the number of frames
        // fall to that number, so 500 becomes 101. One knob serves all the rows, so the closing 0
        // also shows that an earlier limit does not stick.
        int asked, kept;
    } rows[] = { { 3, 3 }, { -1, 0 }, { 101, 101 }, { 500, 101 }, { 0, 0 } };
    for (const auto& row : rows)
    {
        knob.setNumSteps(row.asked);
        EXPECT_EQ(knob.getNumSteps(), row.kept) << row.asked;
    }
}

TEST_F(ControlsTest, FilmStripKnobFillsItsBoundsWhenResized)
{
    // The frames are 40 pixels and the knob is made 64, so the frame has to be stretched to reach
    // every edge. Value 1.0 selects the last of the 11 frames, number 10.
    FilmStripKnob knob(colourStrip(11, 40), 11, false, "knob");
    knob.setValue(1.0, juce::dontSendNotification);
    knob.setSize(64, 64);
    for (float scale : { 1.0f, 2.0f })
    {
        const juce::Image image = paintComponent(knob, scale);
        EXPECT_EQ(boundsOfColour(image, frameColour(10), 2), image.getBounds()) << scale;
    }
    // A strip without pixels paints nothing.
    FilmStripKnob empty(juce::Image(), 11, false, "none");
    // The size is set by hand so that there is an area to inspect.
    empty.setSize(20, 20);
    EXPECT_TRUE(Corvane::test::isOneColour(paintComponent(empty)));
}

TEST_F(ControlsTest, CenterFillSliderGrowsFromItsMiddle)
{
    // These are the colours expected of a slider whose colours nobody has set.
    const juce::Colour track(0xff555555), fill(juce::Colours::white);
    const struct
    {
        int orientation;
        double value;
        // The fill is as long as the value's share of 100 and is centred: 0.25 gives 25 pixels
        // from 37.5 to 62.5, which touches the pixels from 37 up to 63, hence a width of 26.
        juce::Rectangle<int> filled; // empty: only the track shows
    } rows[] = {
        { 0, 0.0, {} },
        { 0, 1.0, { 0, 0, 100, 20 } },
        { 0, 0.5, { 25, 0, 50, 20 } },
        { 0, 0.25, { 37, 0, 26, 20 } },
        { 1, 0.5, { 0, 25, 20, 50 } },
        { 1, 1.0, { 0, 0, 20, 100 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "orientation " << row.orientation << " value " << row.value);
        CenterFillSlider slider(row.orientation, 100, 20, "pan");
        slider.setValue(row.value, juce::dontSendNotification);
        const juce::Image image = paintComponent(slider);
        const auto white = boundsOfColour(image, fill, 60);
        if (row.filled.isEmpty())
        {
            EXPECT_TRUE(white.isEmpty());
            EXPECT_EQ(colourAt(image, image.getWidth() / 2, image.getHeight() / 2), track);
        }
        else
        {
            // The edges may be one pixel off, because a boundary on half a pixel is blended and
            // may or may not count as white.
            EXPECT_NEAR(white.getX(), row.filled.getX(), 1);
            EXPECT_NEAR(white.getY(), row.filled.getY(), 1);
            EXPECT_NEAR(white.getRight(), row.filled.getRight(), 1);
            EXPECT_NEAR(white.getBottom(), row.filled.getBottom(), 1);
            EXPECT_EQ(colourAt(image, image.getWidth() / 2, image.getHeight() / 2), fill);
        }
        // The corners stay outside the pill.
        EXPECT_EQ(colourAt(image, 0, 0).getAlpha(), 0);
    }

    CenterFillSlider coloured(0, 100, 20, "pan");
    coloured.setBackgroundColour(juce::Colours::darkblue);
    coloured.setFillColour(juce::Colours::orange);
    coloured.setValue(0.5, juce::dontSendNotification);
    const juce::Image image = paintComponent(coloured);
    // At 0.5 the fill spans x from 25 to 75, so 50 lies in the fill and 12 in the bare track; y 10
    // is half the height.
    EXPECT_EQ(colourAt(image, 50, 10), juce::Colours::orange);
    EXPECT_EQ(colourAt(image, 12, 10), juce::Colours::darkblue);
}

namespace
{
// Pure blue cannot pass isRed(), so the thumb and the value line can be measured separately in the
// same picture.
juce::Image solidThumb(int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colours::blue);
    return image;
}

// Limits instead of an exact colour let slightly blended edge pixels count, while the alpha limit
// leaves out faint ones.
bool isRed(juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60 && c.getAlpha() > 200;
}
} // namespace

TEST_F(ControlsTest, ImageSliderPlacesItsThumbAndValueLine)
{
    const struct
    {
        juce::Slider::SliderStyle style;
        double value;
        juce::Rectangle<int> thumb;
        // The line runs between the middle, 50, and the thumb. Upright, the thumb's top is (1 -
        // value) x 90: 0.75 gives 22.5, seen as 22, so the thumb ends at 32 and 18 pixels of line
        // remain up to 50. Lying down, the left edge is value x 90 instead.
        juce::Rectangle<int> line; // the line's visible part beside the thumb; empty when none
    } rows[] = {
        // Vertical, 20 x 100, thumb 20 x 10: travel 90.
        { juce::Slider::LinearVertical, 1.0, { 0, 0, 20, 10 }, { 5, 10, 10, 40 } },
        { juce::Slider::LinearVertical, 0.0, { 0, 90, 20, 10 }, { 5, 50, 10, 40 } },
        { juce::Slider::LinearVertical, 0.75, { 0, 22, 20, 10 }, { 5, 32, 10, 18 } },
        { juce::Slider::LinearVertical, 0.5, { 0, 45, 20, 10 }, {} }, // thumb centred on the middle
        // Horizontal, 100 x 20, thumb 10 x 20.
        { juce::Slider::LinearHorizontal, 1.0, { 90, 0, 10, 20 }, { 50, 5, 40, 10 } },
        { juce::Slider::LinearHorizontal, 0.25, { 22, 0, 10, 20 }, { 32, 5, 18, 10 } },
        { juce::Slider::LinearHorizontal, 0.5, { 45, 0, 10, 20 }, {} },
    };
    for (const auto& row : rows)
    {
        const bool horizontal = row.style == juce::Slider::LinearHorizontal;
        SCOPED_TRACE(testing::Message() << (horizontal ? "horizontal " : "vertical ") << row.value);
        ImageSlider slider(horizontal ? solidThumb(10, 20) : solidThumb(20, 10), 100, row.style, "gain");
        slider.setValueLineColour(juce::Colours::red);
        slider.setValueLineWidthFactor(0.5f);
        slider.setValue(row.value, juce::dontSendNotification);
        const juce::Image image = paintComponent(slider);
        EXPECT_EQ(boundsOfColour(image, juce::Colours::blue), row.thumb);
        EXPECT_EQ(Corvane::test::boundsOfPixels(image, isRed), row.line);
    }
}

TEST_F(ControlsTest, ImageSliderDrawsNoLineWithoutColourOrWidth)
{
    const struct
    {
        juce::Colour colour;
        float factor;
    } rows[] = {
        { juce::Colours::transparentBlack, 1.0f }, // the default
        { juce::Colours::red, 0.0f },
        { juce::Colours::red, -2.0f },
    };
    for (const auto& row : rows)
    {
        ImageSlider slider(solidThumb(20, 10), 100, juce::Slider::LinearVertical, "gain");
        // The transparent row skips the setter, so it tests the colour a new slider starts with,
        // not one that was assigned.
        if (! row.colour.isTransparent())
            slider.setValueLineColour(row.colour);
        slider.setValueLineWidthFactor(row.factor);
        // With the thumb at the end of its travel, a line would show 40 pixels and could not hide
        // behind the thumb.
        slider.setValue(1.0, juce::dontSendNotification);
        EXPECT_TRUE(Corvane::test::boundsOfPixels(paintComponent(slider), isRed).isEmpty()) << row.factor;
    }
    ImageSlider blank(juce::Image(), 100, juce::Slider::LinearVertical, "none");
    blank.setSize(20, 100);
    EXPECT_TRUE(Corvane::test::isOneColour(paintComponent(blank)));
}
