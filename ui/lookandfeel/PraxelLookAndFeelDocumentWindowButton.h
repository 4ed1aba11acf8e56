#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A title-bar button of the standalone window: a light symbol on the window's
// widget background, red behind it while hovered.
class PraxelLookAndFeelDocumentWindowButton : public juce::Button
{
public:
    PraxelLookAndFeelDocumentWindowButton(const juce::String& name, juce::Colour glyphColour,
                                          juce::Colour highlightColour, const juce::Path& normalShape,
                                          const juce::Path& toggledShape);
    ~PraxelLookAndFeelDocumentWindowButton() override;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour glyphColour;
    juce::Colour highlightColour;
    juce::Path normalShape;
    juce::Path toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PraxelLookAndFeelDocumentWindowButton)
};
