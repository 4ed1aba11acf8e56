#pragma once

#include "core/messages/MessageBroadcaster.h"

namespace Corvane::juce_ext
{
class AudioApplicationEditor;
}

// The preset manager as the controller sees it: its messages (sender
// "PraxelPresetManager"): 0, 1, 2 before it stores from the current program,
// 13 when it goes.
class PraxelPresetManagerPeer : public Corvane::MessageBroadcaster
{
public:
    static constexpr const char* senderName = "PraxelPresetManager";
    enum MessageType
    {
        aboutToStorePresetMessage = 0,
        aboutToStoreBankMessage = 1,
        aboutToStoreCopyMessage = 2,
        destroyingMessage = 13
    };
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
