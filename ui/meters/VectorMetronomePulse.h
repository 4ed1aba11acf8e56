#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A ring with a disc that flashes at the start of every beat and fades out
// over it, repainted on every vertical blank while showing. All pulses share
// one start time, so pulses on screen together flash in step. Built and
// tested, but no view of the product places one yet.
class VectorMetronomePulse : public juce::Component
{
public:
    VectorMetronomePulse(const juce::Colour& flash, const juce::Colour& ring, const juce::String& name);

    // A duration that is 0, negative or not finite is ignored.
    void setBeatDuration(double milliseconds, bool force);
    double getBeatDuration() const noexcept { return beatDuration; }

    // The disc's opacity at this moment: 1 at a beat's start, fading cubically.
    float currentFlashAlpha() const;

    void paint(juce::Graphics& g) override;

    // The millisecond clock the pulses read; null restores the system's.
    // Changing it also forgets the shared start time.
    static void setClock(std::function<double()> clock);

protected:
    virtual void requestRepaint() { repaint(); }
    virtual void verticalBlank() { repaint(); }

private:
    double beatDuration = 500.0;
    juce::Colour flashColour, ringColour;
    juce::VBlankAttachment vBlankAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VectorMetronomePulse)
};
