#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The right-click configuration menu every control of the kit carries: which
// mouse modifiers open it, its items, and an optional checker that enables or
// ticks items just before it opens. A control derives from its JUCE widget
// first and from this second.
class ConfigurableControl
{
public:
    // Decides, item by item (id, text), whether an entry is enabled and ticked.
    // Shared by many controls and owned by whoever installs it.
    struct ConfigurationMenuItemStatusChecker
    {
        using Test = std::function<bool(int itemId, const juce::String& itemText)>;

        ConfigurationMenuItemStatusChecker(Test isEnabled, Test isTicked)
            : isItemEnabled(std::move(isEnabled)), isItemTicked(std::move(isTicked))
        {
        }

        Test isItemEnabled; // empty: every entry enabled
        Test isItemTicked;  // empty: no entry ticked
    };

    // The right button alone.
    static constexpr int defaultConfigurationMenuModifiers = juce::ModifierKeys::rightButtonModifier;

    ConfigurableControl() = default;
    virtual ~ConfigurableControl() = default;

    ConfigurableControl(const ConfigurableControl&) = delete;
    ConfigurableControl& operator=(const ConfigurableControl&) = delete;

    virtual void setConfigurationMenuModifiers(const juce::ModifierKeys& modifiers);
    virtual void addConfigurationMenuItem(const juce::String& text, std::function<void()> action);
    virtual void addConfigurationSubMenu(const juce::String& text, const juce::PopupMenu& subMenu, bool enabled);
    // Nothing is added to an empty menu or after a separator.
    virtual void addConfigurationMenuSeparator();
    virtual void clearConfigurationMenu();
    // Not owned; null removes the checker.
    virtual void setConfigurationMenuItemStatusChecker(const ConfigurationMenuItemStatusChecker* checker);
    // The modifiers' raw flags equal the configured ones exactly, and the menu
    // holds something other than separators.
    virtual bool isConfigurationMenuTrigger(const juce::ModifierKeys& modifiers) const;
    // Asynchronous, at the mouse; each item's own action does the work.
    virtual void showConfigurationMenu();
    // Applies the checker to the menu's top-level entries.
    virtual void refreshConfigurationMenuItems();

    const juce::PopupMenu& getConfigurationMenu() const noexcept { return configurationMenu; }
    int getConfigurationMenuModifiers() const noexcept { return configurationMenuModifiers; }

protected:
    int configurationMenuModifiers = defaultConfigurationMenuModifiers;
    juce::PopupMenu configurationMenu;
    const ConfigurationMenuItemStatusChecker* statusChecker = nullptr;
};
