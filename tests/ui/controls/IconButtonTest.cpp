/*
 * Paints icon buttons into images and checks chosen pixels and colour bounds against worked-out
 * geometry, so a change in layout, scale or colour shows up as a wrong coordinate. Where the
 * look-and-feel has a say in the result, the expected colour comes from a reference button painted
 * the same way or from the fixture's lookAndFeel, not from a fixed value. Buttons get their size
 * from the icon they are given or from setSize. The coordinates hold for that size alone, so a
 * test that changes one must rework the other.
 */
#include "ButtonsFixture.h"

#include "ui/controls/IconButton.h"
#include "ui/controls/MultiIconButton.h"
#include "ui/controls/StockButtons.h"
#include "ui/controls/VectorIconButton.h"

using namespace controls_test;
using namespace buttons_test;
using Corvane::test::paintComponent;

TEST_F(ControlsTest, IconButtonBadgeIsADotCutOutOfTheIcon)
{
    // The button takes its 40 x 30 size from the icon. The two size assertions stop the test early
    // if that fails, because every coordinate further down assumes it.
    IconButton button(solidImage(40, 30, juce::Colours::white), 1.0f, "");
    // Same size but no icon: its pixels tell what the background looks like wherever the badge
    // cuts the icon away.
    IconButton bare("");
    bare.setSize(40, 30);
    ASSERT_EQ(button.getWidth(), 40);
    ASSERT_EQ(button.getHeight(), 30);
    button.setNotificationBadgeColour(juce::Colours::lime);
    button.setNotificationBadgeVisible(true);
    const auto image = paintComponent(button);
    const auto reference = paintComponent(bare);

    // Dot of diameter 7.5 around (30, 7.5).
    const auto dot = Corvane::test::boundsOfPixels(image, [](juce::Colour c) { return c.getGreen() > c.getRed() + 40; });
    // White has equal green and red, so the filter skips the icon and keeps pixels that are
    // clearly lime. The margin of 40 also drops edge pixels with a faint tint.
    EXPECT_NEAR(dot.toFloat().getCentreX(), 30.0f, 0.5f);
    EXPECT_NEAR(dot.toFloat().getCentreY(), 7.5f, 0.5f);
    // Counting its partly covered edge pixels: 26.25 to 33.75 touches 8 columns.
    EXPECT_NEAR(static_cast<float>(dot.getWidth()), 7.5f, 1.0f);
    EXPECT_NEAR(static_cast<float>(dot.getHeight()), 7.5f, 1.0f);
    // The ring between radius 3.75 and 5.625 shows the background, not the icon.
    for (const auto& [x, y] : { std::pair { 34, 7 }, { 25, 7 }, { 29, 2 }, { 29, 12 } })
        EXPECT_EQ(pixel(image, x, y), pixel(reference, x, y)) << x << ", " << y;
    // Further out the icon is whole.
    for (const auto& [x, y] : { std::pair { 37, 7 }, { 22, 7 }, { 29, 15 }, { 10, 20 } })
        EXPECT_EQ(pixel(image, x, y), juce::Colours::white) << x << ", " << y;
}

// Tints the icon, then takes the tint off again. The original colours must come back, so tinting
// may not overwrite the stored picture.
TEST_F(ControlsTest, IconButtonTintDrawsASilhouette)
{
    IconButton button(asymmetricIcon(20), 1.0f, "");
    button.setIconTint(true, juce::Colours::lime);
    const auto image = paintComponent(button);
    // The points fall on the yellow corner, the red left side and the blue right side, so a tint
    // that let any source colour through would fail at one of them.
    for (const auto& [x, y] : { std::pair { 2, 2 }, { 5, 15 }, { 15, 5 }, { 15, 15 } })
        EXPECT_EQ(pixel(image, x, y), juce::Colours::lime) << x << ", " << y;
    // Lime is passed again with the flag off, which shows that the flag decides and not the
    // colour.
    button.setIconTint(false, juce::Colours::lime);
    const auto plain = paintComponent(button);
    EXPECT_EQ(pixel(plain, 2, 2), juce::Colours::yellow);
    EXPECT_EQ(pixel(plain, 15, 15), juce::Colours::blue);
}

