#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The Audio/MIDI settings dialog's window: modal, centred on the screen,
// closed by Escape or its own button. While it is open the main window's close
// button still quits the program, which dismisses the dialog first.
class StandaloneSettingsDialog : public juce::DialogWindow
{
public:
    StandaloneSettingsDialog(const juce::String& title, juce::Colour background,
                             std::unique_ptr<juce::Component> content);
    ~StandaloneSettingsDialog() override;

    // Opens a new dialog without waiting for it; it deletes itself when closed.
    static StandaloneSettingsDialog* launch(const juce::String& title, juce::Colour background,
                                            std::unique_ptr<juce::Component> content);

    void closeButtonPressed() override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandaloneSettingsDialog)
};
