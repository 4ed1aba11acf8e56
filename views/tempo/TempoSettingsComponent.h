#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The tempo and metronome popup.
// Shows its outline and name until the view itself is built.
class TempoSettingsComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 400;
    static constexpr int designHeight = 300;

    TempoSettingsComponent(PraxelAudioApplication& application, const juce::String& name);
};
