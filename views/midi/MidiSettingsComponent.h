#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The "MIDI ASSIGNMENTS" popup with its global, preset and special-function tables.
// Shows its outline and name until the view itself is built.
class MidiSettingsComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 780;

    explicit MidiSettingsComponent(PraxelAudioApplication& application);
    // Reloads the three binding tables.
    void refreshTables() { ++tableRefreshes; }
    int getTableRefreshes() const noexcept { return tableRefreshes; }

private:
    int tableRefreshes = 0;
};
