#pragma once

#include "core/text/String.h"

namespace Corvane
{
// Targets of a binding beyond the host parameters: preset navigation and the
// tuner, metronome and tap-tempo functions.
struct MidiSpecialFunction
{
    enum Value : int
    {
        PresetNext = 0x10000,
        PresetPrevious = 0x10001,
        PresetUserSelected = 0x10002,
        TunerShowHide = 0x10003,
        MetronomeOnOff = 0x10004,
        TapTempo = 0x10005
    };

    static constexpr int first = PresetNext;
    static constexpr int count = 6;

    static bool isSpecial(int target) noexcept { return target >= first && target < first + count; }
    // The name the bindings format writes; the null String for other targets.
    static String getName(int target);
    // The target of a name, or -1.
    static int fromName(const String& name);
};
} // namespace Corvane
