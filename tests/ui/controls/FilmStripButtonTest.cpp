/*
 * Tests the film-strip toggle and icon buttons by painting them into images and reading the pixels
 * back. The strips come in plain colours, with lime for the off frame and red for the on frame, so
 * a single pixel tells which frame was drawn. Most tests walk a table of cases: sizes taken from
 * the strip, the choice of frame, and the toggle's handling of wheel steps. Mouse and wheel events
 * are handed straight to the buttons, except in the hover test, which needs a display.
 */
#include "ButtonsFixture.h"

#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/FilmStripToggleButton.h"

#include <vector>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"

using namespace controls_test;
using namespace buttons_test;

namespace
{
// Counts the wheel events that reach it from its children.
class WheelRecorder : public juce::Component
{
public:
    // Does not call the base class, so the event ends here. JUCE components pass wheel events up
    // to their parent by default, so the count shows what a child let through.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++events; }
    int events = 0;
};

// Moves both axes, unlike the fixture's wheel helper, which is vertical only; the toggle adds the
// two together.
void wheelBy(juce::Component& c, float dx, float dy)
{
    juce::MouseWheelDetails details {};
    details.deltaX = dx;
    details.deltaY = dy;
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    c.mouseWheelMove(mouseEvent(c, centre, 0, centre), details);
}

const juce::Colour background(40, 50, 60);
} // namespace

