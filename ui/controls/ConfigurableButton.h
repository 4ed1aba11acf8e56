#pragma once

#include "ui/controls/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE button that carries the configuration menu: a press with the menu's
// trigger never presses, drags or clicks it, and its release opens the menu.
template <typename JuceButton>
class ConfigurableButton : public JuceButton, public MidiConfigurableControl
{
public:
    using JuceButton::JuceButton;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (! isConfigurationMenuTrigger(e.mods))
            JuceButton::mouseDown(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (! isConfigurationMenuTrigger(e.mods))
            JuceButton::mouseDrag(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (isConfigurationMenuTrigger(e.mods))
            showConfigurationMenu();
        else
            JuceButton::mouseUp(e);
    }
};

namespace ButtonPainting
{
// The centred box of scale s: (s W, s H) around the middle of a W x H area.
inline juce::Rectangle<float> centredBox(const juce::Component& c, float scale)
{
    const float w = static_cast<float>(c.getWidth()), h = static_cast<float>(c.getHeight());
    return { w / 2.0f - scale * w / 2.0f, h / 2.0f - scale * h / 2.0f, scale * w, scale * h };
}

// Draws the image into the box, centred with its proportions kept; nothing
// for a null image or an empty box, which have no placement.
inline void drawCentred(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> box, bool fillWithBrush)
{
    if (! image.isValid() || box.isEmpty())
        return;
    g.drawImage(image, box, juce::RectanglePlacement::centred, fillWithBrush);
}
} // namespace ButtonPainting
