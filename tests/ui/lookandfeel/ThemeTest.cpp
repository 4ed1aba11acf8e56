/*
 * Pins the values that the theme hands out: colours, corner sizes, a circle icon and fonts. The
 * table tests run their rows through the accessors and trace each row's name or size, so a failure
 * shows which one broke. There is no fixture here, so the tests for the icon and the fonts start
 * JUCE for themselves.
 */
#include "ThemeChecks.h"
#include "support/UiPainting.h"

#include <gtest/gtest.h>

using lookandfeel_test::rgba;

TEST(Theme, PaletteEntriesAreTheirDerivedOpaqueColours)
{
    struct Row
    {
        const char* name;
        // A reference can be kept because the accessor returns one to a lasting object; the
        // address check at the end of this test relies on the same thing.
        const juce::Colour& colour;
        juce::Colour expected;
    };
    const Row rows[] = {
        { "accent", Theme::getAccentColour(), juce::Colour(219, 39, 39) },
        { "grey", Theme::getGreyColour(), juce::Colour(149, 149, 149) },
        { "background", Theme::getBackgroundColour(), juce::Colour(3, 3, 3) },
        { "black", Theme::getBlackColour(), juce::Colour(0, 0, 0) },
        { "surface", Theme::getSurfaceColour(), juce::Colour(9, 9, 9) },
        { "popup", Theme::getPopupBackgroundColour(), juce::Colour(30, 30, 30) },
        { "text", Theme::getTextColour(), juce::Colour(224, 224, 224) },
        { "dimmed", Theme::getDimmedTextColour(), juce::Colour(179, 179, 179) },
        { "widget", Theme::getWidgetBackgroundColour(), juce::Colour(25, 25, 25) },
        { "raised", Theme::getRaisedSurfaceColour(), juce::Colour(53, 53, 53) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // rgba includes alpha, and the expected colours are built from three channels and so are
        // opaque. A see-through entry would fail.
        EXPECT_EQ(rgba(row.colour), rgba(row.expected));
    }
    // Built once: every call hands out the same object.
    EXPECT_EQ(&Theme::getSurfaceColour(), &Theme::getSurfaceColour());
}

TEST(Theme, CornerRuleUsesIntegerHalvesAndCapsAtEight)
{
    struct Row
    {
        int width, height;
        float corner, fullyRounded;
    };
    // The shorter side is halved as an integer, multiplied by 0.4 and capped at 8: 40 x 17 gives 8
    // and then 3.2, while 100 x 60 gives 30 and then 12, cut to 8. The fully rounded size is the
    // half itself, without a cap.
    const Row rows[] = {
        { 30, 20, 4.0f, 10.0f }, { 25, 25, 4.8f, 12.0f }, { 100, 60, 8.0f, 30.0f },
        { 1, 1, 0.0f, 0.0f },    { 40, 17, 3.2f, 8.0f },  { 0, 50, 0.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        juce::Component component;
        component.setSize(row.width, row.height);
        EXPECT_FLOAT_EQ(Theme::getCornerSize(component), row.corner);
        EXPECT_FLOAT_EQ(Theme::getCornerSize(row.width, row.height), row.corner);
        EXPECT_FLOAT_EQ(Theme::getFullyRoundedCornerSize(row.width, row.height), row.fullyRounded);
    }
    EXPECT_FLOAT_EQ(Theme::getDefaultCornerSize(), 8.0f);
}

TEST(Theme, CircleIconIsOneFilledEllipseOfTheDiameter)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto icon = Theme::createCircleIcon(10.0f, juce::Colours::orange);
    EXPECT_EQ(icon.getPath().getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(icon.getFill().colour, juce::Colours::orange);
    EXPECT_TRUE(icon.getStrokeFill().colour.isTransparent() || icon.getStrokeType().getStrokeThickness() == 0.0f);

    const auto image = Corvane::test::paintInto(12, 12, [&](juce::Graphics& g) { icon.draw(g, 1.0f); });
    EXPECT_EQ(Corvane::test::colourAt(image, 5, 5), juce::Colours::orange);
    // The circle has centre (5, 5) and radius 5. The nearest corner of pixel (0, 0) is about 5.7
    // away, so not even a faint edge may show there.
    EXPECT_TRUE(Corvane::test::colourAt(image, 0, 0).isTransparent());
    EXPECT_TRUE(Corvane::test::colourAt(image, 11, 5).isTransparent());
}

TEST(Theme, FontsAreHeightFourteenOnTheirFacesWithTheirKerning)
{
    juce::ScopedJuceInitialiser_GUI juce;
    struct Row
    {
        const char* name;
        juce::Font font;
        const char* face;
        // Extra space per character as a share of the font height: 0.075 at height 14 adds 1.05
        // pixels.
        float kerning;
    };
    const Row rows[] = {
        { "bold", Theme::getBoldFont(), "Rubik/Bold", 0.075f },
        { "italic", Theme::getItalicFont(), "Rubik/Italic", 0.075f },
        { "regular", Theme::getRegularFont(), "Rubik/Regular", 0.05f },
        { "light", Theme::getLightFont(), "Rubik Light/Light", 0.05f },
        { "semibold", Theme::getSemiBoldFont(), "Rubik SemiBold/Regular", 0.075f },
        { "wide", Theme::getWideRegularFont(), "Rubik/Regular", 0.1f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(row.font.getHeight(), 14.0f);
        EXPECT_FLOAT_EQ(row.font.getExtraKerningFactor(), row.kerning);
        EXPECT_EQ(lookandfeel_test::faceOf(row.font), row.face);
        // Real outlines: a capital is taller than a full stop.
        EXPECT_GT(row.font.getStringWidthFloat("W"), row.font.getStringWidthFloat("."));
    }
    // One typeface per accessor, shared by every font it hands out; the wide
    // font has a typeface object of its own.
    EXPECT_TRUE(lookandfeel_test::sameFace(Theme::getBoldFont(), Theme::getBoldFont()));
    // sameFace compares typeface pointers, so two objects that both read "Rubik/Regular" still
    // count as different.
    EXPECT_FALSE(lookandfeel_test::sameFace(Theme::getRegularFont(), Theme::getWideRegularFont()));
}
