/*
 * Draws button bodies, button text and tick boxes through the fixture's look-and-feel into
 * off-screen pictures and holds them against pictures drawn with plain JUCE calls. The
 * table-driven tests make a new button for each row, so properties and toggle states never leak
 * from one row into the next. Whole-picture comparisons are exact: a single differing pixel fails,
 * so the expected picture has to repeat the same bounds, font, colour and line count. Where one
 * property matters, a test samples single pixels or measures the bounds of the ink instead.
 */
#include "LookAndFeelFixture.h"

#include "ui/lookandfeel/LookAndFeelProperties.h"

using lookandfeel_test::differingPixels;
using lookandfeel_test::inkBounds;
using lookandfeel_test::LookAndFeelTest;
using lookandfeel_test::mostOpaquePixel;
using lookandfeel_test::rgba;
using lookandfeel_test::roundedBody;

namespace
{
// The text a font draws where the button text goes, for comparison.
juce::Image textIn(const juce::Font& font, juce::Colour colour, const juce::String& s, int width, int height,
                   juce::Rectangle<int> area, int lines)
{
    // The last argument of 0 leaves the limit for squeezing glyphs to JUCE's default, and the text
    // takes at most the given number of lines. A look-and-feel that squeezes or wraps differently
    // leaves other pixels.
    return Corvane::test::paintInto(width, height, [&](juce::Graphics& g) {
        g.setFont(font);
        g.setColour(colour);
        g.drawFittedText(s, area, juce::Justification::centred, lines, 0.0f);
    });
}
} // namespace

// The corner property counts by being present: set to false it gives the same radius of 15, half
// of the height 30, as set to true. A fill property of 0 does not keep a hovered body from being
// filled. The drawing helper hands over yellow as the base colour and no row expects yellow, so
// the body has to come from the button's own colour id.
TEST_F(LookAndFeelTest, ButtonBodiesFollowCornerRuleStatesAndFillProperty)
{
    struct Row
    {
        const char* name;
        std::function<void(juce::TextButton&)> setUp;
        // Handed straight to the drawing call, so no mouse is involved. The two steps do not
        // simply add up: hovering lifts 25 to 71, pressing lifts it to 49, and both together give
        // 90, not 95.
        bool over, down;
        float corner;
        juce::Colour body;
    };
    // Captured by value, because the setter is stored in a row and runs only later in the loop,
    // after this call's parameters are gone.
    const auto property = [](const char* key, juce::var value) {
        return [key, value](juce::TextButton& b) { b.getProperties().set(key, value); };
    };
    const Row rows[] = {
        { "plain", [](juce::TextButton&) {}, false, false, 6.0f, juce::Colour(25, 25, 25) },
        { "fully rounded", property(LookAndFeelProperties::buttonsFullyRounded, true), false, false, 15.0f,
          juce::Colour(25, 25, 25) },
        { "fully rounded set to false", property(LookAndFeelProperties::buttonsFullyRounded, false), false, false,
          15.0f, juce::Colour(25, 25, 25) },
        { "hovered", [](juce::TextButton&) {}, true, false, 6.0f, juce::Colour(71, 71, 71) },
        { "pressed and hovered", [](juce::TextButton&) {}, true, true, 6.0f, juce::Colour(90, 90, 90) },
        { "pressed, not hovered", [](juce::TextButton&) {}, false, true, 6.0f, juce::Colour(49, 49, 49) },
        { "no fill, hovered", property(LookAndFeelProperties::buttonsFillBackground, 0), true, false, 6.0f,
          juce::Colour(71, 71, 71) },
        { "toggled on keeps the off body", [](juce::TextButton& b) { b.setToggleState(true, juce::dontSendNotification); },
          false, false, 6.0f, juce::Colour(25, 25, 25) },
        { "own colour", [](juce::TextButton& b) { b.setColour(juce::TextButton::buttonColourId, juce::Colours::teal); },
          false, false, 6.0f, juce::Colours::teal },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::TextButton button;
        button.setSize(100, 30);
        row.setUp(button);
        // The body lies half a pixel inside the button on each side, so 100 x 30 becomes 99 x 29
        // from (0.5, 0.5).
        const auto expected = roundedBody(100, 30, { 0.5f, 0.5f, 99.0f, 29.0f }, row.corner, row.body);
        EXPECT_EQ(differingPixels(lookandfeel_test::buttonBackground(lookAndFeel, button, row.over, row.down), expected), 0);
    }
}

