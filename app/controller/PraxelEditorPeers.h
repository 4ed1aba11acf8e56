#pragma once

#include "core/messages/MessageBroadcaster.h"

namespace Corvane::juce_ext
{
class AudioApplicationEditor;
}

// The preset manager as the controller and the main editor see it: its
// messages (sender "PraxelPresetManager", no payload). The numbers are what
// listeners have always received.
class PraxelPresetManagerPeer : public Corvane::MessageBroadcaster
{
public:
    static constexpr const char* senderName = "PraxelPresetManager";
    enum MessageType
    {
        // Before it stores from the current program: a new bank, a new preset, the current preset.
        addingBankMessage = 0,
        addingPresetMessage = 1,
        savingCurrentPresetMessage = 2,
        // After banks or presets were added, renamed or removed.
        bankCreatedMessage = 3,
        bankRenamedMessage = 4,
        bankRemovedMessage = 5,
        presetAddedMessage = 6,
        presetRenamedMessage = 7,
        presetRemovedMessage = 8,
        presetSavedMessage = 9,
        presetRevertedMessage = 10,
        tagsEditorOpenedMessage = 11,
        // First thing in its destructor.
        destroyingMessage = 13
    };

    // The slots go into the current program before it is stored.
    static constexpr bool isAboutToStoreMessage(int type) noexcept
    {
        return type >= addingBankMessage && type <= savingCurrentPresetMessage;
    }
    // The list of banks and presets changed.
    static constexpr bool isBankListChangedMessage(int type) noexcept
    {
        return type >= bankCreatedMessage && type <= presetRemovedMessage;
    }
};

// The main editor as the application and the controller see it: its messages
// (sender "PraxelAudioApplicationEditor"): 0 when it goes, 1 before it stores
// the slots. It owns its preset manager and its refresh timer.
class PraxelMainEditorPeer : public Corvane::MessageBroadcaster
{
public:
    static constexpr const char* senderName = "PraxelAudioApplicationEditor";
    enum MessageType
    {
        destroyingMessage = 0,
        writeSlotsMessage = 1
    };

    virtual void refreshViews() = 0;
    virtual void toggleTunerVisibility() = 0;
    virtual void refreshPresetSelector(bool force) = 0;
    virtual PraxelPresetManagerPeer* getPresetManager() = 0;
    // Where module editors are attached.
    virtual Corvane::juce_ext::AudioApplicationEditor* getApplicationEditor() = 0;
    virtual void startRefreshTimer(int intervalMilliseconds) = 0;
};
