#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The "Check For Updates" popup.
// Shows its outline and name until the view itself is built.
class SoftwareUpdateViewComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 530;
    static constexpr int designHeight = 360;

    SoftwareUpdateViewComponent(PraxelAudioApplication& application, const juce::String& name);
};
