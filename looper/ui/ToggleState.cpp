/*
 * Copies a button's on colour over its normal colour while it is toggled on, and removes that copy
 * otherwise.
 */
#include "looper/ui/ToggleState.h"

namespace VorloUI
{
void showToggleState(juce::Button& button)
{
    // A toggle with no on colour of its own counts as unlit, so it keeps the look-and-feel's
    // colour.
    const bool lit = button.getToggleState() && button.isColourSpecified(juce::TextButton::buttonOnColourId);
    if (lit)
        button.setColour(juce::TextButton::buttonColourId, button.findColour(juce::TextButton::buttonOnColourId));
    else
        button.removeColour(juce::TextButton::buttonColourId);
}
} // namespace VorloUI
