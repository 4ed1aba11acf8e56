#pragma once

#include "ui/lookandfeel/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

// The look-and-feel's palette as the artwork paints it, so the pictures sit
// on the program's own panels without a seam.
namespace Artwork::Palette
{
inline juce::Colour accent() { return juce::Colour(ThemePalette::accent); }
inline juce::Colour grey() { return juce::Colour(ThemePalette::grey); }
inline juce::Colour background() { return juce::Colour(ThemePalette::background); }
inline juce::Colour popupBackground() { return juce::Colour(ThemePalette::popupBackground); }
inline juce::Colour text() { return juce::Colour(ThemePalette::text); }
inline juce::Colour widgetBackground() { return juce::Colour(ThemePalette::widgetBackground); }
inline juce::Colour raisedSurface() { return juce::Colour(ThemePalette::raisedSurface); }
} // namespace Artwork::Palette
