#pragma once

#include <juce_graphics/juce_graphics.h>

/** The looper views' own colours: a ladder of dark greys, a pale text grey
    and one accent. Each entry is made on first use and never changes. */
namespace VorloPalette
{
const juce::Colour& getAccentColour();
const juce::Colour& getBackgroundColour();
const juce::Colour& getBlackColour();
const juce::Colour& getPanelColour();
const juce::Colour& getWhiteColour();
const juce::Colour& getTextColour();
const juce::Colour& getControlBackgroundColour();
} // namespace VorloPalette
