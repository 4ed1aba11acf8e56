#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The alerts of the saved pedalboards and racks, all over the main editor.
namespace PedalboardProgramAlerts
{
// The editor's look-and-feel; null without an editor.
juce::LookAndFeel* lookAndFeelOf(juce::Component* editor);

// A warning with one "Close" button and no answer to act on.
void showWarning(juce::Component* editor, const juce::String& title, const juce::String& message);
inline void showError(juce::Component* editor, const juce::String& message)
{
    showWarning(editor, "Error", message);
}

// The name field of the rename and save dialogs, holding text.
std::unique_ptr<juce::TextEditor> makeNameField(const juce::String& text);
} // namespace PedalboardProgramAlerts
