/*
 * Checks what the custom look-and-feel draws for alert windows, tooltips, table headers, progress
 * bars and the device input meter. The tests call its drawing methods directly, paint into
 * off-screen images, and then judge colours at chosen points or the bounds of pixels that pass a
 * colour test. The alert tests build real windows and are skipped without a display; the others
 * paint without one. Sizes and colours are mostly written out as numbers, so a change to the
 * drawing has to be matched here.
 */
#include "LookAndFeelFixture.h"

#include "support/TestDisplay.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"

#include <cmath>

using lookandfeel_test::differingPixels;
using lookandfeel_test::inkBounds;
using lookandfeel_test::LookAndFeelTest;
using lookandfeel_test::rgba;

namespace
{
// Alert windows are desktop windows from their construction on.
class AlertDrawingTest : public LookAndFeelTest
{
protected:
    void SetUp() override
    {
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "alert windows need a display";
    }
};

// Paints the box at the alert's current size, so a test sets the size first. The text area and
// layout are passed empty; whatever text a test finds was therefore produced from the alert
// itself.
juce::Image drawAlert(PraxelLookAndFeelImpl& lookAndFeel, juce::AlertWindow& alert)
{
    juce::TextLayout unused;
    return Corvane::test::paintInto(alert.getWidth(), alert.getHeight(), [&](juce::Graphics& g) {
        lookAndFeel.drawAlertBox(g, alert, {}, unused);
    });
}

// Text pixels of an alert: brighter than its (30, 30, 30) body.
juce::Rectangle<int> alertText(const juce::Image& image)
{
    // Full alpha leaves out half-covered pixels at the box's edge, and 60 is twice the body's red,
    // so faint blending is ignored as well.
    return Corvane::test::boundsOfPixels(image, [](juce::Colour c) { return c.getAlpha() == 255 && c.getRed() > 60; });
}
} // namespace

