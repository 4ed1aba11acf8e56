/*
 * Checks window title bars, their buttons and sliders by calling the look-and-feel's drawing
 * methods, or painting a component that uses them, and reading pixels from the result. Shapes are
 * told apart by colour: title bar symbols by being bright, slider parts by colours set for the
 * purpose, so that the bounds of one colour give the bounds of one part. Expected positions are
 * worked out by hand from the component's size.
 */
#include "LookAndFeelFixture.h"

#include "ui/lookandfeel/DigitalMonitorLookAndFeelImpl.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"

#include <cmath>

using lookandfeel_test::inkBounds;
using lookandfeel_test::LookAndFeelTest;
using lookandfeel_test::rgba;

namespace
{
// The limit of 150 lies above both button bodies met here, grey 128 and dark 31, so only the
// bright symbol passes.
bool isGlyph(juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150;
}

juce::Rectangle<int> glyphBounds(const juce::Image& image)
{
    return Corvane::test::boundsOfPixels(image, isGlyph);
}
} // namespace

TEST_F(LookAndFeelTest, TitleBarOfNoWidthOrHeightDrawsNothing)
{
    juce::DocumentWindow window("Brelanza Tollan OD", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    // Each size has one zero side, while the image stays 300 x 30, so stray drawing would still
    // show up.
    for (const auto& size : { juce::Point<int>(0, 30), juce::Point<int>(300, 0) })
    {
        const auto image = Corvane::test::paintInto(300, 30, [&](juce::Graphics& g) {
            lookAndFeel.drawDocumentWindowTitleBar(window, g, size.x, size.y, 0, 200, nullptr, false);
        });
        EXPECT_TRUE(inkBounds(image).isEmpty());
    }
    // The same call with a real size does draw, which shows that the blank images above came from
    // the zero sides.
    const auto drawn = Corvane::test::paintInto(300, 30, [&](juce::Graphics& g) {
        lookAndFeel.drawDocumentWindowTitleBar(window, g, 300, 30, 0, 200, nullptr, false);
    });
    EXPECT_EQ(rgba(Corvane::test::colourAt(drawn, 280, 15)), rgba(juce::Colour(31, 31, 31)));
    // The name starts at x = 10.
    const auto text = Corvane::test::boundsOfPixels(drawn, [](juce::Colour c) { return c.getBrightness() > 0.5f; });
    // The letter's own left margin may push its first bright pixel a little to the right, so up to
    // 3 pixels are allowed.
    EXPECT_GE(text.getX(), 10);
    EXPECT_LE(text.getX(), 13);
}

TEST_F(LookAndFeelTest, TitleBarButtonsOfEachTypeAndNoneForOthers)
{
    struct Row
    {
        int type;
        const char* name;
    };
    const Row rows[] = { { juce::DocumentWindow::minimiseButton, "minimise" },
                         { juce::DocumentWindow::maximiseButton, "maximise" },
                         { juce::DocumentWindow::closeButton, "close" } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The look-and-feel hands over a new button that the caller owns.
        std::unique_ptr<juce::Button> button(lookAndFeel.createDocumentWindowButton(row.type));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), row.name);
        button->setSize(40, 20);
        const auto image = Corvane::test::paintComponent(*button);
        // Outside any window the body is JUCE's grey; the symbol sits in (16, 6, 8, 8).
        EXPECT_EQ(rgba(Corvane::test::colourAt(image, 2, 2)), rgba(juce::Colour(128, 128, 128)));
        const auto glyph = glyphBounds(image);
        EXPECT_TRUE(juce::Rectangle<int>(16, 6, 8, 8).contains(glyph)) << glyph.toString();
        // Antialiasing can leave an edge column too dim to count, so 7 of the 8 columns are
        // enough.
        EXPECT_GE(glyph.getWidth(), 7);
    }
    // JUCE's button types are the bits 1, 2 and 4. No bits (0), two at once (3 and 5) and an
    // unknown bit (8) must all give no button.
    for (const int type : { 0, 3, 5, 8 })
        EXPECT_EQ(lookAndFeel.createDocumentWindowButton(type), nullptr) << type;
}

