#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A level bar in two colours, growing from the bottom (or from the top when
// inverted). It repaints only the strip between the old and the new level.
class VectorVerticalMeter : public juce::Component
{
public:
    VectorVerticalMeter(const juce::Colour& fill, const juce::Colour& background, int numSteps,
                        const juce::String& name);

    void setInverted(bool shouldBeInverted) { inverted = shouldBeInverted; }
    bool isInverted() const noexcept { return inverted; }

    // 0..1; NaN shows as 0, values outside as the nearer end.
    virtual void setValue(float value);
    double getShownValue() const noexcept { return shownValue; }

    void paint(juce::Graphics& g) override;

    // A bar of level v (0..1, a step already) in an area, as the meters draw
    // theirs; for bars that are no component of their own.
    static void paintLevel(juce::Graphics& g, juce::Rectangle<float> area, double v, juce::Colour fill,
                           juce::Colour background, bool horizontal, bool inverted);

protected:
    // Every repaint a new level asks for goes through here.
    virtual void repaintStrip(juce::Rectangle<int> area) { repaint(area); }

    // Stores the level's step; false when it is the one shown already.
    bool storeValue(float value, double& previous);
    // The span from start to end along the bar, rounded out to half a pixel
    // each side and to whole pixels.
    static juce::Range<int> stripSpan(double previous, double next, double length, bool inverted);

    // Grows from the bottom (right), or from the top (left) when inverted.
    void paintBar(juce::Graphics& g, bool horizontal) const;

private:
    juce::Colour fillColour, backgroundColour;
    bool inverted = false;
    double shownValue = 0.0;
    juce::NormalisableRange<double> range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VectorVerticalMeter)
};

// The same bar on its side, growing from the right edge (from the left when
// inverted).
class VectorHorizontalMeter : public VectorVerticalMeter
{
public:
    using VectorVerticalMeter::VectorVerticalMeter;

    void setValue(float value) override;
    void paint(juce::Graphics& g) override;
};
