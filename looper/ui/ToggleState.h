#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VorloUI
{
/** The product's look-and-feel fills a text button with its own button
    colour whatever the toggle state, so a toggle that is on takes its on
    colour as that colour until it is off again. */
void showToggleState(juce::Button& button);
} // namespace VorloUI
