#pragma once

#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

// The red read-out style of the effect editors: salmon outlined buttons and
// red label text.
class DigitalMonitorLookAndFeelImpl : public PraxelLookAndFeelImpl
{
public:
    DigitalMonitorLookAndFeelImpl();
    ~DigitalMonitorLookAndFeelImpl() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DigitalMonitorLookAndFeelImpl)
};
