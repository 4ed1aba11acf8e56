/*
 * Compares what two look-and-feel variants draw with expected pixels, row by row. A test builds a
 * button or label, points it at a variant, sets toggle state and properties, and has that variant
 * draw it into an image. The image is then probed at chosen points, measured by its ink, or
 * compared pixel by pixel with a reference drawn by the test itself. The order matters within a
 * test, because toggle state and properties set for one drawing still apply to the next one made
 * from the same button.
 */
#include "LookAndFeelFixture.h"

#include "ui/lookandfeel/DigitalMonitorLookAndFeelImpl.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/PopupLookAndFeelImpl.h"

#include <map>

using lookandfeel_test::differingPixels;
using lookandfeel_test::mostOpaquePixel;
using lookandfeel_test::rgba;

namespace
{
// The accent that the monitor variant's outline, off-state text and on-state fill are all compared
// with.
const juce::Colour salmon(245, 137, 137);

// Members are built in this order and destroyed in reverse, so JUCE is running before either
// look-and-feel exists and until both are gone. Components local to a test body are destroyed
// before the fixture, and so before the looks they point at.
class VariantTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    DigitalMonitorLookAndFeelImpl monitor;
    PopupLookAndFeelImpl popup;
};
} // namespace

// Asks both variants for the same colour ids. Four rows tell the variants apart (button on, text
// off, text on, outline); the other three expect one answer from both.
TEST_F(VariantTest, ColoursOverTheMainTable)
{
    struct Row
    {
        int id;
        const char* name;
        juce::Colour monitorColour, popupColour;
    };
    const auto transparent = juce::Colours::transparentBlack;
    const Row rows[] = {
        { juce::Label::textColourId, "label text", juce::Colour(219, 39, 39), juce::Colour(219, 39, 39) },
        { juce::TextButton::buttonColourId, "button", transparent, transparent },
        { juce::TextButton::buttonOnColourId, "button on", salmon, transparent },
        { juce::TextButton::textColourOffId, "text off", salmon, juce::Colour(179, 179, 179) },
        { juce::TextButton::textColourOnId, "text on", juce::Colours::black, juce::Colour(224, 224, 224) },
        { juce::ComboBox::outlineColourId, "outline", salmon, transparent },
        { juce::PopupMenu::backgroundColourId, "inherited", juce::Colour(22, 22, 22), juce::Colour(22, 22, 22) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rgba(monitor.findColour(row.id)), rgba(row.monitorColour));
        EXPECT_EQ(rgba(popup.findColour(row.id)), rgba(row.popupColour));
    }
}

TEST_F(VariantTest, DigitalMonitorButtonBodyOutlineAndHover)
{
    struct Row
    {
        const char* name;
        bool on, over, down, transparentProperty;
        juce::Colour inner;
    };
    const auto clear = juce::Colours::transparentBlack;
    // The hover fill (122, 68, 68) is about half of each salmon channel (245, 137, 137). The
    // transparent property removes that hover fill but not the on fill: the last row is toggled on
    // as well as pressed, and still expects salmon.
    const Row rows[] = {
        { "off", false, false, false, false, clear },
        { "on", true, false, false, false, salmon },
        { "hovered", false, true, false, false, juce::Colour(122, 68, 68) },
        { "pressed", false, false, true, false, juce::Colour(49, 49, 49) },
        { "transparent, hovered", false, true, false, true, clear },
        { "transparent, pressed", true, false, true, true, salmon },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::TextButton button;
        button.setLookAndFeel(&monitor);
        button.setSize(100, 30);
        button.setToggleState(row.on, juce::dontSendNotification);
        // The property is set to an empty var, so the last two rows hold only if its presence
        // counts and not its value.
        if (row.transparentProperty)
            button.getProperties().set(LookAndFeelProperties::buttonTransparent, juce::var());
        const auto image = lookandfeel_test::buttonBackground(monitor, button, row.over, row.down);
        // A 1-pixel salmon outline on the half-pixel inset bounds fills the top row.
        EXPECT_EQ(rgba(Corvane::test::colourAt(image, 50, 0)), rgba(salmon));
        // (50, 15) is the middle of the 100 x 30 button, far from the outline and the rounded
        // corners.
        EXPECT_EQ(rgba(Corvane::test::colourAt(image, 50, 15)), rgba(row.inner));
    }
}

