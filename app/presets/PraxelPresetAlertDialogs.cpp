#include "app/presets/PraxelPresetAlertDialogs.h"

namespace
{
// Runs the action only while the editor the alert was shown over still exists.
juce::ModalComponentManager::Callback* whileEditorExists(juce::AudioProcessorEditor* editor,
                                                         std::function<void(int)> action)
{
    juce::Component::SafePointer<juce::Component> weak(editor);
    return juce::ModalCallbackFunction::create([weak, action = std::move(action)](int answer) {
        if (weak != nullptr && action)
            action(answer);
    });
}
} // namespace

void PraxelPresetAlertDialogs::showError(const juce::String& text, std::function<void()> onClosed)
{
    juce::AudioProcessorEditor* editor = processor.getActiveEditor();
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error", text, "Close", editor,
                                           whileEditorExists(editor, [onClosed = std::move(onClosed)](int) {
                                               if (onClosed)
                                                   onClosed();
                                           }));
}
