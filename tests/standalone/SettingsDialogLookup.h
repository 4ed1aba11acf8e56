#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace StandaloneTest
{
// The program's Audio/MIDI settings dialog when it is on the desktop.
inline juce::DialogWindow* findSettingsDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i)))
            if (dialog->getName() == "Audio/MIDI Settings")
                return dialog;
    return nullptr;
}
} // namespace StandaloneTest
