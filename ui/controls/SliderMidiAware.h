#pragma once

#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/MidiConfigurableControl.h"
#include "ui/controls/SliderGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's general knob or slider on 0..1, drawn by the look-and-feel: a
// right click opens its configuration menu, ctrl plus right click its value
// label's text field, double-click or alt plus click returns it to the middle,
// and ctrl plus wheel moves it ten times more finely.
class SliderMidiAware : public juce::Slider, public MidiConfigurableControl
{
public:
    // A drag over this many of the window's pixels at scale 1 covers the
    // whole range; it grows with the zoom, whatever the drawing transform.
    static constexpr int fullRangeDragPixels = 250;

    SliderMidiAware(juce::Slider::SliderStyle style, const juce::String& name);

    // The label follows this slider from now on; null is ignored. The label
    // is not owned.
    void setValueLabel(KnobListeningValueLabel* label);
    void setValueLabelWithMapper(KnobListeningValueLabel* label, const Corvane::GenericParameter<double>& mapper);
    KnobListeningValueLabel* getValueLabel() const noexcept { return valueLabel.getComponent(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    juce::Component::SafePointer<KnobListeningValueLabel> valueLabel;
    float wheelSensitivity[2] { 1.0f, 0.1f }; // plain, with ctrl
    SliderGestures gestures { SliderGestures::EditorGesture::exactly };
};
