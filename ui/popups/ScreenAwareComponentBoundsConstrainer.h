#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor window's constrainer: while the window is resized it never grows
// beyond the given share of the user area of the display it is on, on top of
// the maximum size its owner configured. When told the component it sizes,
// the window around that component (a title bar, a notification bar) needs
// room in the user area as well.
class ScreenAwareComponentBoundsConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit ScreenAwareComponentBoundsConstrainer(float maxScreenFraction);
    ~ScreenAwareComponentBoundsConstrainer() override;

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;

    float getMaxScreenFraction() const noexcept { return maxScreenFraction; }

    void setConstrainedComponent(juce::Component* component) noexcept { constrained = component; }

    // What the window around a component adds to its size: nothing when the
    // component is a window of its own.
    static juce::Point<int> getWindowExtra(const juce::Component& component);

private:
    float maxScreenFraction;
    juce::Component::SafePointer<juce::Component> constrained;
};
