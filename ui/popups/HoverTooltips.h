#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tooltips of a component and of what it holds, shown after the pointer
// rested on a control for a while, drawn by the look-and-feel as JUCE's
// tooltip window draws them. Driven by the area's own mouse events: a JUCE
// tooltip window asks the display server where the pointer is about 18
// times a second for as long as it exists, which kept every idle editor
// talking to the server. Message thread only.
class HoverTooltips : private juce::MouseListener, private juce::Timer
{
public:
    // The tip is a child of area, shown after delayMs of hovering.
    HoverTooltips(juce::Component& area, int delayMs);
    ~HoverTooltips() override;

    // The tip shown now, empty while none is.
    juce::String getTipShowing() const;

private:
    class Tip : public juce::Component
    {
    public:
        Tip();
        void paint(juce::Graphics& g) override;
        juce::String text;
    };

    void mouseEnter(const juce::MouseEvent& e) override { hovered(e); }
    void mouseMove(const juce::MouseEvent& e) override { hovered(e); }
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

    void hovered(const juce::MouseEvent& e);
    void dismiss();

    juce::Component& area;
    const int delayMs;
    juce::Component::SafePointer<juce::Component> under;
    juce::Point<int> at;
    Tip tip;
};
