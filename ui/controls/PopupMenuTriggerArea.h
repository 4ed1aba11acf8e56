#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible area that opens a menu, owned elsewhere, at the mouse when it
// is right-clicked with no key held.
class PopupMenuTriggerArea : public juce::Component
{
public:
    PopupMenuTriggerArea(juce::PopupMenu* menu, const juce::String& name);

    // The owner keeps the menu alive while the area can show it; null
    // disables the area.
    void setMenu(juce::PopupMenu* newMenu) { menu = newMenu; }

    void mouseUp(const juce::MouseEvent& e) override;

private:
    juce::PopupMenu* menu = nullptr;
    juce::ModifierKeys triggerModifiers { juce::ModifierKeys::rightButtonModifier };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PopupMenuTriggerArea)
};
