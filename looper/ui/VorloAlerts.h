#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace VorloUI
{
/** The looper's alerts, behind an interface so tests answer them without a
    modal loop. Message thread only; both return at once. */
class Alerts
{
public:
    virtual ~Alerts() = default;

    virtual void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                             const juce::String& buttonText, juce::Component* associatedComponent)
        = 0;

    /** The callback gets 1 for the first button, 0 for the second or a dismissed alert. */
    virtual void askOkCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                             const juce::String& button1Text, const juce::String& button2Text,
                             juce::Component* associatedComponent, std::function<void(int)> onResult)
        = 0;

    /** JUCE's alert windows. */
    static Alerts& getNative();
};

/** The folder chooser of the render dialog, behind an interface for the same reason. */
class FolderChooser
{
public:
    virtual ~FolderChooser() = default;

    /** Calls back with the chosen folder, or not at all when cancelled. */
    virtual void chooseFolder(const juce::String& title, const juce::File& startLocation, const juce::String& filePatterns,
                              std::function<void(const juce::File&)> onChosen)
        = 0;

    /** The operating system's own chooser (zenity or kdialog on Linux, else JUCE's browser). */
    static std::unique_ptr<FolderChooser> createNative();
};
} // namespace VorloUI
