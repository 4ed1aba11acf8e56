#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The cabinet view: both cabinet slots with their models, microphones and impulse responses.
// Shows its outline and name until the view itself is built.
class CabinetComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;

    CabinetComponent(PraxelAudioApplication& application, const juce::String& name);
    // Rebuilds the cabinet menus and impulse-response displays of both slots.
    void refreshCabinetSelectors() { ++cabinetSelectorRefreshes; }
    int getCabinetSelectorRefreshes() const noexcept { return cabinetSelectorRefreshes; }

private:
    int cabinetSelectorRefreshes = 0;
};
