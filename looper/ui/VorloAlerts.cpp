/*
 * Puts JUCE's alert windows and file chooser behind the two interfaces the looper talks to. Each
 * request returns at once, and an answer comes later through the given callback. The alerts are
 * one shared object, while each caller owns the folder chooser it creates.
 */
#include "looper/ui/VorloAlerts.h"

namespace VorloUI
{
namespace
{
class NativeAlerts : public Alerts
{
public:
    void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::String& buttonText, juce::Component* associatedComponent) override
    {
        // No callback is passed, so the caller is not told when the box is dismissed.
        juce::AlertWindow::showMessageBoxAsync(icon, title, message, buttonText, associatedComponent, nullptr);
    }

    void askOkCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::String& button1Text, const juce::String& button2Text,
                     juce::Component* associatedComponent, std::function<void(int)> onResult) override
    {
        // Passing a callback object makes the box asynchronous, so the call's own return value
        // holds no answer and is ignored.
        juce::AlertWindow::showOkCancelBox(icon, title, message, button1Text, button2Text, associatedComponent,
                                           juce::ModalCallbackFunction::create(std::move(onResult)));
    }
};

class NativeFolderChooser : public FolderChooser
{
public:
    void chooseFolder(const juce::String& title, const juce::File& startLocation, const juce::String& filePatterns,
                      std::function<void(const juce::File&)> onChosen) override
    {
        // Each call replaces the chooser of the one before.
        chooser = std::make_unique<juce::FileChooser>(title, startLocation, filePatterns, true, false, nullptr);
        chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                             [onChosen = std::move(onChosen)](const juce::FileChooser& c) {
                                 // A cancelled chooser ends with no results; an empty callback is
                                 // skipped as well.
                                 if (c.getResults().size() > 0 && onChosen)
                                     onChosen(c.getResult());
                             });
    }

private:
    // Must outlive launchAsync, because destroying a FileChooser also ends its open dialog.
    // Destroying this object therefore drops a pending choice.
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

Alerts& Alerts::getNative()
{
    // Made on first use and kept until the process ends, so callers must not delete it.
    static NativeAlerts alerts;
    return alerts;
}

std::unique_ptr<FolderChooser> FolderChooser::createNative()
{
    return std::make_unique<NativeFolderChooser>();
}
} // namespace VorloUI
