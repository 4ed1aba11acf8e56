#pragma once

#include "ui/controls/ConfigurableButton.h"

#include <vector>

// A text button showing one of several bitmap icons over a rounded background
// of its own. Built and tested, but no view of the product places one yet.
class MultiIconButton : public ConfigurableButton<juce::TextButton>
{
public:
    MultiIconButton(float iconScale, const juce::String& name);

    // The first icon sizes the button and becomes the current one.
    void addIcon(const juce::Image& icon);
    void setIconScale(float scale);
    // Ignored for an index that addresses no icon.
    void setCurrentIconIndex(int index);
    // Also clears the look-and-feel's button colours, so only these show.
    void setBackgroundColours(juce::Colour normal, juce::Colour highlighted, float cornerSize);

    int getCurrentIconIndex() const noexcept { return currentIconIndex; }
    int getNumIcons() const noexcept { return static_cast<int>(icons.size()); }

    void paint(juce::Graphics& g) override;

private:
    std::vector<juce::Image> icons;
    int currentIconIndex = -1;
    float iconScale;
    juce::Colour backgroundColour = juce::Colours::transparentBlack;
    juce::Colour backgroundHighlightColour = juce::Colours::transparentBlack;
    float backgroundCornerSize = 0.0f;
};
