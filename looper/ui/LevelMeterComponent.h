#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The looper's bar meter for one channel: a level between 0 and 1 drawn as
    a filled bar in equal steps. It has no ballistics of its own; the engine's
    level followers give the rise and fall. */
class LevelMeterComponent : public juce::Component
{
public:
    enum Orientation
    {
        vertical = 0,
        horizontal = 1
    };

    LevelMeterComponent(const juce::Colour& levelColour, const juce::Colour& backgroundColour, int numSteps,
                        const juce::String& name);

    /** Quantised to the steps and clamped to 0..1; a NaN shows an empty bar.
        Repaints only the strip between the old and the new bar end. */
    virtual void setLevel(float level);
    double getShownLevel() const noexcept { return shownLevel; }

    void setOrientation(int newOrientation);
    int getOrientation() const noexcept { return orientation; }
    void setFillFromStart(bool fromStart) noexcept { fillFromStart = fromStart; }
    bool getFillFromStart() const noexcept { return fillFromStart; }
    void setLevelColour(const juce::Colour& colour);
    void setBackgroundColour(const juce::Colour& colour);
    const juce::Colour& getLevelColour() const noexcept { return levelColour; }
    const juce::Colour& getBackgroundColour() const noexcept { return backgroundColour; }

    void paint(juce::Graphics& g) override;

    /** The part of a meter of the given size that a change of the shown level
        from one quantised value to another must repaint: the span between the
        two bar ends, half a pixel wider on each side, across the whole bar. */
    static juce::Rectangle<int> getChangedArea(int orientation, bool fillFromStart, double oldLevel,
                                               double newLevel, int width, int height);

protected:
    virtual void repaintStrip(juce::Rectangle<int> area) { repaint(area); }

private:
    bool fillFromStart = false;
    double shownLevel = 0.0;
    juce::Colour levelColour;
    juce::Colour backgroundColour;
    juce::NormalisableRange<double> range;
    int orientation = vertical;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LevelMeterComponent)
};
