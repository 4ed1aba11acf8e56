#pragma once

#include "views/slots/BaseRackmountComponent.h"

class PraxelAudioApplication;

// The effects view: the module editors of Effect 1 to 3 one above the other,
// with slot editing locked.
class EffectsComponent : public BaseRackmountComponent
{
public:
    static constexpr int designWidth = 1240;
    static constexpr int designHeight = 700;
    static constexpr int numPositions = 3;
    // Also its key in the rack clipboard.
    static constexpr const char* viewName = "EffectView";

    explicit EffectsComponent(PraxelAudioApplication& application);
};
