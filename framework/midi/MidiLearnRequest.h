#pragma once

#include "core/misc/IntTypes.h"
#include "core/values/Variant.h"

// What a control asks to be bound when the user arms MIDI learn on it.
struct MidiLearnRequest
{
    Corvane::int32 target = -1;
    float min = 0.0f;
    float max = 1.0f;
    Corvane::Variant data;
    bool tap = false;

    // The whole range of one target, not a tap: what most controls ask.
    static MidiLearnRequest forTarget(Corvane::int32 target)
    {
        MidiLearnRequest request;
        request.target = target;
        return request;
    }
};
