#pragma once

#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/MidiConfigurableControl.h"
#include "ui/controls/SliderGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A linear slider drawn as a thumb picture, with an optional line from the
// middle of the track to the thumb.
class ImageSlider : public juce::Slider, public MidiConfigurableControl
{
public:
    ImageSlider(const juce::Image& thumb, int length, juce::Slider::SliderStyle style, const juce::String& name);

    // Transparent (the default) draws no line.
    void setValueLineColour(juce::Colour colour);
    // Of the thumb's thickness; negative factors count as 0.
    void setValueLineWidthFactor(float factor);
    void setValueLabelWithMapper(KnobListeningValueLabel* label, const Corvane::GenericParameter<double>& mapper);
    KnobListeningValueLabel* getValueLabel() const noexcept { return valueLabel.getComponent(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void drawValueLine(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness) const;

    int length;
    juce::Image thumbImage;
    juce::Colour valueLineColour { juce::Colours::transparentBlack };
    float valueLineWidthFactor = 1.0f;
    juce::Component::SafePointer<KnobListeningValueLabel> valueLabel;
    SliderGestures gestures { SliderGestures::EditorGesture::containing };
};
