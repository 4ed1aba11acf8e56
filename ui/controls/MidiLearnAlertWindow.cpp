#include "ui/controls/MidiLearnAlertWindow.h"

MidiLearnAlertWindow::MidiLearnAlertWindow(const juce::String& title, const juce::String& message)
    : juce::AlertWindow(title, message, juce::MessageBoxIconType::InfoIcon, nullptr)
{
    addButton("Cancel", cancelResult, juce::KeyPress(juce::KeyPress::escapeKey));
    setEscapeKeyCancels(true);
    setAlwaysOnTop(true);
    toFront(true);
}

void MidiLearnAlertWindow::inputAttemptWhenModal()
{
    exitModalState(cancelResult);
}

void MidiLearnAlertWindow::userTriedToCloseWindow()
{
    exitModalState(cancelResult);
}
