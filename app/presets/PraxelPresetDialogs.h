#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** How the preset manager talks to the user: its alerts and dialogs, each
    answered later through a callback. The product shows them as modal alert
    windows over the editor; tests answer them directly. */
class PraxelPresetDialogs
{
public:
    virtual ~PraxelPresetDialogs() = default;

    // An error: warning icon, title "Error", one button "Close". onClosed,
    // when set, runs once it is closed.
    virtual void showError(const juce::String& text, std::function<void()> onClosed) = 0;
};
