#pragma once

#include "ui/controls/IconButton.h"
#include "ui/controls/StockButtons.h"
#include "ui/popups/BasePopupComponent.h"
#include "ui/popups/HoverTooltips.h"
#include "views/midi/MidiSettingsSpecialBindingsTableListBox.h"
#include "views/midi/MidiSettingsTableListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The "MIDI ASSIGNMENTS" popup: a "Global Bindings" tab with the special
// functions and the global parameter bindings, whose file it imports and
// exports, and a "Preset Bindings" tab with the current preset's bindings.
// Every showing lists the bindings as they stand.
class MidiSettingsComponent : public BasePopupComponent
{
public:
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 780;

    explicit MidiSettingsComponent(PraxelAudioApplication& application);
    ~MidiSettingsComponent() override;

    void paint(juce::Graphics& g) override;
    void layout() override;
    void popupShown() override;

    // Reloads the three binding tables.
    void refreshTables();
    // Ask for a bindings file; an imported one replaces the global bindings and is kept for the next start.
    void importGlobalBindings();
    void exportGlobalBindings();
    // What the import and the export do with the file the user chose.
    void importGlobalBindingsFrom(const juce::File& file);
    void exportGlobalBindingsTo(const juce::File& file);

    void selectGlobalTab();
    void selectPresetTab();
    bool isGlobalTabSelected() const noexcept { return globalTab.getToggleState(); }
    int getTableRefreshes() const noexcept { return tableRefreshes; }

    juce::TextButton& getGlobalTab() noexcept { return globalTab; }
    juce::TextButton& getPresetTab() noexcept { return presetTab; }
    ButtonMenu& getBindingsMenuButton() noexcept { return bindingsMenuButton; }
    IconButton& getCloseButton() noexcept { return closeButton; }
    MidiSettingsTableListBox& getGlobalTable() noexcept { return globalTable; }
    MidiSettingsTableListBox& getPresetTable() noexcept { return presetTable; }
    MidiSettingsSpecialBindingsTableListBox& getSpecialTable() noexcept { return specialTable; }
    juce::Label& getNote() noexcept { return note; }
    // The items of the bindings button's menu: 1 imports, 2 exports.
    static juce::PopupMenu makeBindingsMenu();

private:
    void showBindingsMenu();
    void showError(const juce::String& message);
    juce::File getBindingsFolder() const;

    PraxelAudioApplication& praxelApplication;
    juce::Label title;
    IconButton closeButton;
    juce::TextButton globalTab;
    juce::TextButton presetTab;
    ButtonMenu bindingsMenuButton;
    MidiSettingsTableListBox globalTable;
    MidiSettingsTableListBox presetTable;
    MidiSettingsSpecialBindingsTableListBox specialTable;
    juce::Label note;
    HoverTooltips tooltips {*this, 700};
    int tableRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiSettingsComponent)
};
