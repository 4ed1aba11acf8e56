#pragma once

#include "framework/midi/MidiLearnRequest.h"

// Receives the learn requests of controls; scope 0 is the preset, 1 global.
class MidiLearnListener
{
public:
    virtual ~MidiLearnListener() = default;
    virtual void onMidiLearnRequest(Corvane::int32 scope, const MidiLearnRequest& request) = 0;
};
