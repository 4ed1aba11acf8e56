/*
 * Checks how a look-and-feel draws popup menus, down to single pixels. drawItem turns an Item,
 * which bundles the flags and texts that drawPopupMenuItem takes, into an image of just that row,
 * and the tests look at where its ink falls and at chosen colours. The item starts at the image's
 * top left, so expected coordinates are offsets inside the item. The background and the section
 * header are painted directly, and the header is compared with a reference image.
 */
#include "LookAndFeelFixture.h"

using lookandfeel_test::differingPixels;
using lookandfeel_test::inkBounds;
using lookandfeel_test::LookAndFeelTest;
using lookandfeel_test::mostOpaquePixel;
using lookandfeel_test::rgba;

namespace
{
struct Item
{
    // Not explicit, so a braced string can stand for an item, as in drawItem(..., { "HHHHHHHH" });
    // the default argument gives an item with no text.
    Item(juce::String itemText = {}) : text(std::move(itemText)) {}

    juce::String text;
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    juce::String shortcut;
};

juce::Image drawItem(juce::LookAndFeel& lookAndFeel, int width, int height, const Item& item)
{
    return Corvane::test::paintInto(width, height, [&](juce::Graphics& g) {
        lookAndFeel.drawPopupMenuItem(g, { 0, 0, width, height }, item.separator, item.active, item.highlighted,
                                      item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
    });
}
} // namespace

TEST_F(LookAndFeelTest, PopupMenuFontAndBackground)
{
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 16.0f);
    EXPECT_TRUE(lookandfeel_test::sameFace(lookAndFeel.getPopupMenuFont(), Theme::getRegularFont()));
    const auto image = Corvane::test::paintInto(50, 40, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 50, 40); });
    EXPECT_EQ(Corvane::test::boundsOfColour(image, juce::Colour(22, 22, 22)), juce::Rectangle<int>(0, 0, 50, 40));
}

TEST_F(LookAndFeelTest, PopupMenuSeparatorIsOneFaintRowInset5)
{
    struct Row
    {
        int width, height;
        // The inked box expected, 5 in from either side: 100 wide leaves 90, and 40 wide leaves
        // 30.
        juce::Rectangle<int> line;
    };
    // 10 x 0.5 - 0.5 = 4.5 rounds to the even 4; 11 high: 5 rows down.
    const Row rows[] = { { 100, 10, { 5, 4, 90, 1 } }, { 100, 11, { 5, 5, 90, 1 } }, { 40, 1, { 5, 0, 30, 1 } } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        Item separator;
        separator.separator = true;
        const auto image = drawItem(lookAndFeel, row.width, row.height, separator);
        EXPECT_EQ(inkBounds(image), row.line);
        const auto c = Corvane::test::colourAt(image, row.line.getX() + 1, row.line.getY());
        // At this alpha 224 is stored as about 67, and one stored step is worth 255 / 76, about
        // 3.4, when scaled back. The tolerance of 4 below covers one such step.
        EXPECT_EQ(c.getAlpha(), 76);
        // Un-premultiplying at alpha 76 costs a few steps of precision.
        EXPECT_TRUE(Corvane::test::coloursMatch(c.withAlpha((juce::uint8) 255), juce::Colour(224, 224, 224), 4))
            << rgba(c);
    }
}

TEST_F(LookAndFeelTest, PopupMenuTickIsASmallDotLeftOfTheText)
{
    Item ticked;
    ticked.ticked = true;
    const auto image = drawItem(lookAndFeel, 200, 24, ticked);
    // Diameter 5.1 centred at (12.7, 11.7).
    const auto dot = inkBounds(image);
    // The item has no text, so the dot is the only ink. It runs from 10.15 to 15.25 across and
    // from 9.15 to 14.25 down, touching six pixels each way from (10, 9).
    EXPECT_EQ(dot, juce::Rectangle<int>(10, 9, 6, 6));
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 12, 11)), rgba(juce::Colour(224, 224, 224)));
}

