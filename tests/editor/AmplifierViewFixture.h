#pragma once

#include "MainEditorFixture.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "views/amplifier/AmplifierComponent.h"

#include <string>
#include <vector>

namespace AmplifierViewTest
{
using Slot = Praxel::Slot;

// The module menu's items as the user sees them: text and whether it can be chosen.
struct MenuEntry
{
    std::string text;
    bool enabled = false;
    bool operator==(const MenuEntry& other) const { return text == other.text && enabled == other.enabled; }
};

inline std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back({ item.isSeparator ? std::string("---") : item.text.toStdString(),
                            ! item.isSeparator && item.isEnabled });
    }
    return entries;
}

// Runs the item's action as a choice in the menu would.
inline bool choose(const juce::PopupMenu& menu, const char* text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text == text)
        {
            if (! item.isEnabled || item.action == nullptr)
                return false;
            item.action();
            return true;
        }
    }
    return false;
}

inline PraxelModule::Instance* amplifierOf(PraxelAudioApplication& app)
{
    return app.controller.getSlotInstance(Slot::Amplifier);
}

// A changed value for each of the amplifier's first parameters.
inline void turnKnobs(PraxelAudioApplication& app, float value)
{
    auto* instance = amplifierOf(app);
    ASSERT_NE(instance, nullptr);
    for (int i = 0; i < 4; ++i)
        for (int p = 0; p < 2; ++p)
            instance->getProcessor(p)->setParameterValue(i, value + 0.01f * static_cast<float>(i));
}

inline std::vector<float> knobsOf(PraxelAudioApplication& app)
{
    std::vector<float> values;
    if (auto* instance = amplifierOf(app))
        for (int i = 0; i < 4; ++i)
            values.push_back(instance->getProcessor(0)->getParameterValue(i));
    return values;
}
} // namespace AmplifierViewTest
