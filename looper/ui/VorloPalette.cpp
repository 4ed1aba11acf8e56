/*
 * Supplies the looper views' shared colours by reference from function-local statics, so one
 * object serves all callers of an entry and even a static initialiser in another source file may
 * ask for it. A change to the background carries into the panel and control greys, and a change to
 * white into the text colour.
 */
#include "looper/ui/VorloPalette.h"

namespace VorloPalette
{
// Derived entries ask their base first, so the base exists before them.

const juce::Colour& getAccentColour()
{
    static const juce::Colour colour { 201, 92, 125 };
    return colour;
}

const juce::Colour& getBackgroundColour()
{
    static const juce::Colour colour = juce::Colours::black.brighter(0.05f);
    return colour;
}

const juce::Colour& getBlackColour()
{
    static const juce::Colour colour = juce::Colours::black;
    return colour;
}

const juce::Colour& getPanelColour()
{
    static const juce::Colour colour = getBackgroundColour().brighter(0.025f);
    return colour;
}

const juce::Colour& getWhiteColour()
{
    static const juce::Colour colour { 255, 255, 255 };
    return colour;
}

const juce::Colour& getTextColour()
{
    static const juce::Colour colour = getWhiteColour().darker(0.25f);
    return colour;
}

const juce::Colour& getControlBackgroundColour()
{
    static const juce::Colour colour = getBackgroundColour().brighter(0.1f);
    return colour;
}
} // namespace VorloPalette