// Draws only the text and compares it with the same word drawn by hand, so face, height, kerning,
// position and colour must all agree at once.
TEST_F(VariantTest, DigitalMonitorTextFaceColourAndBrightness)
{
    struct Row
    {
        const char* name;
        bool on, over, transparentProperty;
        juce::Colour colour;
    };
    // Both brightened colours are at full brightness with hue and saturation kept. Salmon scaled
    // by 255 / 245 gives 137 x 1.04 = 143, hence (255, 143, 143); black has no saturation, so it
    // turns white.
    const Row rows[] = {
        { "off", false, false, false, salmon },
        { "on", true, false, false, juce::Colours::black },
        { "off, hovered", false, true, false, salmon },
        // Transparent: the text brightens under the mouse and keeps its own colour at rest.
        { "transparent, hovered", false, true, true, juce::Colour(255, 143, 143) },
        { "transparent", false, false, true, salmon },
        { "transparent on, hovered", true, true, true, juce::Colour(255, 255, 255) },
        { "transparent on", true, false, true, juce::Colours::black },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::TextButton button("ECHO");
        button.setLookAndFeel(&monitor);
        button.setSize(100, 40);
        button.setToggleState(row.on, juce::dontSendNotification);
        button.setEnabled(false); // disabled buttons are not dimmed here
        if (row.transparentProperty)
            button.getProperties().set(LookAndFeelProperties::buttonTransparent, true);
        const auto drawn = lookandfeel_test::buttonText(monitor, button, row.over);

        // Rubik SemiBold, height 0.72 x 40, kerning 0.1, insets
        // min(round(28.8), 40 / 4 = 10) -> 10 across and 8 down.
        auto font = Theme::getSemiBoldFont();
        font.setHeight(28.8f);
        font.setExtraKerningFactor(0.1f);
        // The insets leave a text area of 100 - 2 x 10 = 80 by 40 - 2 x 8 = 24, starting at (10,
        // 8).
        const auto expected = Corvane::test::paintInto(100, 40, [&](juce::Graphics& g) {
            g.setFont(font);
            g.setColour(row.colour);
            g.drawFittedText("ECHO", 10, 8, 80, 24, juce::Justification::centred, 1, 0.0f);
        });
        EXPECT_EQ(differingPixels(drawn, expected), 0);
        // Two blank images would also show no differing pixels, so the ink itself is read as well.
        // The most opaque pixel is the one least thinned by antialiasing; a difference of 1 allows
        // for rounding.
        EXPECT_TRUE(Corvane::test::coloursMatch(mostOpaquePixel(drawn), row.colour, 1)) << rgba(mostOpaquePixel(drawn));
    }
}

// Uses one button for two independent properties: the font style is checked on the text first,
// then the rounding on the background.
TEST_F(VariantTest, DigitalMonitorBoldStyleAndFullyRoundedCorners)
{
    juce::TextButton button("ECHO");
    button.setLookAndFeel(&monitor);
    button.setSize(100, 40);
    button.getProperties().set(LookAndFeelProperties::buttonsFontStyle, 1);
    auto font = Theme::getBoldFont();
    font.setHeight(28.8f);
    font.setExtraKerningFactor(0.1f);
    const auto expected = Corvane::test::paintInto(100, 40, [&](juce::Graphics& g) {
        g.setFont(font);
        g.setColour(salmon);
        g.drawFittedText("ECHO", 10, 8, 80, 24, juce::Justification::centred, 1, 0.0f);
    });
    EXPECT_EQ(differingPixels(lookandfeel_test::buttonText(monitor, button, false), expected), 0);

    // Toggled on so that the body is filled; an idle button is clear inside, and (5, 5) would then
    // say nothing about the corner. This has to follow the text check, since the on state turns
    // the text black.
    button.setToggleState(true, juce::dontSendNotification);
    const auto square = lookandfeel_test::buttonBackground(monitor, button, false, false);
    // Set between the two drawings, so the rounding property is the only thing that differs
    // between them.
    button.getProperties().set(LookAndFeelProperties::buttonsFullyRounded, juce::var());
    const auto pill = lookandfeel_test::buttonBackground(monitor, button, false, false);
    // Corner 8 by the rule, 20 as a pill: (5, 5) is inside the first only.
    EXPECT_EQ(rgba(Corvane::test::colourAt(square, 5, 5)), rgba(salmon));
    // With corner 20 the arc is centred near (20, 20), and the middle of pixel (5, 5) is about
    // 14.5 x 1.41 = 20.5 away, just outside. The edge passes so close that a faint trace is
    // allowed instead of demanding a clear pixel.
    EXPECT_LT(Corvane::test::colourAt(pill, 5, 5).getAlpha(), 128);
}

