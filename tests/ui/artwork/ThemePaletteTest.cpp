#include "ui/lookandfeel/Theme.h"
#include "ui/lookandfeel/ThemePalette.h"

#include <gtest/gtest.h>

// The artwork is drawn from the plain numbers; the program paints with Theme.
// A palette change must reach both, or the pictures show a seam.
TEST(ThemePalette, NumbersMatchTheThemeColours)
{
    struct Row
    {
        const char* name;
        std::uint32_t number;
        const juce::Colour& colour;
    };
    const Row rows[] = {
        {"accent", ThemePalette::accent, Theme::getAccentColour()},
        {"grey", ThemePalette::grey, Theme::getGreyColour()},
        {"background", ThemePalette::background, Theme::getBackgroundColour()},
        {"black", ThemePalette::black, Theme::getBlackColour()},
        {"surface", ThemePalette::surface, Theme::getSurfaceColour()},
        {"popup background", ThemePalette::popupBackground, Theme::getPopupBackgroundColour()},
        {"text", ThemePalette::text, Theme::getTextColour()},
        {"dimmed text", ThemePalette::dimmedText, Theme::getDimmedTextColour()},
        {"widget background", ThemePalette::widgetBackground, Theme::getWidgetBackgroundColour()},
        {"raised surface", ThemePalette::raisedSurface, Theme::getRaisedSurfaceColour()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(juce::Colour(row.number).toString(), row.colour.toString()) << row.name;
}
