#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The interface's palette, corner-size rule and fonts, shared by every
// look-and-feel and by widgets and views that draw themselves. Colours and
// typefaces are made once, on first use, and live until exit.
namespace Theme
{
const juce::Colour& getAccentColour();
const juce::Colour& getGreyColour();
const juce::Colour& getBackgroundColour();
const juce::Colour& getBlackColour();
const juce::Colour& getSurfaceColour();
const juce::Colour& getPopupBackgroundColour();
const juce::Colour& getTextColour();
const juce::Colour& getDimmedTextColour();
const juce::Colour& getWidgetBackgroundColour();
const juce::Colour& getRaisedSurfaceColour();
// The unlit part of a level meter, under the accent colour of its level.
const juce::Colour& getMeterBackgroundColour();

// 0.4 of the smaller integer half of the size, at most 8.
float getCornerSize(int width, int height);
float getCornerSize(const juce::Component& component);
float getDefaultCornerSize();
// Corners that make a pill: the smaller integer half of the size.
float getFullyRoundedCornerSize(int width, int height);

// Fonts of height 14 on the embedded Rubik faces, each with its extra kerning.
juce::Font getBoldFont();
juce::Font getItalicFont();
juce::Font getRegularFont();
juce::Font getLightFont();
juce::Font getSemiBoldFont();
// Regular on a typeface object of its own, with wide kerning.
juce::Font getWideRegularFont();

// A filled circle in (0, 0, diameter, diameter), for status dots in menus.
juce::DrawablePath createCircleIcon(float diameter, juce::Colour colour);
} // namespace Theme
