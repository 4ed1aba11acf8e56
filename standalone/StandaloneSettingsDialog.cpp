/*
 * Shows a component in a modal window that manages its own lifetime. The launch function creates
 * it and enters the modal state; hiding it ends that state and so deletes it. Meanwhile one
 * outside control, the main window's close button, still gets its events.
 */
#include "standalone/StandaloneSettingsDialog.h"

#include "standalone/StandalonePluginEditor.h"

namespace juce
{
// JUCE's own answer for its default dialogs: whether a window stays in front.
bool juce_areThereAnyAlwaysOnTopWindows();
} // namespace juce

StandaloneSettingsDialog::StandaloneSettingsDialog(const juce::String& title, juce::Colour background,
                                                   std::unique_ptr<juce::Component> content)
    : juce::DialogWindow(title, background, true, true)
{
    // The window takes ownership and sizes itself to the content, so the centring below must come
    // after this.
    setContentOwned(content.release(), true);
    centreAroundComponent(nullptr, getWidth(), getHeight());
    setResizable(false, false);
    setUsingNativeTitleBar(false);
    setAlwaysOnTop(juce::juce_areThereAnyAlwaysOnTopWindows());
}

StandaloneSettingsDialog::~StandaloneSettingsDialog() = default;

StandaloneSettingsDialog* StandaloneSettingsDialog::launch(const juce::String& title, juce::Colour background,
                                                           std::unique_ptr<juce::Component> content)
{
    auto* dialog = new StandaloneSettingsDialog(title, background, std::move(content));
    // The last argument asks JUCE to delete the dialog on dismissal; callers must not use the
    // returned pointer after that.
    dialog->enterModalState(true, nullptr, true);
    return dialog;
}

void StandaloneSettingsDialog::closeButtonPressed()
{
    // Hiding ends the modal state, which deletes the dialog.
    setVisible(false);
}

bool StandaloneSettingsDialog::canModalEventBeSentToComponent(const juce::Component* target)
{
    if (target == nullptr)
        return false;
    auto* window = dynamic_cast<StandalonePluginEditor*>(target->getTopLevelComponent());
    return window != nullptr && target == window->getCloseButton();
}
