#pragma once

#include "ui/controls/ConfigurableButton.h"

// A plain text button that carries the configuration menu.
class TextButtonMidiAware : public ConfigurableButton<juce::TextButton>
{
public:
    explicit TextButtonMidiAware(const juce::String& name) : ConfigurableButton(name) {}
};
