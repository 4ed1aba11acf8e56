/*
 * Builds the text field of a preset dialog, with its font taken from the look and feel of the open
 * editor, or from the default one when no editor is open.
 */
#include "app/presets/PresetFormFields.h"

namespace PresetFormFields
{
juce::TextEditor* makeTextField(juce::AudioProcessor& processor, const juce::String& text)
{
    auto* field = new juce::TextEditor();
    juce::AudioProcessorEditor* editor = processor.getActiveEditor();
    juce::LookAndFeel& lookAndFeel =
        editor != nullptr ? editor->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    // A look and feel without the alert methods leaves the field its own font.
    if (auto* alerts = dynamic_cast<juce::AlertWindow::LookAndFeelMethods*>(&lookAndFeel))
        field->setFont(alerts->getAlertWindowFont().withHeight(13.0f));
    field->setJustification(juce::Justification::centredLeft);
    field->setSize(width, height);
    field->setText(text, false);
    return field;
}
} // namespace PresetFormFields
