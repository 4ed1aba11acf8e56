/*
 * Opens the attached menu without blocking, at the mouse position, when the right button is
 * released over the area.
 */
#include "ui/controls/PopupMenuTriggerArea.h"

PopupMenuTriggerArea::PopupMenuTriggerArea(juce::PopupMenu* menuToShow, const juce::String& name)
    : juce::Component(name), menu(menuToShow)
{
}

void PopupMenuTriggerArea::mouseUp(const juce::MouseEvent& e)
{
    // JUCE still reports the released button in mouseUp. The whole modifier set must match, so
    // shift plus right click does nothing.
    if (menu == nullptr || e.mods != triggerModifiers)
        return;
    // The items carry their own actions, so no result callback.
    menu->showMenuAsync(juce::PopupMenu::Options()
                            .withTargetScreenArea(juce::Rectangle<int>().withPosition(
                                juce::Desktop::getMousePosition()))
                            .withItemThatMustBeVisible(0)
                            .withMinimumWidth(128)
                            .withMaximumNumColumns(28));
}
