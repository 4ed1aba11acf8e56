#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tuner's pill-shaped bar: a needle image moves along it and gives way to
// the in-tune image near the centre.
class RasterSimpleTunerMeter : public juce::Component
{
public:
    RasterSimpleTunerMeter(const juce::Image& needle, const juce::Image& inTuneNeedle, int numSteps,
                           const juce::String& name);

    // 0 is flat end, 1 the sharp end, 0.5 in tune. Repaints only when the
    // shown step changes.
    void setValue(float value);
    float getShownValue() const noexcept { return shownValue; }

    void setOutlineColour(const juce::Colour& colour) { outlineColour = colour; }
    void setBackgroundColour(const juce::Colour& colour) { backgroundColour = colour; }

    // Whether the needle shown now is the in-tune image.
    bool showsInTuneImage() const;

    void paint(juce::Graphics& g) override;

protected:
    virtual void repaintBar() { repaint(); }

private:
    juce::Rectangle<float> needleArea() const;

    float shownValue = 0.0f;
    juce::Image needleImage, inTuneNeedleImage;
    juce::Colour outlineColour = juce::Colours::white;
    juce::Colour backgroundColour = juce::Colours::black;
    juce::NormalisableRange<float> range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RasterSimpleTunerMeter)
};

// The background and outline both tuner bars draw under their marker.
void paintTunerBarBackground(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour background,
                             juce::Colour outline);
