#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The mini tuner's bar: a dot moves along it and turns lime green near the
// centre, under a ringed target.
class VectorSimpleTunerMeterV2 : public juce::Component
{
public:
    VectorSimpleTunerMeterV2(const juce::Colour& dot, int numSteps, const juce::String& name);

    void setValue(float value);
    float getShownValue() const noexcept { return shownValue; }

    void setOutlineColour(const juce::Colour& colour) { outlineColour = colour; }
    void setBackgroundColour(const juce::Colour& colour) { backgroundColour = colour; }

    // The dot's circle and whether it shows in the in-tune colour now.
    juce::Rectangle<float> dotArea() const;
    bool showsInTune() const;

    void paint(juce::Graphics& g) override;

protected:
    virtual void repaintBar() { repaint(); }

private:
    juce::Rectangle<float> targetArea() const;

    float shownValue = 0.0f;
    juce::Colour dotColour;
    juce::Colour inTuneColour { 0xff32cd32 };
    juce::Colour outlineColour = juce::Colours::white;
    juce::Colour backgroundColour = juce::Colours::black;
    juce::NormalisableRange<float> range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VectorSimpleTunerMeterV2)
};
