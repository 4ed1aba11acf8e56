#pragma once

#include "views/slots/BasePedalboardComponent.h"

class PraxelAudioApplication;

// The stompbox view: the module editors of Stompbox 1 to 4 side by side, with
// slot editing locked.
class StompboxesComponent : public BasePedalboardComponent
{
public:
    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 900;
    static constexpr int numPositions = 4;
    // Also its key in the pedalboard clipboard.
    static constexpr const char* viewName = "StompboxView";

    explicit StompboxesComponent(PraxelAudioApplication& application);
};
