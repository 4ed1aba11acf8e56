#pragma once

#include "ui/controls/SliderMidiAware.h"
#include "ui/images/ScaledPicture.h"

// A rotary knob drawn from a vertical strip of pre-rendered frames, optionally
// showing only a few positions while its value stays continuous. It draws
// from the strip scaled to the device pixels it covers (shared with every
// knob of that strip and size), not from the full-size strip.
class FilmStripKnob : public SliderMidiAware
{
public:
    FilmStripKnob(const juce::Image& strip, int numFrames, bool reversed, const juce::String& name);

    // 0 is continuous; counts are limited to 0..the number of frames.
    void setNumSteps(int steps);
    int getNumSteps() const noexcept { return numSteps; }
    int getNumFrames() const noexcept { return numFrames; }

    // The frame the knob shows for its current value.
    int frameForValue() const;

    void paint(juce::Graphics& g) override;

private:
    juce::Image filmStrip;
    int numFrames;
    int numSteps = 0;
    int frameWidth;
    int frameHeight;
    bool reversed;
    juce::Rectangle<int> sourceArea;
    ScaledPicture scaledStrip {*this};
};
