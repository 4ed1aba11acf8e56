/*
 * Declares the dialog interface's implementation for a running plug-in, which holds nothing but a
 * reference to the processor and finds the editor through it at each call.
 */
#pragma once

#include "app/presets/PraxelPresetDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset manager's dialogs as the product's modal alerts, parented to the
    processor's active editor and drawn by its look-and-feel. */
class PraxelPresetAlertDialogs : public PraxelPresetDialogs
{
public:
    /* Keeps a reference, so the processor must outlive this object; PraxelPresetManager passes its
       owning application here. */
    explicit PraxelPresetAlertDialogs(juce::AudioProcessor& processor) : processor(processor) {}

    void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                     const juce::String& button, Answer onClosed) override;
    void showOkCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                      const juce::String& okButton, const juce::String& cancelButton, Answer onAnswer) override;
    void showYesNoCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                         const juce::String& yesButton, const juce::String& noButton,
                         const juce::String& cancelButton, Answer onAnswer) override;
    /* The fields come by unique_ptr: the caller hands them over and must not touch them through
       its own pointer afterwards. */
    void showForm(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                  const juce::String& okButton, const juce::String& cancelButton,
                  std::unique_ptr<AlertHelper::CustomComponentsContainer> fields, Answer onAnswer) override;

private:
    juce::AudioProcessor& processor;
};
