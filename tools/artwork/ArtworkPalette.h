#pragma once

#include <juce_graphics/juce_graphics.h>

// The look-and-feel's palette as the artwork paints it: the same numbers, so
// the pictures sit on the program's own panels without a seam.
namespace Artwork::Palette
{
inline juce::Colour accent() { return juce::Colour(219, 39, 39); }
inline juce::Colour grey() { return juce::Colour(149, 149, 149); }
inline juce::Colour background() { return juce::Colour(3, 3, 3); }
inline juce::Colour surface() { return juce::Colour(9, 9, 9); }
inline juce::Colour popupBackground() { return juce::Colour(30, 30, 30); }
inline juce::Colour text() { return juce::Colour(224, 224, 224); }
inline juce::Colour dimmedText() { return juce::Colour(179, 179, 179); }
inline juce::Colour widgetBackground() { return juce::Colour(25, 25, 25); }
inline juce::Colour raisedSurface() { return juce::Colour(53, 53, 53); }
// The red of the effect panels' read-outs.
inline juce::Colour readOut() { return juce::Colour(245, 137, 137); }
} // namespace Artwork::Palette
