#pragma once

#include "core/misc/IntTypes.h"
#include "core/values/Variant.h"
#include "framework/midi/MidiMessageType.h"

namespace Corvane
{
// One MIDI message tied to one target (a host parameter or a special function)
// with the range it drives. Bindings are equal when their targets are, so a set
// of a message's bindings holds each target once.
class MidiBinding
{
public:
    MidiBinding() = default;
    MidiBinding(int32 global, int32 target, int32 type, int32 number, float min, float max, const Variant& data,
                bool tap)
        : global(global), target(target), type(type), number(number), min(min), max(max), data(data), tap(tap)
    {
    }

    bool operator==(const MidiBinding& other) const noexcept { return target == other.target; }
    bool operator!=(const MidiBinding& other) const noexcept { return target != other.target; }

    bool isEmpty() const noexcept { return target < 0; }

    int32 global = 0;
    int32 target = -1;
    int32 type = MidiMessageType::None;
    int32 number = -1;
    float min = 0.0f;
    float max = 1.0f;
    Variant data;
    bool tap = false;
};
} // namespace Corvane