// The same close button has a dark body in a window that uses the product look-and-feel itself,
// and JUCE's grey in one that uses a variant, just as it has outside any window.
TEST_F(LookAndFeelTest, TitleBarButtonBodyComesFromTheWindowsProductLookAndFeel)
{
    DigitalMonitorLookAndFeelImpl variant;
    struct Row
    {
        const char* name;
        juce::LookAndFeel* windowLookAndFeel;
        juce::Colour body;
    };
    const Row rows[] = {
        { "product look-and-feel", &PraxelLookAndFeel::getInstance(), juce::Colour(31, 31, 31) },
        { "a variant of it", &variant, juce::Colour(128, 128, 128) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::DocumentWindow window("Brelanza", juce::Colours::black, juce::DocumentWindow::allButtons, false);
        window.setLookAndFeel(row.windowLookAndFeel);
        window.setSize(400, 300);
        // A DocumentWindow rebuilds its title bar buttons when its look-and-feel changes, so the
        // button is fetched after that change; a pointer taken earlier would be left dangling.
        auto* close = window.getCloseButton();
        ASSERT_NE(close, nullptr);
        const auto image = Corvane::test::paintComponent(*close);
        EXPECT_EQ(rgba(Corvane::test::colourAt(image, 1, 1)), rgba(row.body));
        // Detaches the look before the window goes. The buttons are rebuilt once more here, so
        // close must not be used after this line.
        window.setLookAndFeel(nullptr);
    }
}

TEST_F(LookAndFeelTest, MaximiseButtonShowsPlusOrFrameByToggleState)
{
    std::unique_ptr<juce::Button> button(lookAndFeel.createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    button->setSize(100, 50);
    // The symbol's square is (40, 15, 20, 20).
    const auto plus = Corvane::test::paintComponent(*button);
    // Two probes separate the shapes: a plus covers the centre (50, 25) but not the corner (41,
    // 16), and a frame does the opposite.
    EXPECT_TRUE(isGlyph(Corvane::test::colourAt(plus, 50, 25)));
    EXPECT_FALSE(isGlyph(Corvane::test::colourAt(plus, 41, 16)));

    button->setToggleState(true, juce::dontSendNotification);
    const auto frame = Corvane::test::paintComponent(*button);
    EXPECT_TRUE(isGlyph(Corvane::test::colourAt(frame, 41, 16)));
    EXPECT_FALSE(isGlyph(Corvane::test::colourAt(frame, 50, 25)));
}

TEST_F(LookAndFeelTest, SliderThumbRadiusByOrientation)
{
    struct Row
    {
        juce::Slider::SliderStyle style;
        int width, height, radius;
    };
    // The radius follows the side across the track: the height for horizontal styles, the width
    // for vertical ones and, in the last row, for the rotary. Sides of 10, 9, 6 and 5 give 8, 7, 5
    // and 4. A side of 20 would give 16 in proportion to 10, but stops at the cap of 12.
    const Row rows[] = {
        { juce::Slider::LinearHorizontal, 200, 20, 12 }, { juce::Slider::LinearVertical, 10, 200, 8 },
        { juce::Slider::LinearBar, 200, 10, 8 },         { juce::Slider::TwoValueHorizontal, 200, 5, 4 },
        { juce::Slider::ThreeValueHorizontal, 200, 9, 7 }, { juce::Slider::LinearBarVertical, 6, 200, 5 },
        { juce::Slider::Rotary, 10, 60, 8 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.style) + " " + std::to_string(row.width) + "x" + std::to_string(row.height));
        juce::Slider slider(row.style, juce::Slider::NoTextBox);
        slider.setSize(row.width, row.height);
        EXPECT_EQ(lookAndFeel.getSliderThumbRadius(slider), row.radius);
    }
}

namespace
{
// Blue background track, green value track, red thumb.
void colour(juce::Slider& slider, int width, int height)
{
    // The three colours share no channel, so a pixel shows which part painted it.
    slider.setSize(width, height);
    slider.setColour(juce::Slider::backgroundColourId, juce::Colours::blue);
    slider.setColour(juce::Slider::trackColourId, juce::Colour(0, 255, 0));
    slider.setColour(juce::Slider::thumbColourId, juce::Colours::red);
}

// Only the thumb colour brings red.
bool reddish(juce::Colour c)
{
    // Even a trace of red counts, so antialiased edges are included and the bounds reach the full
    // extent of the part.
    return c.getAlpha() > 0 && c.getRed() > 0;
}
} // namespace

TEST_F(LookAndFeelTest, BarSlidersFillTrackThenValuePart)
{
    struct Row
    {
        const char* name;
        juce::Slider::SliderStyle style;
        int width, height;
        float position;
        juce::Rectangle<int> value;
    };
    // The position is a pixel coordinate. A horizontal bar fills from the left up to it, 30 wide;
    // a vertical one fills from it down to the bottom, 100 - 70 = 30 high.
    const Row rows[] = {
        { "horizontal", juce::Slider::LinearBar, 100, 20, 30.0f, { 0, 0, 30, 20 } },
        { "vertical", juce::Slider::LinearBarVertical, 20, 100, 70.0f, { 0, 70, 20, 30 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::Slider slider(row.style, juce::Slider::NoTextBox);
        colour(slider, row.width, row.height);
        const auto image = Corvane::test::paintInto(row.width, row.height, [&](juce::Graphics& g) {
            lookAndFeel.drawLinearSlider(g, 0, 0, row.width, row.height, row.position, 0.0f, 0.0f, row.style, slider);
        });
        // In bar styles the value part takes the thumb colour, not the track colour, so red marks
        // it.
        EXPECT_EQ(Corvane::test::boundsOfPixels(image, reddish), row.value);
        EXPECT_EQ(rgba(Corvane::test::colourAt(image, row.value.getCentreX(), row.value.getCentreY())),
                  rgba(juce::Colours::red));
    }
    // Corner 50 limited to half of each side: radii 15 x 10 at the value
    // part's right end, so its top-right pixel is only partly red.
    juce::Slider slider(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    colour(slider, 100, 20);
    const auto image = Corvane::test::paintInto(100, 20, [&](juce::Graphics& g) {
        lookAndFeel.drawLinearSlider(g, 0, 0, 100, 20, 30.0f, 0.0f, 0.0f, juce::Slider::LinearBar, slider);
    });
    EXPECT_NE(rgba(Corvane::test::colourAt(image, 29, 0)), rgba(juce::Colours::red));
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 15, 10)), rgba(juce::Colours::red));
}

TEST_F(LookAndFeelTest, VerticalLinearSliderTrackValueTrackAndThumb)
{
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    colour(slider, 16, 100);
    const auto image = Corvane::test::paintInto(16, 100, [&](juce::Graphics& g) {
        lookAndFeel.drawLinearSlider(g, 0, 0, 16, 100, 50.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    });
    // Track 4 wide centred on x = 8, from the bottom (value part) to the top.
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 7, 3)), rgba(juce::Colours::blue));
    // With the thumb at 50, y = 3 lies in the rest of the track and y = 95 in the value part.
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 7, 95)), rgba(juce::Colour(0, 255, 0)));
    EXPECT_TRUE(Corvane::test::colourAt(image, 4, 3).isTransparent());
    EXPECT_TRUE(Corvane::test::colourAt(image, 11, 95).isTransparent());
    // Four pixels centred on x = 8 are columns 6 to 9, which is why the probes at x = 4 and x = 11
    // are clear.
    const auto blue = Corvane::test::boundsOfColour(image, juce::Colours::blue);
    EXPECT_EQ(blue.getX(), 6);
    EXPECT_EQ(blue.getWidth(), 4);
    EXPECT_EQ(blue.getY(), 0);
    // Thumb: diameter 12 (the radius 12 used as a diameter) on (8, 50), ringed
    // in the background colour.
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 7, 49)), rgba(juce::Colours::red));
    // The red disc reaches up to 50 - 6 = 44, so row 43 is the first above it and shows the ring.
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 7, 43)), rgba(Theme::getBackgroundColour()));
}

