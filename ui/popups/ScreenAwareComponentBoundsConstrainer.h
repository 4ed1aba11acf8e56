#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor window's constrainer: while the window is resized it never grows
// beyond the given share of the user area of the display it is on, on top of
// the maximum size its owner configured.
class ScreenAwareComponentBoundsConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit ScreenAwareComponentBoundsConstrainer(float maxScreenFraction);
    ~ScreenAwareComponentBoundsConstrainer() override;

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;

    float getMaxScreenFraction() const noexcept { return maxScreenFraction; }

private:
    float maxScreenFraction;
};