TEST_F(ControlsTest, IconScalesIgnoreNegativeValues)
{
    // Both buttons start at 0.5, so an expected 0.5 means the new scale was refused. Zero is
    // accepted, and 1.2 shows that there is no cap at 1.
    const struct
    {
        const char* call;
        float scale, expected;
    } rows[] = {
        { "setIcon", -1.0f, 0.5f },
        { "setIcon", 0.0f, 0.0f },
        { "setIcon", 0.8f, 0.8f },
        { "setIconScale", -0.1f, 0.5f },
        { "setIconScale", 1.2f, 1.2f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.call << " " << row.scale);
        const auto first = solidImage(20, 20, juce::Colours::red);
        const auto second = solidImage(20, 20, juce::Colours::blue);
        IconButton icon(first, 0.5f, "");
        VectorIconButton vector("");
        // The empty path is there just to carry the starting scale of 0.5, matching the one the
        // icon button gets in its constructor.
        vector.setIconPath(juce::Path(), 0.5f);
        if (juce::String(row.call) == "setIcon")
        {
            // With -1 the two arguments part ways: the blue picture replaces the red one while the
            // scale stays at 0.5.
            icon.setIcon(second, row.scale);
            juce::Path square;
            square.addRectangle(0, 0, 1, 1);
            vector.setIconPath(square, row.scale);
        }
        else
        {
            icon.setIconScale(row.scale);
            vector.setIconScale(row.scale);
        }
        EXPECT_FLOAT_EQ(icon.getIconScale(), row.expected);
        EXPECT_FLOAT_EQ(vector.getIconScale(), row.expected);
        // setIcon stores the picture whatever the scale.
        if (juce::String(row.call) == "setIcon" && row.expected > 0.0f)
        {
            // Around the middle of the 20 x 20 button the icon covers 5 to 15 at scale 0.5 and 2
            // to 18 at 0.8, so (10, 10) lies inside both. At scale 0 there is no icon area to
            // sample, hence the condition.
            EXPECT_EQ(pixel(paintComponent(icon), 10, 10), juce::Colours::blue);
        }
    }
}

TEST_F(ControlsTest, UpAndDownTurnTheirPictureAQuarterClockwise)
{
    const auto icon = asymmetricIcon(40);
    ButtonPrev prev;
    ButtonUp up;
    ButtonNext next;
    ButtonDown down;
    // The casts give the braced list a single element type; a range-for cannot deduce one from
    // four different pointer types.
    for (IconButton* b : { static_cast<IconButton*>(&prev), static_cast<IconButton*>(&up),
                           static_cast<IconButton*>(&next), static_cast<IconButton*>(&down) })
    {
        // The stock scale has to be read before setIcon, which replaces it with 1.
        EXPECT_FLOAT_EQ(b->getIconScale(), 0.75f);
        // At scale 1 the 40 x 40 picture fills the 40 x 40 button, so button pixels and icon
        // pixels share their coordinates.
        b->setIcon(icon, 1.0f);
        b->setSize(40, 40);
    }
    for (const auto& [straight, turned] : { std::pair<IconButton*, IconButton*> { &prev, &up }, { &next, &down } })
    {
        const auto a = paintComponent(*straight);
        const auto b = paintComponent(*turned);
        // Yellow starts top left and turns to the top right; red (left) turns to the top.
        EXPECT_EQ(pixel(a, 4, 4), juce::Colours::yellow);
        // A clockwise quarter turn takes (x, y) to (39 - y, x): (4, 4) lands on (35, 4), and (8,
        // 19) in the red part lands on (20, 8).
        EXPECT_EQ(pixel(b, 35, 4), juce::Colours::yellow);
        EXPECT_EQ(pixel(b, 20, 8), juce::Colours::red);
        EXPECT_EQ(pixel(b, 20, 32), juce::Colours::blue);
        // Every pixel of the turned picture is the straight one's, a quarter turn on.
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (! Corvane::test::coloursMatch(b.getPixelAt(39 - y, x), a.getPixelAt(x, y), 2))
                    ++differing;
        // Eight of the 1600 pixels may be off by more than the colour tolerance of 2, which leaves
        // a little room for blending where colours meet.
        EXPECT_LE(differing, 8);
    }
}

// Follows the index from "no icon" (-1) through adding icons to choosing among them. An index
// outside the list must leave the current choice alone, and painting must follow the index.
TEST_F(ControlsTest, MultiIconButtonChoosesAmongItsIcons)
{
    MultiIconButton button(1.0f, "");
    button.setSize(20, 20);
    button.setBackgroundColours(juce::Colours::darkgrey, juce::Colours::grey, 0.0f);
    EXPECT_EQ(button.getCurrentIconIndex(), -1);
    // With an empty list even 0 is out of range, so the index stays at -1.
    button.setCurrentIconIndex(0);
    EXPECT_EQ(button.getCurrentIconIndex(), -1);
    // Before any icon only the backgrounds draw: the look-and-feel's, then its own.
    juce::TextButton plain("");
    plain.setSize(20, 20);
    // Both fills are made transparent so that this reference holds just what the look-and-feel
    // draws besides them. The expected colour then lays dark grey over that pixel by pixel.
    plain.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    plain.setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    const auto expected = paintComponent(plain);
    const auto empty = paintComponent(button);
    for (const auto& [x, y] : { std::pair { 10, 10 }, { 2, 2 }, { 17, 17 } })
        EXPECT_EQ(pixel(empty, x, y), expected.getPixelAt(x, y).overlaidWith(juce::Colours::darkgrey)) << x << ", " << y;

    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };
    for (const auto& c : colours)
        button.addIcon(solidImage(30, 16, c));
    // Adding icons replaces the 20 x 20 size set earlier with the icon's 30 x 16, and the index
    // moves from -1 to the first icon.
    EXPECT_EQ(button.getWidth(), 30);
    EXPECT_EQ(button.getHeight(), 16);
    EXPECT_EQ(button.getCurrentIconIndex(), 0);

    // The rows build on each other: after 2 is chosen, the bad values 5, -1 and 3 must all leave
    // it at 2. The 3 is the tightest case, one past the last valid index. Reordering the rows
    // changes what they expect.
    const struct
    {
        int index, expected;
    } rows[] = { { 2, 2 }, { 5, 2 }, { -1, 2 }, { 3, 2 }, { 1, 1 }, { 0, 0 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.index);
        button.setCurrentIconIndex(row.index);
        EXPECT_EQ(button.getCurrentIconIndex(), row.expected);
        // (15, 8) is the middle of the 30 x 16 button, and each icon is one solid colour, so a
        // single pixel tells which one was drawn.
        EXPECT_EQ(pixel(paintComponent(button), 15, 8), colours[row.expected]);
    }
    // A click does not toggle it.
    leftClick(button);
    EXPECT_FALSE(button.getToggleState());
}