// Without hover or press, a fill property of false leaves the middle clear and keeps the outline.
TEST_F(LookAndFeelTest, ButtonWithoutFillShowsOnlyItsOutlineUntilRestored)
{
    juce::TextButton button;
    button.setSize(100, 30);
    // The outline colour comes from the combo box id, which the palette holds as transparent.
    // Unless it is set here, both pictures would be empty and equal.
    button.setColour(juce::ComboBox::outlineColourId, juce::Colours::white);
    button.getProperties().set(LookAndFeelProperties::buttonsFillBackground, false);
    const auto outlineOnly = Corvane::test::paintInto(100, 30, [](juce::Graphics& g) {
        g.setColour(juce::Colours::white);
        g.drawRoundedRectangle({ 0.5f, 0.5f, 99.0f, 29.0f }, 6.0f, 1.0f);
    });
    EXPECT_EQ(differingPixels(lookandfeel_test::buttonBackground(lookAndFeel, button, false, false), outlineOnly), 0);
    EXPECT_TRUE(Corvane::test::colourAt(lookandfeel_test::buttonBackground(lookAndFeel, button, false, false), 50, 15).isTransparent());

    // Removed, not set to true: a button without the property is a filled one.
    button.getProperties().remove(LookAndFeelProperties::buttonsFillBackground);
    EXPECT_EQ(rgba(Corvane::test::colourAt(lookandfeel_test::buttonBackground(lookAndFeel, button, false, false), 50, 15)),
              rgba(juce::Colour(25, 25, 25)));
}