TEST_F(LookAndFeelTest, RotarySliderRingBodyAndPointerDot)
{
    juce::Slider slider(juce::Slider::Rotary, juce::Slider::NoTextBox);
    // Angles run clockwise from the top, as in JUCE, and the position from 0 to 1 is spread
    // between start and end. Passing both angles lets each drawing place the dot by calculation.
    const auto rotary = [&](int w, int h, float position, float start, float end) {
        return Corvane::test::paintInto(w, h, [&](juce::Graphics& g) {
            lookAndFeel.drawRotarySlider(g, 0, 0, w, h, position, start, end, slider);
        });
    };
    const float turn = juce::MathConstants<float>::twoPi;
    const juce::Colour grey(149, 149, 149), accent(219, 39, 39), dot(3, 3, 3);

    // 60 x 60: ring of radius 28.5 and width 3 around (30, 30), body
    // (6, 6, 48, 48), dot of diameter 9 at 16.29 from the centre.
    const auto up = rotary(60, 60, 0.0f, 0.0f, turn);
    // Going down from the top, the ring spans 30 - 30 = 0 to 30 - 27 = 3, the gap runs to 6 and
    // the body starts there. The probes at y = 1, 4 and 7 take one pixel from each.
    EXPECT_EQ(rgba(Corvane::test::colourAt(up, 29, 1)), rgba(accent));
    EXPECT_TRUE(Corvane::test::colourAt(up, 29, 4).isTransparent());
    EXPECT_EQ(rgba(Corvane::test::colourAt(up, 29, 7)), rgba(grey));
    EXPECT_EQ(rgba(Corvane::test::colourAt(up, 7, 29)), rgba(grey));
    // The dot's centre is at 30 - 16.29 = 13.71, so y = 13 falls inside it, while y = 45 on the
    // opposite side must still be plain body.
    EXPECT_EQ(rgba(Corvane::test::colourAt(up, 29, 13)), rgba(dot));
    EXPECT_EQ(rgba(Corvane::test::colourAt(up, 29, 45)), rgba(grey));
    const auto upDot = Corvane::test::boundsOfColour(up, dot, 40);
    EXPECT_NEAR(upDot.toFloat().getCentreX(), 30.0f, 0.6f);
    EXPECT_NEAR(upDot.toFloat().getCentreY(), 30.0f - 16.29f, 0.6f);
    EXPECT_NEAR(upDot.getWidth(), 9, 1);

    // Half way round a full turn: straight down.
    const auto down = rotary(60, 60, 0.5f, 0.0f, turn);
    const auto downDot = Corvane::test::boundsOfColour(down, dot, 40);
    EXPECT_NEAR(downDot.toFloat().getCentreY(), 30.0f + 16.29f, 0.6f);
    EXPECT_NEAR(downDot.toFloat().getCentreX(), 30.0f, 0.6f);

    // 80 x 40: the body is (8, 8, 64, 24).
    const auto wide = rotary(80, 40, 0.3f, 0.0f, turn);
    // Pale edge pixels keep the body's grey at a low alpha, so any alpha above 0 counts and the
    // channels may be off by 2. The margin is a tenth of the width on every side here: 8 for 80,
    // as it was 6 for 60.
    const auto body = Corvane::test::boundsOfPixels(wide, [&](juce::Colour c) {
        return c.getAlpha() > 0 && std::abs(c.getRed() - 149) <= 2 && std::abs(c.getGreen() - 149) <= 2;
    });
    EXPECT_EQ(body, juce::Rectangle<int>(8, 8, 64, 24));
}

