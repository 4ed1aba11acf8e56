#pragma once

#include "core/misc/IntTypes.h"
#include "framework/midi/MidiMessageType.h"

namespace Corvane
{
// An incoming controller or program-change message by type and number, and the
// message of a binding that a learn request replaces.
struct MidiMessageId
{
    int32 type = MidiMessageType::None;
    uint8 number = 0;
};
} // namespace Corvane
