#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ComboBoxWithClickCallback;
class PraxelAudioApplication;
class PraxelPresetManager;

// The top bar's preset menu: every preset of every bank, read-only banks
// under "Factory Presets" and writable ones under "My Presets", with the bank
// and preset entries. It is rebuilt at every opening and remembers which
// preset each item id stood for, so a choice only ever names a listed preset.
class PresetSelectorMenu
{
public:
    // A preset item's id is (bank + 1) x 1000 + preset + 1. Only presets whose
    // id decodes back to them are listed: the first 999 of each of the first
    // 999 banks.
    static constexpr int listedPresetsPerBank = 999;
    static constexpr int listedBanks = 999;
    static constexpr int rowsPerColumn = 20;
    // The bank and folder entries, above every preset id.
    static constexpr int firstActionId = 1000001;

    struct Pair
    {
        int bank = -1;
        int preset = -1;
    };

    PresetSelectorMenu(PraxelAudioApplication& application, PraxelPresetManager& presetManager);

    static int idOf(int bank, int preset) noexcept { return (bank + 1) * 1000 + preset + 1; }
    static bool isListed(int bank, int preset) noexcept
    {
        return bank >= 0 && bank < listedBanks && preset >= 0 && preset < listedPresetsPerBank;
    }

    // The root menu, from the banks as they are now; the id table follows it.
    juce::PopupMenu build();

    // The pair an item id of the last build named, while the bank set still
    // holds it; false for any other id.
    bool find(int id, Pair& pair) const;

    // The shown text: "Loading..." while banks load, else the current preset's
    // name. Nothing is left pending on the combo box.
    void refreshText(ComboBoxWithClickCallback& selector) const;
    // A rebuilt menu with the current preset's item selected, quietly.
    void rebuild(ComboBoxWithClickCallback& selector);
    // What a choice in the selector does: a listed preset goes to the preset
    // manager; any other id only refreshes the text.
    void choose(ComboBoxWithClickCallback& selector);

    // The presets folder in the desktop's file manager; nothing when it is missing.
    static void openPresetsFolder();

private:
    bool currentPair(Pair& pair) const;

    PraxelAudioApplication& application;
    PraxelPresetManager& presetManager;
    std::map<int, Pair> listed;
};
