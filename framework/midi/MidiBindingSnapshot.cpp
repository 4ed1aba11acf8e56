/*
 * Copies the four binding maps once and answers lookups from those copies, with preset bindings
 * ahead of global ones.
 */
#include "framework/midi/MidiBindingSnapshot.h"

namespace Corvane
{
namespace
{
const Set<MidiBinding>* nonEmptySet(const MidiBindingMap& map, uint8 number) noexcept
{
    if (! map.containsKey(number))
        return nullptr;
    const Set<MidiBinding>& set = map.get(number);
    // Removing bindings can leave an empty set under its number, so a key alone does not prove a
    // binding.
    return set.size() > 0 ? &set : nullptr;
}
} // namespace

MidiBindingSnapshot::MidiBindingSnapshot(const MidiBindingMap& presetCC, const MidiBindingMap& presetPC,
                                         const MidiBindingMap& globalCC, const MidiBindingMap& globalPC)
    : presetCC(presetCC), presetPC(presetPC), globalCC(globalCC), globalPC(globalPC)
{
}

const Set<MidiBinding>* MidiBindingSnapshot::find(int32 type, uint8 number) const noexcept
{
    if (type != MidiMessageType::CC && type != MidiMessageType::PC)
        return nullptr;
    const bool cc = type == MidiMessageType::CC;
    // The scopes are not merged: one preset binding on CC 7 hides all global bindings of CC 7.
    if (const Set<MidiBinding>* preset = nonEmptySet(cc ? presetCC : presetPC, number))
        return preset;
    return nonEmptySet(cc ? globalCC : globalPC, number);
}
} // namespace Corvane
