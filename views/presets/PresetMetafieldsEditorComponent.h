#pragma once

#include "core/messages/MessageBroadcaster.h"
#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

enum class PresetMetafieldsEditorComponentMode
{
    // Edits a preset of a bank and asks its owner to save it.
    preset = 0
};

// The preset-metadata (tags) popup. When the user saves a preset's tags it
// sends {type 0, sender "PresetMetafieldsEditorComponent", payload: the bank
// and preset indices as two 32-bit ints}. Shows its outline and name until
// the popup itself is built.
class PresetMetafieldsEditorComponent : public PlaceholderView, public Corvane::MessageBroadcaster
{
public:
    static constexpr const char* senderName = "PresetMetafieldsEditorComponent";
    static constexpr int designWidth = 480;
    static constexpr int designHeight = 486;

    struct SaveMessage
    {
        Corvane::int32 bankIndex = -1;
        Corvane::int32 presetIndex = -1;
    };

    PresetMetafieldsEditorComponent(PraxelAudioApplication& application, PresetMetafieldsEditorComponentMode mode);

    // Nothing while it is open; otherwise keeps the preset and opens.
    void showForPreset(int bankIndex, int presetIndex);
    int getBankIndex() const noexcept { return bankIndex; }
    int getPresetIndex() const noexcept { return presetIndex; }
    PresetMetafieldsEditorComponentMode getMode() const noexcept { return mode; }

private:
    PresetMetafieldsEditorComponentMode mode;
    int bankIndex = -1;
    int presetIndex = -1;
};