// Every row expects the constructor's message back unchanged, including an empty one and ones that
// begin with the title and a full stop. Cutting the title once too often would fail the Preset and
// Bank rows.
TEST_F(AlertDrawingTest, AlertMessageLosesOnlyTheLeadingTitle)
{
    struct Row
    {
        const char* title;
        const char* message;
        const char* shown;
    };
    const Row rows[] = {
        { "Save", "", "" },
        { "Save", "The preset was saved.", "The preset was saved." },
        // The title repeated inside the message stays there.
        { "Preset", "Preset. Preset. could not be renamed", "Preset. Preset. could not be renamed" },
        { "Bank", "Bank. full", "Bank. full" },
        { "", "No title", "No title" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.message);
        juce::AlertWindow alert(row.title, row.message, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ(PraxelLookAndFeelImpl::getAlertMessage(alert), juce::String(row.shown));
    }
}

TEST_F(AlertDrawingTest, AlertFontsAndWrapWidth)
{
    EXPECT_TRUE(lookandfeel_test::sameFace(lookAndFeel.getAlertWindowTitleFont(), Theme::getBoldFont()));
    EXPECT_FLOAT_EQ(lookAndFeel.getAlertWindowTitleFont().getHeight(), 16.0f);
    EXPECT_TRUE(lookandfeel_test::sameFace(lookAndFeel.getAlertWindowMessageFont(), Theme::getRegularFont()));
    EXPECT_FLOAT_EQ(lookAndFeel.getAlertWindowMessageFont().getHeight(), 16.0f);
    EXPECT_TRUE(lookandfeel_test::sameFace(lookAndFeel.getAlertWindowFont(), Theme::getRegularFont()));

    // A message 1000 pixels wide: s = floor(sqrt(16 x 1000)) = 126, so 552
    // unless 0.7 of the parent is narrower.
    const auto font = lookAndFeel.getAlertWindowMessageFont();
    juce::String message;
    // Adds letters until one more would pass 1000 pixels, so the measured width falls short of
    // 1000 by less than one letter.
    while (font.getStringWidthFloat(message + "m") <= 1000.0f)
        message << "m";
    const float width = font.getStringWidthFloat(message);
    const int s = (int) std::sqrt(16.0f * width);
    // Guards the premise of the table: s is 126 only for widths from 992.25 (126 x 126 / 16) to
    // just under 1008.1 (127 x 127 / 16). With other font metrics the expected 552 might not
    // follow.
    ASSERT_EQ(s, 126);

    struct Row
    {
        int parentWidth; // 0: no parent
        int expected;
    };
    // getPrimaryDisplay returns null when there is no display, so the width is read only when
    // there is one.
    const bool headless = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr;
    const int displayWidth = headless ? 0 : juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth();
    // 0.7 x 500 = 350 is below 552 and wins; 0.7 x 1000 = 700 is above it and loses. 789 sits at
    // the crossover, where 552.3 is cut to 552. With no parent, the display's usable width takes
    // the parent's place.
    const Row rows[] = {
        { 500, 350 },
        { 1000, 552 },
        { 789, 552 },
        { 0, headless ? 552 : juce::jmin((int) (0.7f * (float) displayWidth), 552) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.parentWidth);
        juce::Component parent;
        parent.setSize(row.parentWidth, 400);
        juce::AlertWindow alert("T", message, juce::MessageBoxIconType::NoIcon);
        if (row.parentWidth > 0)
            parent.addChildComponent(alert);
        EXPECT_EQ(lookAndFeel.getAlertWrapWidth(alert, message), row.expected);
        if (row.parentWidth > 0)
            parent.removeChildComponent(&alert);
    }
}

TEST_F(AlertDrawingTest, AlertWithoutMessageShowsItsBoldTitleOnly)
{
    juce::AlertWindow alert("Update available", "", juce::MessageBoxIconType::NoIcon);
    alert.setSize(400, 200);
    const auto image = drawAlert(lookAndFeel, alert);
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 200, 150)), rgba(juce::Colour(30, 30, 30)));
    const auto text = alertText(image);
    EXPECT_GE(text.getY(), 20);
    EXPECT_LE(text.getHeight(), 16);

    // One line, centred in the text area (20, 20, 358, ...), as wide as the
    // title set in Rubik Bold 16.
    EXPECT_NEAR(text.toFloat().getCentreX(), 20.0f + 358.0f / 2.0f, 2.0f);
    EXPECT_NEAR((float) text.getWidth(), Theme::getBoldFont().withHeight(16.0f).getStringWidthFloat("Update available"),
                3.0f);
    // A title in the regular face would be too narrow for this, so the test tells the two weights
    // apart.
    EXPECT_GT((float) text.getWidth(),
              Theme::getRegularFont().withHeight(16.0f).getStringWidthFloat("Update available") + 3.0f);
}

TEST_F(AlertDrawingTest, AlertsShowNoIconWhateverTheirType)
{
    // The alerts differ in nothing but the icon type, so a single differing pixel means the type
    // reached the drawing.
    const auto draw = [&](juce::MessageBoxIconType icon) {
        juce::AlertWindow alert("Warning", "The audio device stopped.", icon);
        alert.setSize(420, 220);
        return drawAlert(lookAndFeel, alert);
    };
    const auto plain = draw(juce::MessageBoxIconType::NoIcon);
    EXPECT_GE(alertText(plain).getX(), 20);
    for (const auto icon : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon,
                             juce::MessageBoxIconType::QuestionIcon })
        EXPECT_EQ(differingPixels(draw(icon), plain), 0) << (int) icon;
}

