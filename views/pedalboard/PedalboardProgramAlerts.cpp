/*
 * Builds the warning box and name field shared by the preset dialogs, styled by the editor when
 * there is one.
 */
#include "views/pedalboard/PedalboardProgramAlerts.h"

#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/popups/AlertHelper.h"

namespace PedalboardProgramAlerts
{
juce::LookAndFeel* lookAndFeelOf(juce::Component* editor)
{
    return editor != nullptr ? &editor->getLookAndFeel() : nullptr;
}

void showWarning(juce::Component* editor, const juce::String& title, const juce::String& message)
{
    AlertHelper::showMessageAlert(juce::MessageBoxIconType::WarningIcon, title, message, "Close", editor, nullptr,
                                  lookAndFeelOf(editor));
}

// The caller owns the field until it releases it to an alert.
std::unique_ptr<juce::TextEditor> makeNameField(const juce::String& text)
{
    auto field = std::make_unique<juce::TextEditor>(juce::String());
    field->setFont(PraxelLookAndFeel::getInstance().getAlertWindowFont().withHeight(13.0f));
    field->setJustification(juce::Justification::centredLeft);
    field->setSize(220, 32);
    // False keeps the initial text from being reported to listeners as a change.
    field->setText(text, false);
    return field;
}
} // namespace PedalboardProgramAlerts
