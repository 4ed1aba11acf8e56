#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shown while the application waits for the MIDI message to bind. Cancel,
// Escape and any attempt to use another component all end it with 1.
class MidiLearnAlertWindow : public juce::AlertWindow
{
public:
    static constexpr int cancelResult = 1;

    MidiLearnAlertWindow(const juce::String& title, const juce::String& message);

    void visibilityChanged() override;
    void inputAttemptWhenModal() override;
    void userTriedToCloseWindow() override;
};
