/*
 * Keeps the menu a control opens in place of its normal mouse reaction. Widgets ask
 * isConfigurationMenuTrigger in their mouse handlers and call showConfigurationMenu on release,
 * which refreshes the item flags and then opens the menu without waiting for a choice. The checker
 * is held as a bare pointer, so it must stay alive while installed.
 */
#include "ui/controls/ConfigurableControl.h"

void ConfigurableControl::setConfigurationMenuModifiers(const juce::ModifierKeys& modifiers)
{
    configurationMenuModifiers = modifiers.getRawFlags();
}

void ConfigurableControl::addConfigurationMenuItem(const juce::String& text, std::function<void()> action)
{
    // Items are told apart by their text, so all share id 0.
    juce::PopupMenu::Item item(text);
    item.itemID = 0;
    item.action = std::move(action);
    configurationMenu.addItem(std::move(item));
}

void ConfigurableControl::addConfigurationSubMenu(const juce::String& text, const juce::PopupMenu& subMenu,
                                                  bool enabled)
{
    configurationMenu.addSubMenu(text, subMenu, enabled);
}

void ConfigurableControl::addConfigurationMenuSeparator()
{
    configurationMenu.addSeparator();
}

void ConfigurableControl::clearConfigurationMenu()
{
    configurationMenu.clear();
}

void ConfigurableControl::setConfigurationMenuItemStatusChecker(const ConfigurationMenuItemStatusChecker* checker)
{
    statusChecker = checker;
}

bool ConfigurableControl::isConfigurationMenuTrigger(const juce::ModifierKeys& modifiers) const
{
    // The whole flag set is compared, so with the default setting a right click with Shift held is
    // no trigger.
    if (modifiers.getRawFlags() != configurationMenuModifiers)
        return false;
    // A menu that is empty or holds only separators returns false, which leaves the press to the
    // widget.
    for (juce::PopupMenu::MenuItemIterator it(configurationMenu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

void ConfigurableControl::showConfigurationMenu()
{
    refreshConfigurationMenuItems();
    configurationMenu.showMenuAsync(juce::PopupMenu::Options()
                                        .withMousePosition()
                                        .withItemThatMustBeVisible(0)
                                        .withMinimumWidth(128)
                                        .withMaximumNumColumns(28));
}

void ConfigurableControl::refreshConfigurationMenuItems()
{
    if (statusChecker == nullptr)
        return;
    for (juce::PopupMenu::MenuItemIterator it(configurationMenu); it.next();)
    {
        // A reference, so the flags are written into the menu itself. Both are overwritten, so the
        // enabled argument of addConfigurationSubMenu lasts only while no checker is installed.
        juce::PopupMenu::Item& item = it.getItem();
        const int id = item.itemID;
        item.isEnabled = statusChecker->isItemEnabled ? statusChecker->isItemEnabled(id, item.text) : true;
        item.isTicked = statusChecker->isItemTicked ? statusChecker->isItemTicked(id, item.text) : false;
    }
}