// Top and bottom connections change no corner, alone or next to a left one. Each corner is
// compared with the row's flag in both directions, so a corner squared by mistake fails like one
// left round.
TEST_F(LookAndFeelTest, ConnectedButtonSquaresOnlyItsLeftOrRightCorners)
{
    struct Row
    {
        const char* name;
        int flags;
        bool squareLeft, squareRight;
    };
    const Row rows[] = {
        { "left and top", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnTop, true, false },
        { "right", juce::Button::ConnectedOnRight, false, true },
        { "top and bottom", juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom, false, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::TextButton button;
        button.setSize(100, 30);
        button.setConnectedEdges(row.flags);
        const auto image = lookandfeel_test::buttonBackground(lookAndFeel, button, false, false);
        // A square corner reaches the pixel next to the bounds' corner; a
        // rounded one of radius 6 leaves it clear.
        EXPECT_EQ(Corvane::test::colourAt(image, 1, 1) == juce::Colour(25, 25, 25), row.squareLeft);
        // The other samples mirror (1, 1): 100 - 2 = 98 and 30 - 2 = 28. The arc's centre lies at
        // (6.5, 6.5), and the nearest point of pixel (1, 1), which is (2, 2), is 6.36 away, beyond
        // the radius of 6. A square corner starts at 0.5 and covers that pixel whole, so its
        // colour is exact.
        EXPECT_EQ(Corvane::test::colourAt(image, 1, 28) == juce::Colour(25, 25, 25), row.squareLeft);
        EXPECT_EQ(Corvane::test::colourAt(image, 98, 1) == juce::Colour(25, 25, 25), row.squareRight);
        EXPECT_EQ(Corvane::test::colourAt(image, 98, 28) == juce::Colour(25, 25, 25), row.squareRight);
    }
}

// Rebuilds font, colour and text area from the button's size and state, then expects the same
// pixels from the look-and-feel.
TEST_F(LookAndFeelTest, ButtonTextFaceColourAndInsets)
{
    struct Row
    {
        const char* name;
        int width, height, style;
        bool toggleable, on, enabled;
        juce::Font face;
        float kerning;
        juce::Colour colour;
    };
    // These equal the palette's text colours for on and off. Only a button that toggles and is off
    // gets the dimmed one; a plain button is off as well and stays bright.
    const juce::Colour bright(224, 224, 224), dimmed(179, 179, 179);
    // Style 3 starts from the regular font (only 1 picks the bold one); its
    // bold flag then resolves to the bold face, keeping the regular kerning.
    const Row rows[] = {
        { "plain", 100, 30, 0, false, false, true, Theme::getRegularFont(), 0.05f, bright },
        { "toggle off", 100, 30, 0, true, false, true, Theme::getRegularFont(), 0.05f, dimmed },
        { "toggle on", 100, 30, 0, true, true, true, Theme::getRegularFont(), 0.05f, bright },
        { "style 1", 100, 30, 1, false, false, true, Theme::getBoldFont(), 0.075f, bright },
        { "style 3", 100, 30, 3, false, false, true, Theme::getBoldFont(), 0.05f, bright },
        { "tall", 120, 60, 0, false, false, true, Theme::getRegularFont(), 0.05f, bright },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::TextButton button("Tone");
        button.setSize(row.width, row.height);
        button.setClickingTogglesState(row.toggleable);
        button.setToggleState(row.on, juce::dontSendNotification);
        button.getProperties().set(LookAndFeelProperties::buttonsFontStyle, row.style);

        auto font = row.face;
        font.setHeight(0.48f * (float) row.height);
        // Set for each row, since styles 1 and 3 share the bold face and differ only here, 0.075
        // against 0.05.
        font.setExtraKerningFactor(row.kerning);
        // For 100 x 30 the font is 14.4 high, the vertical inset min(4, 9) = 4 and the horizontal
        // one min(9, 30 / 4 = 7) = 7, which leaves an area of 86 x 22. For 120 x 60 the insets are
        // 4 and 15.
        const int yIndent = juce::jmin(4, juce::roundToInt(0.3f * (float) row.height));
        const int xIndent = juce::jmin(juce::roundToInt(font.getHeight() * 0.6f), juce::jmin(row.width, row.height) / 4);
        const juce::Rectangle<int> area(xIndent, yIndent, row.width - 2 * xIndent, row.height - 2 * yIndent);
        EXPECT_EQ(differingPixels(lookandfeel_test::buttonText(lookAndFeel, button), textIn(font, row.colour, "Tone", row.width, row.height, area, 2)), 0);
    }
}

TEST_F(LookAndFeelTest, ButtonTextStyleFlagsAndDisabledAlpha)
{
    juce::TextButton button("Tone");
    button.setSize(100, 30);
    const auto plain = lookandfeel_test::buttonText(lookAndFeel, button);
    button.getProperties().set(LookAndFeelProperties::buttonsFontStyle, juce::Font::underlined);
    const auto underlined = lookandfeel_test::buttonText(lookAndFeel, button);
    // The underline runs below the glyphs.
    EXPECT_GT(inkBounds(underlined).getBottom(), inkBounds(plain).getBottom());
    EXPECT_GT(inkBounds(underlined).getWidth(), 0);

    // Back to plain text, so that the disabled picture differs from the first one by the enabled
    // state alone.
    button.getProperties().remove(LookAndFeelProperties::buttonsFontStyle);
    button.setEnabled(false);
    const auto disabled = mostOpaquePixel(lookandfeel_test::buttonText(lookAndFeel, button));
    // Colour and alpha are checked apart: the alpha is lifted to 255 here and measured below.
    // Half-transparent pixels are stored premultiplied, which can cost a step of rounding.
    EXPECT_TRUE(Corvane::test::coloursMatch(disabled.withAlpha((juce::uint8) 255), juce::Colour(224, 224, 224), 1))
        << rgba(disabled);
    EXPECT_NEAR(disabled.getAlpha(), 128, 1);
}

// The vertical inset shrinks with the height: 21 gives min(4, 6) = 4 and a text height of 13,
// while 8 gives min(4, 2) = 2 and a text height of 4.
TEST_F(LookAndFeelTest, NarrowButtonTextKeepsItsInsetOrIsLeftOut)
{
    struct Row
    {
        int width, height;
        juce::Rectangle<int> textArea; // empty: no text
    };
    // 6 x 21: font 10.08, inset min(6, 6 / 4 = 1) = 1, text width 4; 2 x 21:
    // inset 0 by the quarter of the width; 8 x 8: insets 2; 0 wide: no text.
    const Row rows[] = {
        { 6, 21, { 1, 4, 4, 13 } },
        { 2, 21, { 0, 4, 2, 13 } },
        { 8, 8, { 2, 2, 4, 4 } },
        { 0, 21, {} },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        juce::TextButton button("Wide text");
        button.setSize(row.width, row.height);
        const auto drawn = lookandfeel_test::buttonText(lookAndFeel, button);
        if (row.textArea.isEmpty())
        {
            EXPECT_TRUE(inkBounds(drawn).isEmpty());
            continue;
        }
        auto font = Theme::getRegularFont();
        font.setHeight(0.48f * (float) row.height);
        const auto expected = textIn(font, juce::Colour(224, 224, 224), "Wide text", row.width, row.height,
                                     row.textArea, 2);
        EXPECT_EQ(differingPixels(drawn, expected), 0);
        // Two empty pictures would also compare equal, so the text must have left some ink.
        EXPECT_FALSE(inkBounds(drawn).isEmpty());
    }
}

TEST_F(LookAndFeelTest, TickBoxOutlineUsesTruncatedCornerRuleAndTickFitsInnerBox)
{
    juce::ToggleButton toggle;
    // Outline and tick get colours that are easy to tell apart, because a ticked box shows both in
    // one picture.
    toggle.setColour(juce::ToggleButton::tickDisabledColourId, juce::Colours::white);
    toggle.setColour(juce::ToggleButton::tickColourId, juce::Colours::red);
    const auto box = [&](bool ticked) {
        return Corvane::test::paintInto(20, 20, [&](juce::Graphics& g) {
            lookAndFeel.drawTickBox(g, toggle, 0.0f, 0.0f, 17.9f, 17.9f, ticked, true, false, false);
        });
    };
    // The radius is 3.2, less than the 3.58 that a plain fifth of 17.9 would give.
    const auto outline = Corvane::test::paintInto(20, 20, [](juce::Graphics& g) {
        g.setColour(juce::Colours::white);
        g.drawRoundedRectangle(0.0f, 0.0f, 17.9f, 17.9f, 3.2f, 1.0f);
    });
    EXPECT_EQ(differingPixels(box(false), outline), 0);

    // The white outline has a high green value and drops out. Faint edge pixels of the tick still
    // count, since their colour stays red and only their alpha falls.
    const auto tick = Corvane::test::boundsOfPixels(box(true), [](juce::Colour c) {
        return c.getAlpha() > 0 && c.getRed() > 200 && c.getGreen() < 60;
    });
    // The tick stretched over (3.58, 3.58, 10.74, 10.74).
    EXPECT_TRUE(juce::Rectangle<int>(3, 3, 12, 12).contains(tick)) << tick.toString();
    // 3.58 + 10.74 = 14.32, so the tick can touch pixels 3 to 14. The lower limit of 9 keeps a
    // tiny tick inside the box from passing.
    EXPECT_GE(tick.getWidth(), 9);
    EXPECT_GE(tick.getHeight(), 9);
}

