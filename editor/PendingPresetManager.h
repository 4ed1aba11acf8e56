#pragma once

#include "app/controller/PraxelEditorPeers.h"

class PraxelAudioApplication;

// Holds the editor's place for the preset manager until the product's own
// lands: it announces its end as the controller expects and refreshes nothing.
class PendingPresetManager : public PraxelPresetManagerPeer
{
public:
    explicit PendingPresetManager(PraxelAudioApplication&) {}
    ~PendingPresetManager() override
    {
        sendMessage({ destroyingMessage, senderName, nullptr });
    }

    void refreshPresetSelector(bool) override {}
    void savePreset(int, int) {}
};
