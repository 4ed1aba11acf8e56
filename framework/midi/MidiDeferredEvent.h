#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
// Work that an incoming MIDI message leaves for the message thread: a learn to
// complete, a special function to perform or a tap to evaluate. Plain data, so
// the audio thread can queue it without allocating.
struct MidiDeferredEvent
{
    enum Kind : int32
    {
        Learn,
        Special,
        Tap
    };

    Kind kind = Learn;
    int32 type = 0;
    uint8 number = 0;
    bool stopAfterLearning = true;
    int32 target = -1;
    float min = 0.0f;
    float max = 1.0f;
    int64 timeMilliseconds = 0;
};
} // namespace Corvane