TEST_F(LookAndFeelTest, PopupMenuItemStatesAndFontFitting)
{
    struct Row
    {
        const char* name;
        Item item;
        bool highlightFill;
        int textAlpha;
    };
    Item plain { "Load preset" };
    Item inactive = plain;
    inactive.active = false;
    Item highlighted = plain;
    highlighted.highlighted = true;
    // Inactive wins over highlighted: the text stays at half alpha and no highlight is filled in.
    Item highlightedInactive = inactive;
    highlightedInactive.highlighted = true;
    const Row rows[] = {
        { "plain", plain, false, 255 },
        { "inactive", inactive, false, 128 },
        { "highlighted", highlighted, true, 255 },
        { "highlighted inactive", highlightedInactive, false, 128 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto image = drawItem(lookAndFeel, 200, 24, row.item);
        // (3, 2) lies in the highlight area (1, 1, 198, 22) and left of the text.
        const auto corner = Corvane::test::colourAt(image, 3, 2);
        if (row.highlightFill)
        {
            EXPECT_TRUE(Corvane::test::coloursMatch(corner, juce::Colour(219, 39, 39).withAlpha((juce::uint8) 128), 2))
                << rgba(corner);
            // The fill is itself ink, from x = 1, so the text checks below would measure it
            // instead of the letters.
            continue;
        }
        EXPECT_TRUE(corner.isTransparent());
        EXPECT_NEAR(mostOpaquePixel(image).getAlpha(), row.textAlpha, 1);
        // The text starts after the icon column: 1 + 5 + 17.
        EXPECT_GE(inkBounds(image).getX(), 23);
    }

    // 16 high leaves 14 for the text: the font shrinks to 14 / 1.3; 40 high keeps 16.
    const auto small = inkBounds(drawItem(lookAndFeel, 300, 16, { "HHHHHHHH" }));
    const auto large = inkBounds(drawItem(lookAndFeel, 300, 40, { "HHHHHHHH" }));
    // 14 / 1.3 is about 10.8, so the ratio is about 0.67; at 40 high, 38 / 1.3 is above 16 and the
    // full size stays. Ink is counted in whole pixels, which weighs more on the short height than
    // on the width of eight letters, hence the wider tolerance here.
    EXPECT_NEAR((float) small.getHeight() / (float) large.getHeight(), (14.0f / 1.3f) / 16.0f, 0.1f);
    EXPECT_NEAR((float) small.getWidth() / (float) large.getWidth(), (14.0f / 1.3f) / 16.0f, 0.05f);
}

TEST_F(LookAndFeelTest, PopupMenuSubMenuArrowAndShortcutSitOnTheRight)
{
    Item withSubMenu { "Bank" };
    withSubMenu.subMenu = true;
    // The clip leaves out the item's text. Its left edge, 150, is added back below to compare in
    // item coordinates.
    const auto arrow = drawItem(lookAndFeel, 200, 24, withSubMenu).getClippedImage({ 150, 0, 50, 24 });
    const auto arrowInk = inkBounds(arrow);
    EXPECT_FALSE(arrowInk.isEmpty());
    // The arrow's strip ends 3 pixels plus the inset before the item's right edge.
    EXPECT_LE(arrowInk.getRight() + 150, 200 - 1 - 5);

    Item withShortcut { "Undo" };
    withShortcut.shortcut = "Ctrl+Z";
    const auto shortcut = inkBounds(drawItem(lookAndFeel, 200, 24, withShortcut).getClippedImage({ 100, 0, 100, 24 }));
    EXPECT_FALSE(shortcut.isEmpty());
    // Comes to 189: the shortcut must reach at least that far right, while the arrow above must
    // not pass 194.
    EXPECT_GE(shortcut.getRight() + 100, 200 - 1 - 5 - 3 - 2);
}

TEST_F(LookAndFeelTest, PopupMenuSectionHeaderIsBoldElevenInAShortBox)
{
    const auto image = Corvane::test::paintInto(200, 20, [&](juce::Graphics& g) {
        lookAndFeel.drawPopupMenuSectionHeader(g, { 0, 0, 200, 20 }, "Factory");
    });
    auto font = Theme::getBoldFont();
    // The images must match exactly, so the reference replaces the bold font's own kerning of
    // 0.075 and height of 14.
    font.setExtraKerningFactor(0.05f);
    font.setHeight(11.0f);
    const auto expected = Corvane::test::paintInto(200, 20, [&](juce::Graphics& g) {
        g.setFont(font);
        g.setColour(lookAndFeel.findColour(juce::PopupMenu::headerTextColourId));
        // The text box is 12 in from either side, 200 - 2 * 12 = 184 wide, and stops 4 rows above
        // the bottom.
        g.drawFittedText("Factory", 12, 0, 184, 16, juce::Justification::centredLeft, 1);
    });
    EXPECT_EQ(differingPixels(image, expected), 0);
    EXPECT_GE(inkBounds(image).getX(), 12);
    EXPECT_LE(inkBounds(image).getBottom(), 16);
}
