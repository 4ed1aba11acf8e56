/*
 * Turns each dialog request into an AlertHelper call. Every method follows the same path: it looks
 * up the processor's active editor, wraps the answer function as a JUCE modal callback and passes
 * both on with the editor's look-and-feel. The answer arrives later through that callback, not as
 * a return value.
 */
#include "app/presets/PraxelPresetAlertDialogs.h"

#include "ui/popups/AlertHelper.h"

namespace
{
// The answer is moved into a heap-allocated callback, since it has to outlive the call that shows
// the dialog. An empty answer is allowed and ignored; calling an empty std::function would throw.
juce::ModalComponentManager::Callback* callback(PraxelPresetDialogs::Answer answer)
{
    return juce::ModalCallbackFunction::create([answer = std::move(answer)](int result) {
        if (answer)
            answer(result);
    });
}

// Null when no editor is open, so callers need no check of their own before asking for the
// look-and-feel.
juce::LookAndFeel* lookAndFeelOf(juce::Component* editor)
{
    return editor != nullptr ? &editor->getLookAndFeel() : nullptr;
}
} // namespace

void PraxelPresetAlertDialogs::showMessage(juce::MessageBoxIconType icon, const juce::String& title,
                                           const juce::String& text, const juce::String& button, Answer onClosed)
{
    // Asked for at each dialog and not kept, because the host can close and reopen the editor
    // while the processor lives on.
    juce::AudioProcessorEditor* editor = processor.getActiveEditor();
    AlertHelper::showMessageAlert(icon, title, text, button, editor, callback(std::move(onClosed)),
                                  lookAndFeelOf(editor));
}

void PraxelPresetAlertDialogs::showOkCancel(juce::MessageBoxIconType icon, const juce::String& title,
                                            const juce::String& text, const juce::String& okButton,
                                            const juce::String& cancelButton, Answer onAnswer)
{
    juce::AudioProcessorEditor* editor = processor.getActiveEditor();
    AlertHelper::showOkCancelAlert(icon, title, text, okButton, cancelButton, editor, callback(std::move(onAnswer)),
                                   lookAndFeelOf(editor));
}

void PraxelPresetAlertDialogs::showYesNoCancel(juce::MessageBoxIconType icon, const juce::String& title,
                                               const juce::String& text, const juce::String& yesButton,
                                               const juce::String& noButton, const juce::String& cancelButton,
                                               Answer onAnswer)
{
    juce::AudioProcessorEditor* editor = processor.getActiveEditor();
    AlertHelper::showYesNoCancelAlert(icon, title, text, yesButton, noButton, cancelButton, editor,
                                      callback(std::move(onAnswer)), lookAndFeelOf(editor));
}

void PraxelPresetAlertDialogs::showForm(juce::MessageBoxIconType icon, const juce::String& title,
                                        const juce::String& text, const juce::String& okButton,
                                        const juce::String& cancelButton,
                                        std::unique_ptr<AlertHelper::CustomComponentsContainer> fields, Answer onAnswer)
{
    juce::AudioProcessorEditor* editor = processor.getActiveEditor();
    // release() gives up ownership of the fields to the alert, so the pointer is null from here on
    // and must not be used again.
    AlertHelper::showOkCancelAlertWithComponents(icon, title, text, okButton, cancelButton, fields.release(), editor,
                                                 callback(std::move(onAnswer)), lookAndFeelOf(editor));
}
