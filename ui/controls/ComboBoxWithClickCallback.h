#pragma once

#include "ui/controls/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A combo box with the kit's right-click configuration menu and a callback
// that runs just before its list opens, so the owner can rebuild the items.
// It also tells whether a choice still waits for its change notification: it
// counts a choice as delivered before any listener or onChange hears of it,
// whatever order the listeners were added in.
class ComboBoxWithClickCallback : public juce::ComboBox, public MidiConfigurableControl
{
public:
    explicit ComboBoxWithClickCallback(const juce::String& name);

    std::function<void()> onClick;

    // True while the selected id differs from the one last delivered to the
    // change listeners.
    bool isChangePending() const { return getSelectedId() != lastDeliveredId; }
    // Selects without notifying, and without leaving the choice pending.
    void setSelectedIdQuietly(int id);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void showPopup() override;
    // Every change notification, synchronous or not, passes through here.
    void handleAsyncUpdate() override;

private:
    int lastDeliveredId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBoxWithClickCallback)
};
