#pragma once

#include "framework/midi/MidiBindingMap.h"

namespace Corvane
{
// A frozen copy of the four binding maps, read by the audio thread while the
// message thread edits the live ones.
class MidiBindingSnapshot
{
public:
    MidiBindingSnapshot(const MidiBindingMap& presetCC, const MidiBindingMap& presetPC, const MidiBindingMap& globalCC,
                        const MidiBindingMap& globalPC);

    // The preset bindings of the message when there are any, else its global
    // bindings when there are any, else null. Allocates nothing.
    const Set<MidiBinding>* find(int32 type, uint8 number) const noexcept;

private:
    MidiBindingMap presetCC, presetPC, globalCC, globalPC;
};
} // namespace Corvane