// Runs through both toggle states, with and without colours set on the button itself. A colour set
// on the button wins over the look-and-feel's, and the toggle state picks between the on and off
// ids.
TEST_F(ControlsTest, VectorIconFillsItsSquareInTheTextColours)
{
    juce::Path square;
    square.addRectangle(0, 0, 10, 10);
    const struct
    {
        bool on, coloursOnButton;
    } rows[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "on " << row.on << " own colours " << row.coloursOnButton);
        VectorIconButton button("");
        // The sides differ on purpose: the result shows that the shorter one, 40, sets the icon's
        // size.
        button.setSize(60, 40);
        button.setIconPath(square, 0.5f);
        if (row.coloursOnButton)
        {
            button.setColour(juce::TextButton::textColourOffId, juce::Colours::lime);
            button.setColour(juce::TextButton::textColourOnId, juce::Colours::magenta);
        }
        if (row.on)
            leftClick(button); // a click toggles it
        EXPECT_EQ(button.getToggleState(), row.on);
        const auto id = row.on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
        const auto expected = row.coloursOnButton ? (row.on ? juce::Colours::magenta : juce::Colours::lime)
                                                  : lookAndFeel.findColour(id);
        // The 20-pixel square starts at x = (60 - 20) / 2 = 20 and y = (40 - 20) / 2 = 10. The
        // path is 10 units wide, so it has been scaled up to fit.
        const auto image = paintComponent(button);
        // The square of side min(60, 40) x 0.5 = 20 around the middle.
        EXPECT_EQ(Corvane::test::boundsOfColour(image, expected, 2), juce::Rectangle<int>(20, 10, 20, 20));
        // Bounds alone would also match a hollow outline; the middle pixel shows that the shape is
        // filled.
        EXPECT_EQ(pixel(image, 30, 20), expected);
    }
}

TEST_F(ControlsTest, StockVectorButtonsCarryTheirIcons)
{
    // The buttons are held through their common base class so that one loop can check them all.
    const struct
    {
        const char* name;
        std::unique_ptr<VectorIconButton> button;
        float scale;
    } rows[] = {
        { "delete", std::make_unique<ButtonDelete>(), 0.7f },
        { "rename", std::make_unique<ButtonRename>(), 0.65f },
        { "menu", std::make_unique<ButtonMenu>(), 0.65f },
        { "publisher logo", std::make_unique<ButtonPublisherLogo>(), 0.65f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh stock button has no size of its own, so whoever uses it has to set one before it
        // can show anything.
        EXPECT_EQ(row.button->getWidth(), 0);
        EXPECT_FLOAT_EQ(row.button->getIconScale(), row.scale);
        EXPECT_TRUE(row.button->getButtonText().isEmpty());
        // At 100 x 100 the scale reads as pixels: 0.7 asks for ink about 70 long, and the
        // tolerance lets 68 to 72 pass.
        row.button->setSize(100, 100);
        const auto image = paintComponent(*row.button);
        // The wide colour tolerance of 30 takes in more of the blended edge pixels, which keeps
        // the measured ink close to the real outline.
        const auto ink = Corvane::test::boundsOfColour(image, lookAndFeel.findColour(juce::TextButton::textColourOffId), 30);
        // The icon fills the square of side 100 x scale, whichever way is longer.
        EXPECT_NEAR(static_cast<float>(juce::jmax(ink.getWidth(), ink.getHeight())), 100.0f * row.scale, 2.0f);
        EXPECT_NEAR(static_cast<float>(ink.getCentreX()), 50.0f, 2.0f);
        EXPECT_NEAR(static_cast<float>(ink.getCentreY()), 50.0f, 2.0f);
    }
}
