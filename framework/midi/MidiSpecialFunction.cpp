/*
 * Maps targets to names and back through one table, so both directions agree.
 */
#include "framework/midi/MidiSpecialFunction.h"

namespace Corvane
{
namespace
{
// Indexed by target minus first, so the order must follow the enum: 0x10003 gives index 3, "Tuner
// - Show/Hide".
const char* const names[MidiSpecialFunction::count] = { "Preset - Next",     "Preset - Previous",  "Preset - User selected",
                                                        "Tuner - Show/Hide", "Metronome - On/Off", "Tap Tempo" };
}

String MidiSpecialFunction::getName(int target)
{
    return isSpecial(target) ? String(names[target - first]) : String();
}

int MidiSpecialFunction::fromName(const String& name)
{
    for (int i = 0; i < count; ++i)
        if (name == String(names[i]))
            return first + i;
    return -1;
}
} // namespace Corvane
