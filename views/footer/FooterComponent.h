#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The editor's bottom bar, a transparent layer over the whole window whose controls sit along the bottom.
// Shows its outline and name until the view itself is built.
class FooterComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;

    FooterComponent(PraxelAudioApplication& application, const juce::String& name);
};
