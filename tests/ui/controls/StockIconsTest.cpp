/*
 * Checks the icon paths by geometry alone, without drawing them: bounding boxes give the extents,
 * and point queries tell filled parts from hollow ones. The coordinates run from about 160 to 800
 * across and from about -800 to -160 down, so the top of an icon has the more negative y.
 */
#include "ui/controls/StockIcons.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct Extent
{
    const char* name;
    std::function<juce::Path()> create;
    // The values are edges, not a position and size, and top is the smaller number because y grows
    // downwards.
    float left, right, top, bottom;
};

// Within 1 % of the icons' span of about 640 units.
constexpr float tolerance = 6.4f;
} // namespace

TEST(StockIcons, EachPathSpansItsExtent)
{
    const Extent rows[] = {
        { "delete", StockIcons::createDeleteIconPath, 201.0f, 759.1f, -789.6f, -161.1f },
        { "rename", StockIcons::createRenameIconPath, 161.2f, 798.8f, -798.6f, -161.1f },
        { "menu", StockIcons::createMenuIconPath, 161.1f, 798.8f, -690.0f, -270.1f },
        { "publisher logo", StockIcons::createPublisherLogoPath, 160.0f, 800.0f, -800.0f, -160.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto bounds = row.create().getBounds();
        EXPECT_NEAR(bounds.getX(), row.left, tolerance);
        EXPECT_NEAR(bounds.getRight(), row.right, tolerance);
        EXPECT_NEAR(bounds.getY(), row.top, tolerance);
        EXPECT_NEAR(bounds.getBottom(), row.bottom, tolerance);
    }
}

TEST(StockIcons, MenuBarsLieInTheirRowsAndNowhereElse)
{
    const auto menu = StockIcons::createMenuIconPath();
    // Each pair is a bar's top and bottom edge. The first bar is probed along its middle, y =
    // -674.85, near both ends and at the centre.
    const float bars[][2] = { { -690.0f, -659.8f }, { -495.1f, -465.0f }, { -300.4f, -270.1f } };
    for (const auto& bar : bars)
    {
        SCOPED_TRACE(bar[0]);
        const float middle = (bar[0] + bar[1]) / 2.0f;
        for (float x : { 200.0f, 480.0f, 760.0f })
            EXPECT_TRUE(menu.contains(x, middle));
        // Two units beyond either edge must already be empty, which pins the bar's thickness more
        // tightly than the tolerance used for the extents.
        EXPECT_FALSE(menu.contains(480.0f, bar[0] - 2.0f));
        EXPECT_FALSE(menu.contains(480.0f, bar[1] + 2.0f));
    }
    // The gaps between the bars are empty from end to end.
    for (float y = -655.0f; y < -500.0f; y += 5.0f)
        EXPECT_FALSE(menu.contains(480.0f, y)) << y;
    for (float y = -460.0f; y < -305.0f; y += 5.0f)
        EXPECT_FALSE(menu.contains(480.0f, y)) << y;
}

TEST(StockIcons, DeleteIconIsHollowWithTwoFilledBars)
{
    const auto bin = StockIcons::createDeleteIconPath();
    // Filled points are paired with hollow ones beside them, so a solid silhouette would fail as
    // surely as a missing bar. The bars lie 69 units either side of the centre, x = 480, and the
    // walls 218.
    const struct
    {
        const char* where;
        float x, y;
        bool filled;
    } rows[] = {
        { "left bar", 411.0f, -460.0f, true },
        { "right bar", 549.0f, -460.0f, true },
        { "left bar, near its top", 411.0f, -645.0f, true },
        { "right bar, near its bottom", 549.0f, -280.0f, true },
        { "hollow between the bars", 480.0f, -460.0f, false },
        { "hollow left of the bars", 340.0f, -460.0f, false },
        { "hollow right of the bars", 620.0f, -460.0f, false },
        { "hollow below the bars", 480.0f, -240.0f, false },
        { "left wall", 262.0f, -460.0f, true },
        { "right wall", 698.0f, -460.0f, true },
        { "floor", 480.0f, -180.0f, true },
        { "lid", 480.0f, -690.0f, true },
        { "handle", 390.0f, -770.0f, true },
        { "the handle's opening", 480.0f, -730.0f, false },
        { "outside a rounded lower corner", 245.0f, -165.0f, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(bin.contains(row.x, row.y), row.filled) << row.where;
}

TEST(StockIcons, PencilRunsFromLowerLeftToUpperRight)
{
    const auto pencil = StockIcons::createRenameIconPath();
    // The outline crosses the diagonal; the corners off the diagonal stay empty.
    EXPECT_FALSE(pencil.contains(200.0f, -760.0f));
    EXPECT_FALSE(pencil.contains(760.0f, -200.0f));
    // This point lies about 17 units inside the lower left corner of the extent, where the tip is.
    EXPECT_TRUE(pencil.contains(178.0f, -178.0f));
    // Drawn as an outline: the shaft's middle is empty.
    EXPECT_FALSE(pencil.contains(480.0f, -480.0f));
}
