#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The input fields of the preset dialogs, as every one of them shows them.
namespace PresetFormFields
{
constexpr int width = 220;
constexpr int height = 32;

// A one-line field in the editor's alert font at height 13, holding text
// (set without notification). The caller hands it to a form, which owns it.
juce::TextEditor* makeTextField(juce::AudioProcessor& processor, const juce::String& text);
} // namespace PresetFormFields
