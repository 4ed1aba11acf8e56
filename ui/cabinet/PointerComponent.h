#pragma once

#include "ui/controls/FilmStripKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The microphone over the speaker: a film strip whose frame shows the angle.
// It takes no clicks, so every press over it reaches the positioner below.
class PointerComponent : public juce::Component
{
public:
    static constexpr int designSize = 192;
    static constexpr int numFrames = 129;

    explicit PointerComponent(const juce::String& name);

    // The angle, 0..1; shown without notifying anyone.
    void setAngle(double angle);
    FilmStripKnob& getKnob() noexcept { return knob; }

    void resized() override;

private:
    FilmStripKnob knob;
};
