#pragma once

#include <juce_graphics/juce_graphics.h>

// The kit's vector icons, each a new path in units where the icons span about
// x 160 to 800 and y -800 to -160 (y grows downward). Only their proportions
// matter: a vector icon button scales its path to fit.
namespace StockIcons
{
// A trash can in outline: lid with a handle, a hollow body with rounded lower
// corners and two filled bars inside.
juce::Path createDeleteIconPath();
// A pencil in outline from the lower left to the upper right, with a rounded
// cap and a stroke between cap and shaft.
juce::Path createRenameIconPath();
// Three filled bars of equal length.
juce::Path createMenuIconPath();
// The publisher's mark: a ring around a chevron.
juce::Path createPublisherLogoPath();
} // namespace StockIcons