TEST_F(AlertDrawingTest, AlertCreatedByTheLookAndFeelKeepsIt)
{
    // createAlertWindow returns a raw pointer that the caller owns; the unique_ptr deletes the
    // window when the test ends.
    std::unique_ptr<juce::AlertWindow> alert(lookAndFeel.createAlertWindow(
        "Delete", "Delete the preset?", "Delete", "Cancel", {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(&alert->getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ(alert->getNumButtons(), 2);
    // Detaches the alert before its destruction, so the window no longer refers to the
    // look-and-feel while it is torn down.
    alert->setLookAndFeel(nullptr);
}

TEST_F(LookAndFeelTest, TooltipIsARoundedOutlinedBoxWithCentredBoldText)
{
    const auto image = Corvane::test::paintInto(120, 30, [&](juce::Graphics& g) { lookAndFeel.drawTooltip(g, "Gain", 120, 30); });
    // The top and left edges show the outline, 51; a point six pixels in, still left of the
    // centred text, shows the fill, 26.
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 60, 0)), rgba(juce::Colour(51, 51, 51)));
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 0, 15)), rgba(juce::Colour(51, 51, 51)));
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 6, 15)), rgba(juce::Colour(26, 26, 26)));
    // Corner 4: the corner pixel is mostly outside.
    EXPECT_LT(Corvane::test::colourAt(image, 0, 0).getAlpha(), 128);

    // 100 lies well above both the outline's 51 and the fill's 26, so only text pixels count.
    const auto text = Corvane::test::boundsOfPixels(image, [](juce::Colour c) { return c.getRed() > 100; });
    EXPECT_NEAR(text.toFloat().getCentreX(), 60.0f, 1.5f);
    EXPECT_NEAR(text.toFloat().getCentreY(), 15.0f, 2.0f);
    EXPECT_LE(text.getHeight(), 10);
}

