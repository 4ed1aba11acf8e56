#include "ui/controls/MidiLearnAlertWindow.h"

MidiLearnAlertWindow::MidiLearnAlertWindow(const juce::String& title, const juce::String& message)
    : juce::AlertWindow(title, message, juce::MessageBoxIconType::InfoIcon, nullptr)
{
    addButton("Cancel", cancelResult, juce::KeyPress(juce::KeyPress::escapeKey));
    setEscapeKeyCancels(true);
    setAlwaysOnTop(true);
}

void MidiLearnAlertWindow::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();
    // Brought forward only when shown: on Linux, bringing a window forward
    // with focus also maps it, and a window made hidden would then appear.
    if (isVisible())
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
