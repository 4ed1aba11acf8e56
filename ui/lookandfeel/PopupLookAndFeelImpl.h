#pragma once

#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

// The style of the product's popups: transparent pill buttons whose outline
// turns red while they are on.
class PopupLookAndFeelImpl : public PraxelLookAndFeelImpl
{
public:
    PopupLookAndFeelImpl();
    ~PopupLookAndFeelImpl() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PopupLookAndFeelImpl)
};