// The read-out buttons and the tempo read-out at the editor's smallest, design
// and double zoom: the words grow with the box and stay inside it.
TEST_F(VariantTest, DigitalMonitorTextGrowsWithTheZoomAndStaysInItsBox)
{
    struct Row
    {
        const char* text;
        int width, height;
        bool label;
    };
    const Row rows[] = {
        { "BPM SYNC", 80, 18, false }, { "SPILLOVER", 80, 18, false }, { "CHAMBER", 68, 18, false },
        { "DIGITAL", 72, 18, false },  { "TAP", 72, 18, false },       { "120.0", 64, 18, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        // Keyed by the zoom. Float keys are dependable here because the lookups below repeat the
        // same literals that filled the map.
        std::map<float, juce::Rectangle<int>> ink;
        for (const float scale : { 0.55f, 1.0f, 2.0f })
        {
            SCOPED_TRACE(scale);
            // Sizes are rounded to whole pixels as a component's bounds are: 80 x 18 at 0.55
            // becomes 44 x 10.
            const int width = juce::roundToInt(static_cast<float>(row.width) * scale);
            const int height = juce::roundToInt(static_cast<float>(row.height) * scale);
            juce::Image drawn;
            if (row.label)
            {
                // The editors scale a label's font with the zoom; the look draws what it is given.
                juce::Label label({}, row.text);
                label.setLookAndFeel(&monitor);
                label.setSize(width, height);
                // A button's text height follows from its box, but a label brings its own font, so
                // the test scales it: 7.15, 13 and 26 pixels.
                label.setFont(label.getFont().withHeight(13.0f * scale));
                drawn = Corvane::test::paintInto(width, height, [&](juce::Graphics& g) { monitor.drawLabel(g, label); });
            }
            else
            {
                juce::TextButton button(row.text);
                button.setLookAndFeel(&monitor);
                button.setSize(width, height);
                drawn = lookandfeel_test::buttonText(monitor, button);
            }
            ink[scale] = lookandfeel_test::inkBounds(drawn);
            // Empty ink would make the proportion checks below meaningless, so the test stops
            // here.
            ASSERT_FALSE(ink[scale].isEmpty());
            // Reducing by 1 demands at least one clear pixel between the words and each side of
            // the box.
            EXPECT_TRUE(juce::Rectangle<int>(width, height).reduced(1).contains(ink[scale]))
                << ink[scale].toString() << " in " << width << " x " << height;
        }
        // Neither squeezed nor cut short at any zoom: the words keep their proportions.
        for (const float scale : { 0.55f, 2.0f })
        {
            SCOPED_TRACE(scale);
            // The design-size ink is the yardstick for both other zooms, which is why this loop
            // runs only after all three have been measured.
            const auto one = ink[1.0f].toFloat(), other = ink[scale].toFloat();
            EXPECT_NEAR(other.getHeight(), scale * one.getHeight(), 2.0f);
            // Ink bounds are whole pixels, so small words need a fixed allowance, while long ones
            // gather rounding letter by letter. Ink 60 wide at design size is allowed 0.06 x 120 =
            // 7.2 at double zoom, but at 0.55 the share is only 1.98 and the floor of 2 applies.
            EXPECT_NEAR(other.getWidth(), scale * one.getWidth(), juce::jmax(2.0f, 0.06f * scale * one.getWidth()));
        }
    }
}

// The read-out buttons' outline at the editor's smallest, design and double
// zoom: one pixel at the design height of 18, and as thick as the box is tall
// beside it at every other zoom, so it never turns hairline next to the words.
TEST_F(VariantTest, DigitalMonitorOutlineGrowsWithTheZoom)
{
    struct Row
    {
        const char* text;
        int width;
    };
    const Row rows[] = { { "BPM SYNC", 80 }, { "CHAMBER", 68 }, { "DIGITAL", 72 }, { "TAP", 72 } };
    // The ink a stroke leaves across one edge, in pixels: its coverage summed
    // from the edge inwards until the first clear pixel.
    const auto inkAcross = [](const juce::Image& image, juce::Point<int> from, juce::Point<int> step) {
        float sum = 0.0f;
        for (auto p = from; image.getBounds().contains(p); p += step)
        {
            const auto alpha = Corvane::test::colourAt(image, p.x, p.y).getAlpha();
            // Stopping at the first clear pixel keeps the opposite edge out of the sum; walking on
            // would cross the empty middle and count that outline too.
            if (alpha == 0)
                break;
            // Partly covered pixels count by their share, so thicknesses below one pixel can be
            // measured: a line of 0.56 pixel shows as one pixel with alpha near 142. Such a line
            // has no opaque pixel, which is why the colour check further down raises the alpha to
            // 255 first.
            sum += static_cast<float>(alpha) / 255.0f;
        }
        return sum;
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        for (const float scale : { 0.55f, 1.0f, 2.0f })
        {
            SCOPED_TRACE(scale);
            const int width = juce::roundToInt(static_cast<float>(row.width) * scale);
            const int height = juce::roundToInt(18.0f * scale);
            juce::TextButton button(row.text);
            button.setLookAndFeel(&monitor);
            button.setSize(width, height);
            const auto drawn = lookandfeel_test::buttonBackground(monitor, button, false, false);

            // The box's own zoom, from its rounded height: 10 / 18 at the smallest.
            const float expected = static_cast<float>(height) / 18.0f;
            // The walks start at the middle of each side, where the outline is straight and the
            // rounded corners don't thin it.
            const int midX = width / 2, midY = height / 2;
            EXPECT_NEAR(inkAcross(drawn, { midX, 0 }, { 0, 1 }), expected, 0.05f) << "top";
            EXPECT_NEAR(inkAcross(drawn, { midX, height - 1 }, { 0, -1 }), expected, 0.05f) << "bottom";
            EXPECT_NEAR(inkAcross(drawn, { 0, midY }, { 1, 0 }), expected, 0.05f) << "left";
            EXPECT_NEAR(inkAcross(drawn, { width - 1, midY }, { -1, 0 }), expected, 0.05f) << "right";
            // Salmon all the way, and the middle of the box left clear.
            EXPECT_EQ(rgba(mostOpaquePixel(drawn).withAlpha((juce::uint8) 255)), rgba(salmon));
            EXPECT_TRUE(Corvane::test::colourAt(drawn, midX, midY).isTransparent());

            if (scale == 1.0f)
            {
                // At the design size, the one-pixel line of the editors' pictures,
                // round at the theme's corner for the box.
                const float corner = Theme::getCornerSize(width, height);
                const auto reference = Corvane::test::paintInto(width, height, [&](juce::Graphics& g) {
                    juce::Path shape;
                    // Insetting by 0.5 and drawing 1 smaller (18 - 1 = 17 high) puts the centre of
                    // the stroke on pixel centres, so a 1-pixel line fills exactly one row or
                    // column along the straight sides.
                    shape.addRoundedRectangle(0.5f, 0.5f, static_cast<float>(width) - 1.0f, 17.0f, corner, corner,
                                              true, true, true, true);
                    g.setColour(salmon);
                    g.strokePath(shape, juce::PathStrokeType(1.0f));
                });
                EXPECT_EQ(differingPixels(drawn, reference), 0);
            }
            if (scale == 2.0f)
            {
                // The hover fill starts where the doubled line ends, not over it.
                const auto hovered = lookandfeel_test::buttonBackground(monitor, button, true, false);
                // At height 36 the line is 2 pixels thick: rows 0 and 1 belong to it, and row 2 is
                // the first of the fill.
                EXPECT_EQ(rgba(Corvane::test::colourAt(hovered, midX, 1)), rgba(salmon));
                EXPECT_EQ(rgba(Corvane::test::colourAt(hovered, midX, 2)), rgba(juce::Colour(122, 68, 68)));

                // Line, corners and hover fill alike: the design-size button seen
                // through a doubling lens, as the editors' 2x pictures show it.
                juce::TextButton design(row.text);
                design.setLookAndFeel(&monitor);
                design.setSize(row.width, 18);
                for (const bool over : { false, true })
                {
                    SCOPED_TRACE(over ? "hovered" : "idle");
                    const auto lens = Corvane::test::paintInto(width, height, [&](juce::Graphics& g) {
                        // The 18-high button goes through a doubling transform into an image of
                        // the same size as the one drawn at 36, so the two can be compared pixel
                        // for pixel.
                        g.addTransform(juce::AffineTransform::scale(2.0f));
                        monitor.drawButtonBackground(g, design, juce::Colours::yellow, over, false);
                    });
                    const auto doubled = over ? hovered : drawn;
                    // Counts all mismatches instead of failing at the first, so the message tells
                    // how far apart the pictures are. Each pixel may be off by 2, as antialiasing
                    // can round differently along the two routes.
                    int far = 0;
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            far += Corvane::test::coloursMatch(doubled.getPixelAt(x, y), lens.getPixelAt(x, y), 2) ? 0 : 1;
                    EXPECT_EQ(far, 0);
                }
            }
        }
    }
}

// Toggle state decides the red outline and hovering decides the fill. No row sets the pressed
// flag; the next test covers it.
TEST_F(VariantTest, PopupButtonPillOutlineAndHoverFill)
{
    struct Row
    {
        const char* name;
        bool on, over, down;
        int fillProperty; // -1: absent
        juce::Colour outline, inner;
    };
    const auto clear = juce::Colours::transparentBlack;
    const auto red = juce::Colours::red;
    // Alpha 51 is a fifth of 255, so hovering tints the body lightly. A fill property of 0 leaves
    // that tint in place, as the last row shows.
    const Row rows[] = {
        { "off", false, false, false, -1, clear, clear },
        { "on", true, false, false, -1, red, clear },
        { "on and hovered", true, true, false, -1, red, red.withAlpha((juce::uint8) 51) },
        { "no fill, not hovered", true, false, false, 0, red, clear },
        { "no fill, hovered", false, true, false, 0, clear, red.withAlpha((juce::uint8) 51) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::TextButton button;
        button.setLookAndFeel(&popup);
        button.setSize(100, 30);
        button.setToggleState(row.on, juce::dontSendNotification);
        if (row.fillProperty >= 0)
            button.getProperties().set(LookAndFeelProperties::buttonsFillBackground, row.fillProperty);
        const auto image = lookandfeel_test::buttonBackground(popup, button, row.over, row.down);
        // A 2-pixel stroke on the half-pixel inset bounds covers row 0 fully
        // (a hover fill reaches half into it).
        if (! row.over || row.outline.isOpaque())
        {
            // The stroke runs from -0.5 to 1.5, so an outlined button has a solid row 0. Only the
            // last row skips this check: it has no outline, and its fill covers part of row 0,
            // giving neither a clear nor a full pixel.
            EXPECT_TRUE(Corvane::test::coloursMatch(Corvane::test::colourAt(image, 50, 0), row.outline, 1))
                << rgba(Corvane::test::colourAt(image, 50, 0));
        }
        // Translucent colours lose a little precision when stored multiplied by their alpha, hence
        // the allowance of 1.
        EXPECT_TRUE(Corvane::test::coloursMatch(Corvane::test::colourAt(image, 50, 15), row.inner, 1))
            << rgba(Corvane::test::colourAt(image, 50, 15));
        // Always a pill of corner 15, whatever the rounding property says.
        EXPECT_TRUE(Corvane::test::colourAt(image, 3, 3).isTransparent() || ! row.on);
    }
}

TEST_F(VariantTest, PopupButtonLooksTheSamePressedAndKeepsMainText)
{
    juce::TextButton button("Close");
    button.setLookAndFeel(&popup);
    button.setSize(100, 30);
    button.setToggleState(true, juce::dontSendNotification);
    // Each pair differs only in the pressed flag, with hovering the same on both sides.
    for (const bool over : { false, true })
        EXPECT_EQ(differingPixels(lookandfeel_test::buttonBackground(popup, button, over, true), lookandfeel_test::buttonBackground(popup, button, over, false)), 0);

    PraxelLookAndFeelImpl main;
    // The button is pointed at a look before that look draws it, because a component without
    // colours of its own resolves them through its current look-and-feel.
    button.setLookAndFeel(&main);
    const auto mainText = lookandfeel_test::buttonText(main, button, false);
    button.setLookAndFeel(&popup);
    EXPECT_EQ(differingPixels(lookandfeel_test::buttonText(popup, button, false), mainText), 0);
    // main was declared after the button and is destroyed first, so the button must not still
    // point at it when the test ends. It already went back to popup above, and this drops that
    // link too.
    button.setLookAndFeel(nullptr);
}
