#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The graphic equaliser view.
// Shows its outline and name until the view itself is built.
class EqualizerComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;

    EqualizerComponent(PraxelAudioApplication& application, const juce::String& name);
};
