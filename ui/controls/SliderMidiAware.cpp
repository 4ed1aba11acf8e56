#include "ui/controls/SliderMidiAware.h"

#include "ui/controls/SliderDragDistance.h"

// Built without a text box from the start: the toolkit's default one would set
// its text at once, and a label's text change is announced through the message
// queue, which a plug-in's own message thread may deliver while a host's
// thread destroys the slider.
SliderMidiAware::SliderMidiAware(juce::Slider::SliderStyle style, const juce::String& name)
    : juce::Slider(style, juce::Slider::NoTextBox)
{
    setName(name);
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(fullRangeDragPixels);
    setRange(0.0, 1.0, 0.0);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setDoubleClickReturnValue(true, 0.5, juce::ModifierKeys::altModifier);
    setPopupMenuEnabled(false);
}

void SliderMidiAware::setValueLabel(KnobListeningValueLabel* label)
{
    if (label == nullptr)
        return;
    valueLabel = label;
    label->attachToSlider(this);
}

void SliderMidiAware::setValueLabelWithMapper(KnobListeningValueLabel* label,
                                              const Corvane::GenericParameter<double>& mapper)
{
    if (label == nullptr)
        return;
    setValueLabel(label);
    label->setMapper(mapper);
}

void SliderMidiAware::mouseDown(const juce::MouseEvent& e)
{
    if (gestures.mouseDown(*this, e, valueLabel.getComponent()))
        return;
    SliderDragDistance::fit(*this, fullRangeDragPixels);
    juce::Slider::mouseDown(e);
}

void SliderMidiAware::mouseDrag(const juce::MouseEvent& e)
{
    if (! gestures.mouseDrag(*this, e))
        juce::Slider::mouseDrag(e);
}

void SliderMidiAware::mouseUp(const juce::MouseEvent& e)
{
    if (! gestures.mouseUp(*this, e))
        juce::Slider::mouseUp(e);
}

void SliderMidiAware::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (! SliderGestures::ignoresDoubleClick(e))
        juce::Slider::mouseDoubleClick(e);
}

void SliderMidiAware::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::MouseWheelDetails scaled(wheel);
    scaled.deltaY *= wheelSensitivity[e.mods.getRawFlags() == juce::ModifierKeys::ctrlModifier ? 1 : 0];
    juce::Slider::mouseWheelMove(e, scaled);
}
