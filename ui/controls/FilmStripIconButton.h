#pragma once

#include "ui/controls/ConfigurableButton.h"

// A text button that shows one of two frames of a film strip (upper half off,
// lower half on) and toggles on each click.
class FilmStripIconButton : public ConfigurableButton<juce::TextButton>
{
public:
    FilmStripIconButton(const juce::Image& strip, float iconScale, bool inverted, const juce::String& name);

    void paint(juce::Graphics& g) override;

private:
    juce::Image strip;
    float iconScale;
    bool inverted;
};