// A slider tall enough to meet the thumb and track caps at design size, as
// the cabinet's pan sliders are: a view that shows it zoomed tells the look
// its zoom, and both caps grow with it.
TEST_F(LookAndFeelTest, TallLinearSliderThumbAndTrackGrowWithTheViewScale)
{
    // Builds the slider at a zoomed size and returns both the radius the look reports and the
    // picture it draws, so that the two can be checked against the same zoom. At 0.55 the 140 x 36
    // slider becomes 77 x 20.
    const auto drawAt = [&](float scale, bool tellScale) {
        const int width = juce::roundToInt(140.0f * scale), height = juce::roundToInt(36.0f * scale);
        juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        colour(slider, width, height);
        // Size alone can't tell the look about the zoom, since a tall slider and a zoomed one look
        // alike to it; the property carries that.
        if (tellScale)
            slider.getProperties().set(LookAndFeelProperties::viewScale, scale);
        const int radius = lookAndFeel.getSliderThumbRadius(slider);
        const auto image = Corvane::test::paintInto(width, height, [&](juce::Graphics& g) {
            // At a quarter of the width the thumb leaves a long stretch of blue track to measure.
            lookAndFeel.drawLinearSlider(g, 0, 0, width, height, 0.25f * static_cast<float>(width), 0.0f, 0.0f,
                                         juce::Slider::LinearHorizontal, slider);
        });
        return std::make_pair(radius, image);
    };
    // Stricter than reddish: half-covered edges and the ring's colour are left out, so the bounds
    // follow the solid part of each shape.
    const auto red = [](juce::Colour c) { return c.getAlpha() > 128 && c.getRed() > 150 && c.getGreen() < 80; };
    const auto blue = [](juce::Colour c) { return c.getAlpha() > 128 && c.getBlue() > 150 && c.getRed() < 80; };

    // At design size the caps hold, with or without the zoom told.
    const auto [plainRadius, plain] = drawAt(1.0f, false);
    const auto [oneRadius, one] = drawAt(1.0f, true);
    EXPECT_EQ(plainRadius, 12);
    EXPECT_EQ(oneRadius, 12);
    EXPECT_EQ(lookandfeel_test::differingPixels(plain, one), 0);
    const auto thumbOne = Corvane::test::boundsOfPixels(one, red);
    const auto trackOne = Corvane::test::boundsOfPixels(one, blue);
    ASSERT_FALSE(thumbOne.isEmpty());
    EXPECT_NEAR(trackOne.getHeight(), 6, 1);

    // The radii are the cap of 12 times the zoom, rounded: 12 x 0.55 = 6.6 gives 7, then 24 and
    // 18.
    const struct
    {
        float scale;
        int radius;
    } rows[] = { { 0.55f, 7 }, { 2.0f, 24 }, { 1.5f, 18 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.scale);
        const auto [radius, image] = drawAt(row.scale, true);
        EXPECT_EQ(radius, row.radius);
        const auto thumb = Corvane::test::boundsOfPixels(image, red);
        const auto track = Corvane::test::boundsOfPixels(image, blue);
        // The ring over the thumb's edge rounds the red part by up to a pixel each side.
        EXPECT_NEAR(thumb.getHeight(), row.scale * static_cast<float>(thumbOne.getHeight()), 2.5f);
        EXPECT_NEAR(thumb.getWidth(), row.scale * static_cast<float>(thumbOne.getWidth()), 2.5f);
        EXPECT_NEAR(track.getHeight(), row.scale * static_cast<float>(trackOne.getHeight()), 1.5f);
    }

    // A zoom that makes no sense leaves the caps as at design size.
    for (const double bad : { 0.0, -2.0, std::nan("") })
    {
        juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setSize(140, 36);
        // Used as a plain factor, 0 would shrink the cap to nothing, -2 would turn it negative and
        // NaN would spread through the arithmetic. NaN also fails every ordered comparison, so a
        // test such as "less than or equal to 0" alone would let it through.
        slider.getProperties().set(LookAndFeelProperties::viewScale, bad);
        EXPECT_EQ(lookAndFeel.getSliderThumbRadius(slider), 12) << bad;
    }
}