TEST_F(LookAndFeelTest, TableHeaderColumnSortTriangleAndTextArea)
{
    juce::TableHeaderComponent header;
    header.setColour(juce::TableHeaderComponent::textColourId, juce::Colours::white);
    // Paints one column, neither hovered nor pressed, over a ground of 53. The known ground lets
    // the tests pick out the triangle as darker and the name as brighter.
    const auto draw = [&](int flags, const juce::String& name) {
        return Corvane::test::paintInto(100, 60, [&](juce::Graphics& g) {
            g.fillAll(juce::Colour(53, 53, 53));
            lookAndFeel.drawTableHeaderColumn(g, header, name, 1, 100, 60, false, false, flags);
        });
    };
    const auto dark = [](juce::Colour c) { return c.getRed() < 40; };

    struct Row
    {
        const char* name;
        int flags;
        bool wideEdgeOnTop;
    };
    const Row rows[] = {
        { "backwards", juce::TableHeaderComponent::sortedBackwards, true },
        { "forwards", juce::TableHeaderComponent::sortedForwards, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto image = draw(row.flags, {});
        const auto triangle = Corvane::test::boundsOfPixels(image, dark);
        // Strip (66, 0, 30, 60) shrunk to (68, 2, 26, 56); the triangle keeps
        // its 1 : 0.8 shape, so it is 26 wide and centred vertically.
        EXPECT_TRUE(juce::Rectangle<int>(68, 2, 26, 56).contains(triangle)) << triangle.toString();
        EXPECT_GE(triangle.getWidth(), 25);
        EXPECT_NEAR(triangle.toFloat().getCentreY(), 30.0f, 1.0f);
        // Compares the dark pixels in the triangle's first and last four rows; the end with more
        // of them is the wide edge. At 26 wide the triangle is about 21 high (26 x 0.8 = 20.8), so
        // the two samples do not overlap.
        const int top = Corvane::test::countPixels(image.getClippedImage(triangle.withHeight(4)), dark);
        const int bottom = Corvane::test::countPixels(image.getClippedImage(triangle.withTop(triangle.getBottom() - 4)), dark);
        EXPECT_EQ(top > bottom, row.wideEdgeOnTop);
    }
    // Without a sort flag there must be no triangle, so no dark pixel is found and the bounds are
    // empty.
    EXPECT_TRUE(Corvane::test::boundsOfPixels(draw(0, {}), dark).isEmpty());

    // The name is centred in (4, 0, 62, 60) beside the strip.
    const auto text = Corvane::test::boundsOfPixels(draw(juce::TableHeaderComponent::sortedForwards, "Name"),
                                                    [](juce::Colour c) { return c.getRed() > 150; });
    EXPECT_GE(text.getX(), 4);
    EXPECT_LE(text.getRight(), 66);
    EXPECT_NEAR(text.toFloat().getCentreX(), 35.0f, 1.5f);
}

TEST_F(LookAndFeelTest, ProgressBarDrawsAsJuceDoesUnlessAskedToFillFirst)
{
    struct Row
    {
        const char* name;
        int width, height;
    };
    const Row rows[] = { { "linear", 200, 20 }, { "circular", 60, 60 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        double progress = 0.4;
        // The bar keeps a reference to progress, so the variable is declared first and outlives
        // it.
        juce::ProgressBar bar(progress);
        bar.setSize(row.width, row.height);
        const auto ours = Corvane::test::paintInto(row.width, row.height, [&](juce::Graphics& g) {
            lookAndFeel.drawProgressBar(g, bar, row.width, row.height, 0.4, "40%");
        });
        // The qualified name bypasses the override and runs JUCE's own version on the same bar.
        const auto juces = Corvane::test::paintInto(row.width, row.height, [&](juce::Graphics& g) {
            lookAndFeel.juce::LookAndFeel_V4::drawProgressBar(g, bar, row.width, row.height, 0.4, "40%");
        });
        // JUCE's circular bar turns with the clock, so only the linear one can
        // be compared pixel for pixel.
        if (row.width != row.height)
        {
            EXPECT_EQ(differingPixels(ours, juces), 0);
        }

        // Set only after both earlier pictures are painted, so "ours" shows the bar without the
        // property and "filled" shows it with the property.
        bar.getProperties().set(LookAndFeelProperties::progressBarsFillBackground, true);
        const auto filled = Corvane::test::paintInto(row.width, row.height, [&](juce::Graphics& g) {
            lookAndFeel.drawProgressBar(g, bar, row.width, row.height, 0.4, "40%");
        });
        EXPECT_EQ(rgba(Corvane::test::colourAt(filled, 0, 0)), rgba(juce::Colour(149, 149, 149)));
        EXPECT_FALSE(Corvane::test::colourAt(ours, 0, 0) == juce::Colour(149, 149, 149));
    }
}

// The Audio/MIDI settings dialog's input meter: JUCE hands the look-and-feel
// the cube root of the device's level. It lights the share of the bar the
// footer's meters would, 9x / (8x + 1) in steps of 1/360, from the left, and
// shows silence unlit instead of in a red that reads as clipping.
TEST_F(LookAndFeelTest, TheDeviceInputMeterShowsTheLevelAsTheFootersMetersDo)
{
    // One pixel per step of 1/360, so the expected edge falls on a whole pixel.
    constexpr int width = 360, height = 16;
    const juce::Colour lit = Theme::getAccentColour();
    const juce::Colour unlit = Theme::getGreyColour().withBrightness(0.2f);
    struct Row
    {
        const char* name;
        float level;
        double share;
    };
    // 0.01 gives 0.09 / 1.08, or 30 of 360 pixels; 0.25 gives 2.25 / 3, or 270. At 4.0 the formula
    // yields 36 / 33, more than 1, and the bar just stays full. Not-a-number counts as silence.
    const Row rows[] = {
        { "silence", 0.0f, 0.0 },
        { "a quiet string", 0.01f, 0.09 / 1.08 },
        { "a quarter of full scale", 0.25f, 2.25 / 3.0 },
        { "full scale", 1.0f, 1.0 },
        { "past full scale", 4.0f, 1.0 },
        { "not a number", std::nanf(""), 0.0 },
    };
    juce::Image sheet(juce::Image::ARGB, width, height * static_cast<int>(std::size(rows)), true,
                      juce::SoftwareImageType());
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        const Row& row = rows[r];
        SCOPED_TRACE(row.name);
        const juce::Image image = Corvane::test::paintInto(width, height, [&](juce::Graphics& g) {
            lookAndFeel.drawLevelMeter(g, width, height, std::cbrt(row.level));
        });
        juce::Graphics(sheet).drawImageAt(image, 0, height * static_cast<int>(r));
        const int edge = static_cast<int>(std::lround(row.share * width));
        for (int x = 0; x < width; ++x)
        {
            // The pixel at the edge and its neighbours may be blended, so they are not compared.
            // Silence has its edge at 0 and full scale at 360, which leaves the compared pixels in
            // one colour.
            if (std::abs(x - edge) <= 1)
                continue;
            EXPECT_EQ(rgba(image.getPixelAt(x, height / 2)), rgba(x < edge ? lit : unlit)) << "at " << x;
        }
    }
    EXPECT_TRUE(Corvane::test::writePng(
        sheet, Corvane::test::testArtefactsFolder().getChildFile("lookandfeel").getChildFile("input-meter.png")));
}