TEST_F(ControlsTest, FilmStripButtonsFromStripsWithoutAWholeFrame)
{
    // A frame is half the strip's height, so one pixel gives 1 / 2 = 0 rows: the button is 10 wide
    // and 0 high, with no frame to draw.
    const struct
    {
        const char* name;
        juce::Image strip;
        int width, height;
    } rows[] = {
        { "null", juce::Image(), 0, 0 },
        { "one pixel high", solidImage(10, 1, juce::Colours::red), 10, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        FilmStripToggleButton toggle(row.strip, false, "sw");
        EXPECT_EQ(toggle.getWidth(), row.width);
        EXPECT_EQ(toggle.getHeight(), row.height);
        FilmStripIconButton icon(row.strip, 1.0f, false, "");
        EXPECT_EQ(icon.getWidth(), row.width);
        EXPECT_EQ(icon.getHeight(), row.height);

        // Given a size, the toggle draws only its background rectangle...
        toggle.setSize(24, 16);
        // Both states get the same colour, so the check does not depend on which of the two the
        // toggle uses.
        toggle.setBackgroundColours(background, background, 0.0f);
        toggle.setToggleState(true, juce::dontSendNotification);
        // (JUCE's rounded-rectangle fill leaves its right edge a shade short of opaque.)
        EXPECT_EQ(Corvane::test::countPixels(Corvane::test::paintComponent(toggle),
                                             [](juce::Colour c) { return ! Corvane::test::coloursMatch(c, background, 3); }),
                  0);

        // ... and the icon button only what a plain text button draws.
        icon.setSize(24, 16);
        juce::TextButton plain("");
        plain.setSize(24, 16);
        // Compared in both toggle states, since the look-and-feel may draw them differently. A
        // stray piece of a frame would show up as differing pixels.
        for (bool on : { false, true })
        {
            icon.setToggleState(on, juce::dontSendNotification);
            plain.setToggleState(on, juce::dontSendNotification);
            EXPECT_EQ(lookandfeel_test::differingPixels(Corvane::test::paintComponent(icon),
                                                        Corvane::test::paintComponent(plain)),
                      0);
        }
    }
}

TEST_F(ControlsTest, FilmStripButtonsTakeTheirSizeFromOddAndExtremeStrips)
{
    const struct
    {
        // The width is the strip's and the height half of it, rounded down: 41 gives 20, 10000
        // gives 5000, 1 gives 0 and 2 gives 1.
        int stripWidth, stripHeight, width, height;
    } rows[] = { { 30, 41, 30, 20 }, { 1, 10000, 1, 5000 }, { 10000, 1, 10000, 0 }, { 1, 2, 1, 1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.stripWidth << " x " << row.stripHeight);
        const auto strip = solidImage(row.stripWidth, row.stripHeight, juce::Colours::red);
        FilmStripToggleButton toggle(strip, false, "");
        FilmStripIconButton icon(strip, 1.0f, false, "");
        for (juce::Button* b : { static_cast<juce::Button*>(&toggle), static_cast<juce::Button*>(&icon) })
        {
            EXPECT_EQ(b->getWidth(), row.width);
            EXPECT_EQ(b->getHeight(), row.height);
            b->setToggleState(true, juce::dontSendNotification);
            // Painting any of them stays inside the strip.
            juce::Image image(juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
            juce::Graphics g(image);
            // Cut down to the 40 x 40 image, so a button 10000 pixels wide becomes 40 wide, while
            // a height of 0 stays 0.
            b->setSize(juce::jmin(b->getWidth(), 40), juce::jmin(b->getHeight(), 40));
            // No pixel is read back here; the case passes when painting runs to its end.
            b->paintEntireComponent(g, false);
        }
    }
}

TEST_F(ControlsTest, FilmStripFramesFollowStateInversionAndPress)
{
    // The on frame, red, is expected when the deciding flag differs from inverted. That flag is
    // held if the button draws its pressed state, and toggled otherwise. So pressed state,
    // inverted, toggled and not held gives false against true, hence red.
    const struct
    {
        bool drawsPressed, inverted, toggled, held;
        juce::Colour expected;
    } rows[] = {
        { false, false, false, false, juce::Colours::lime },
        { false, false, true, false, juce::Colours::red },
        { false, true, false, false, juce::Colours::red },
        { false, true, true, false, juce::Colours::lime },
        { false, false, true, true, juce::Colours::red },
        // A footswitch shows its on frame only while held, whatever its state.
        { true, false, false, false, juce::Colours::lime },
        { true, false, true, false, juce::Colours::lime },
        { true, false, false, true, juce::Colours::red },
        { true, false, true, true, juce::Colours::red },
        { true, true, false, true, juce::Colours::lime },
        { true, true, true, false, juce::Colours::red },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "pressed state " << row.drawsPressed << " inverted " << row.inverted
                                        << " toggled " << row.toggled << " held " << row.held);
        FilmStripToggleButton button(twoFrameStrip(30, 20), row.inverted, "sw");
        button.setDrawsPressedState(row.drawsPressed);
        button.setToggleState(row.toggled, juce::dontSendNotification);
        // A component starts out hidden, and a JUCE button does not go down on a press while it is
        // hidden.
        button.setVisible(true);
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        if (row.held)
            button.mouseDown(mouseEvent(button, centre, flags::left, centre));
        // No mouse-up follows the press, so the button is still down when it is painted.
        EXPECT_EQ(button.isDown(), row.held);
        const auto image = Corvane::test::paintComponent(button);
        // The middle and two opposite corners together show that the frame fills the whole 30 x 20
        // button.
        EXPECT_EQ(pixel(image, 15, 10), row.expected);
        EXPECT_EQ(pixel(image, 0, 0), row.expected);
        EXPECT_EQ(pixel(image, 29, 19), row.expected);
    }

    // The film-strip icon button toggles on a click, and inverted swaps its frames.
    for (bool inverted : { false, true })
    {
        FilmStripIconButton button(twoFrameStrip(30, 20), 1.0f, inverted, "");
        const auto before = pixel(Corvane::test::paintComponent(button), 15, 10);
        EXPECT_EQ(before, inverted ? juce::Colours::red : juce::Colours::lime);
        leftClick(button);
        EXPECT_TRUE(button.getToggleState());
        EXPECT_EQ(pixel(Corvane::test::paintComponent(button), 15, 10),
                  inverted ? juce::Colours::lime : juce::Colours::red);
    }
}

TEST_F(ControlsTest, FilmStripIconIsDrawnInItsCentredBox)
{
    // Half of the 40-pixel button is a box of 20, which leaves (40 - 20) / 2 = 10 pixels on every
    // side.
    FilmStripIconButton button(twoFrameStrip(40, 40), 0.5f, false, "");
    // With no button colour behind it, the lime that is found belongs to the icon.
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    const auto image = Corvane::test::paintComponent(button);
    EXPECT_EQ(Corvane::test::boundsOfColour(image, juce::Colours::lime, 8), juce::Rectangle<int>(10, 10, 20, 20));
}

TEST_F(ControlsTest, MouseOverScaleDrawsTheFrameLargerClippedAtTheEdges)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "hovering needs a display";
    // A 100 x 100 frame with a 3-pixel border: at 1.1 it is drawn 110 pixels
    // wide, centred, so the border falls outside the button.
    for (float scale : { 1.0f, 1.1f })
    {
        SCOPED_TRACE(scale);
        FilmStripToggleButton button(twoFrameStrip(100, 100, 3), false, "sw");
        button.setMouseOverScale(scale);
        const auto away = Corvane::test::paintComponent(button);
        // Before the hover the border is visible at both scales, so the enlargement depends on the
        // mouse being over the button.
        EXPECT_EQ(pixel(away, 1, 50), juce::Colours::blue);
        Corvane::test::hoverOver(button);
        pumpMessages(20);
        // Without a registered hover the next picture would show the plain state and the colour
        // checks would mislead, so the test stops here.
        ASSERT_TRUE(button.isMouseOver(false));
        const auto over = Corvane::test::paintComponent(button);
        // At 1.1 the frame starts at x = -5, so pixel 1 shows about column 6 / 1.1 = 5 of the
        // frame, past the 3-pixel border. At 1.0 the same pixel still lies on the border.
        const auto edge = scale > 1.0f ? juce::Colours::lime : juce::Colours::blue;
        for (const auto& [x, y] : { std::pair { 1, 50 }, { 98, 50 }, { 50, 1 }, { 50, 98 } })
            EXPECT_TRUE(Corvane::test::coloursMatch(pixel(over, x, y), edge, 40)) << x << ", " << y;
        EXPECT_EQ(pixel(over, 50, 50), juce::Colours::lime);
        button.removeFromDesktop();
    }
}

