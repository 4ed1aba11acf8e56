#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace AlertHelper
{
class CustomComponentsContainer;
}

/** How the preset manager talks to the user. Every dialog is answered later,
    through its callback: 1 for the first button (Return), 2 for the middle one
    of three, 0 for the last one (Escape). The product shows modal alert
    windows over the processor's editor; tests answer them directly. */
class PraxelPresetDialogs
{
public:
    using Answer = std::function<void(int answer)>;

    virtual ~PraxelPresetDialogs() = default;

    virtual void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                             const juce::String& button, Answer onClosed) = 0;
    virtual void showOkCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                              const juce::String& okButton, const juce::String& cancelButton, Answer onAnswer) = 0;
    virtual void showYesNoCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                                 const juce::String& yesButton, const juce::String& noButton,
                                 const juce::String& cancelButton, Answer onAnswer) = 0;
    // A form: the fields in their container, which the dialog owns until it closes.
    virtual void showForm(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                          const juce::String& okButton, const juce::String& cancelButton,
                          std::unique_ptr<AlertHelper::CustomComponentsContainer> fields, Answer onAnswer) = 0;
};
