#pragma once

#include "core/values/Variant.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MultiCheckboxList.h"
#include "ui/popups/BasePopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

enum class PresetMetafieldsEditorComponentMode
{
    // Edits a preset of a bank and asks its owner to save it.
    preset = 0
};

// The "Preset Tags" popup: a stored preset's genres (up to three), style,
// instrument, pickup and notes, kept in its "Metafields". In mode 0 a save
// sends {type 0, sender "PresetMetafieldsEditorComponent", payload: the bank
// and preset indices as two 32-bit ints}, on which the owner writes the
// preset into its bank file.
class PresetMetafieldsEditorComponent : public BasePopupComponent
{
public:
    static constexpr const char* senderName = "PresetMetafieldsEditorComponent";
    static constexpr int designWidth = 480;
    static constexpr int designHeight = 486;
    static constexpr int maximumGenres = 3;

    struct SaveMessage
    {
        Corvane::int32 bankIndex = -1;
        Corvane::int32 presetIndex = -1;
    };

    PresetMetafieldsEditorComponent(PraxelAudioApplication& application, PresetMetafieldsEditorComponentMode mode);
    ~PresetMetafieldsEditorComponent() override;

    // Nothing while it is open, or for a preset that is not stored (a temporary
    // one, whose save would reach its bank file); otherwise keeps the preset and opens.
    void showForPreset(int bankIndex, int presetIndex);
    int getBankIndex() const noexcept { return indices.bankIndex; }
    int getPresetIndex() const noexcept { return indices.presetIndex; }
    PresetMetafieldsEditorComponentMode getMode() const noexcept { return mode; }

    void popupShown() override;
    void layout() override;
    void buttonClicked(juce::Button* button) override;

    // Marks each missing mandatory field; true when none is missing.
    bool validateMandatoryFields();
    // The "Metafields" the controls hold now.
    Corvane::Variant makeMetafields() const;
    // A field left empty at a save shows a red outline.
    static bool isMarked(const juce::Component& field);

    MultiCheckboxList& getGenreList() noexcept { return genreList; }
    juce::ComboBox& getStyleComboBox() noexcept { return styleComboBox; }
    juce::ComboBox& getInstrumentComboBox() noexcept { return instrumentComboBox; }
    juce::ComboBox& getPickupComboBox() noexcept { return pickupComboBox; }
    juce::TextEditor& getNotesEditor() noexcept { return notesEditor; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    IconButton& getCloseButton() noexcept { return closeButton; }

private:
    void genreChanged(const juce::String& text, bool checked);
    void loadFromPreset();
    void save();
    static void mark(juce::ComboBox& comboBox, bool marked);
    void markGenres(bool marked);

    PraxelAudioApplication& praxelApplication;
    PresetMetafieldsEditorComponentMode mode;
    SaveMessage indices;

    IconButton closeButton;
    MultiCheckboxList genreList;
    juce::ComboBox instrumentComboBox { "comboBoxInstrument" };
    juce::ComboBox pickupComboBox { "comboBoxPickup" };
    juce::TextEditor notesEditor { "textEditorNotes" };
    juce::TextButton saveButton { "buttonSave" };
    juce::Label genreLabel { "labelGenre" };
    juce::Label instrumentLabel { "labelInstrument" };
    juce::Label pickupLabel { "labelPickup" };
    juce::Label notesLabel { "labelNotes" };
    juce::Label titleLabel { "labelTitle" };
    juce::ComboBox styleComboBox { "comboBoxStyle" };
    juce::Label styleLabel { "labelStyle" };
    juce::Label mandatoryLabel { "labelMandatory" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetMetafieldsEditorComponent)
};