// Each event adds dy - dx to a sum. When the sum reaches the threshold in size, a forward one
// switches on, a backward one switches off, and the sum returns to 0 with nothing carried over: 3
// * 0.4 = 1.2 leaves 0, not 0.2. A switch that changes nothing counts no click. With triggersClick
// set, a forward sum clicks and a backward one is dropped.
TEST_F(ControlsTest, FilmStripToggleWheel)
{
    struct Step
    {
        float dx, dy;
        bool on;       // toggle state after the event
        float sum;     // accumulator after the event
    };
    enum class Before
    {
        nothing,
        hideAfterFirst
    };
    // Two cases guard the sum itself. At threshold 0 it grows to 5 without switching. A NaN step
    // must leave it at 0, because NaN added once would stay in the sum and block the steps after
    // it.
    const struct
    {
        const char* name;
        float threshold;
        bool triggersClick, startsOn;
        std::vector<Step> steps;
        int clicks;
        Before extra = Before::nothing;
    } rows[] = {
        { "three small forward steps", 1.0f, false, false,
          { { 0, 0.4f, false, 0.4f }, { 0, 0.4f, false, 0.8f }, { 0, 0.4f, true, 0.0f } }, 1 },
        { "a backward sum of -1 switches off", 1.0f, false, true,
          { { 0, -0.5f, true, -0.5f }, { 0, -0.5f, false, 0.0f } }, 1 },
        { "a backward step on an off button", 1.0f, false, false, { { 0, -1.5f, false, 0.0f } }, 0 },
        { "horizontal counts with the opposite sign", 1.0f, false, false,
          { { -1.0f, 0, true, 0.0f }, { 1.0f, 0, false, 0.0f } }, 2 },
        { "both axes add up", 1.0f, false, false, { { -0.5f, 0.5f, true, 0.0f } }, 1 },
        { "the remainder stays below the threshold", 2.0f, false, false,
          { { 0, 1.5f, false, 1.5f }, { 0, 0.6f, true, 0.0f } }, 1 },
        { "threshold 0 ignores the wheel", 0.0f, false, false, { { 0, 5.0f, false, 5.0f } }, 0 },
        { "clicks on a forward sum", 1.0f, true, false, { { 0, 1.2f, true, 0.0f } }, 1 },
        { "a backward sum clicks nothing and is discarded", 1.0f, true, true,
          { { 0, -1.2f, true, 0.0f }, { 0, 0.4f, true, 0.4f } }, 0 },
        { "hiding clears the sum", 1.0f, false, false,
          { { 0, 0.6f, false, 0.6f }, { 0, 0.6f, false, 0.6f } }, 0, Before::hideAfterFirst },
        { "a non-finite step is ignored", 1.0f, false, false,
          { { 0, std::numeric_limits<float>::quiet_NaN(), false, 0.0f }, { 0, 1.0f, true, 0.0f } }, 1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        WheelRecorder parent;
        FilmStripToggleButton button(twoFrameStrip(30, 20), false, "sw");
        parent.addAndMakeVisible(button);
        button.setMouseWheelThreshold(row.threshold);
        button.setMouseWheelTriggersClick(row.triggersClick);
        button.setToggleState(row.startsOn, juce::dontSendNotification);
        int clicks = 0;
        button.onClick = [&] { ++clicks; };
        for (size_t i = 0; i < row.steps.size(); ++i)
        {
            const auto& step = row.steps[i];
            SCOPED_TRACE(i);
            wheelBy(button, step.dx, step.dy);
            pumpMessages(10); // a triggered click arrives as a message
            EXPECT_EQ(button.getToggleState(), step.on);
            // Compared with a small tolerance, since sums such as 0.4 + 0.4 are rounded in float.
            EXPECT_FLOAT_EQ(button.getMouseWheelAccumulator(), step.sum);
            // Hiding after the first 0.6 must clear the sum, so the second 0.6 ends at 0.6. If the
            // first were kept, 1.2 would pass the threshold and switch the button on.
            if (i == 0 && row.extra == Before::hideAfterFirst)
            {
                button.setVisible(false);
                EXPECT_EQ(button.getMouseWheelAccumulator(), 0.0f);
                button.setVisible(true);
            }
        }
        EXPECT_EQ(clicks, row.clicks);
        // The button keeps the wheel to itself even when a step has no effect, as with threshold 0
        // or the NaN step, so a scrolling parent would not move.
        EXPECT_EQ(parent.events, 0);
    }
}
