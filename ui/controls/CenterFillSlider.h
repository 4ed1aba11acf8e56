#pragma once

#include "ui/controls/MidiConfigurableControl.h"
#include "ui/controls/SliderGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A pill-shaped bar whose fill grows from its centre with the value; dragged
// up and down whatever its orientation, and returns to 0 on double-click.
class CenterFillSlider : public juce::Slider, public MidiConfigurableControl
{
public:
    // A drag over this many of the window's pixels at scale 1 covers the
    // whole range; it grows with the zoom, whatever the drawing transform.
    static constexpr int fullRangeDragPixels = 200;

    // Orientation 0 is horizontal, anything else vertical.
    CenterFillSlider(int orientation, int length, int thickness, const juce::String& name);

    void setBackgroundColour(juce::Colour colour);
    void setFillColour(juce::Colour colour);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    int orientation;
    juce::Colour trackColour { 0xff555555 };
    juce::Colour fillColour { juce::Colours::white };
    SliderGestures gestures { SliderGestures::EditorGesture::containing };
};
