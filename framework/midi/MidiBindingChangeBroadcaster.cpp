/*
 * Holds the listeners and passes a binding change to one of their two callbacks, chosen by the
 * binding's scope.
 */
#include "framework/midi/MidiBindingChangeBroadcaster.h"

namespace Corvane
{
void MidiBindingChangeBroadcaster::addListener(MidiBindingChangeListener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void MidiBindingChangeBroadcaster::removeListener(MidiBindingChangeListener* listener)
{
    listeners.removeFirstOccurrence(listener);
}

void MidiBindingChangeBroadcaster::notify(const MidiBinding& binding, MidiBindingChangeType::Value change)
{
    // A listener may remove itself while being told.
    const Set<MidiBindingChangeListener*> current(listeners);
    // Listeners added or removed during the loop count from the next notify on.
    for (int32 i = 0; i < current.size(); ++i)
    {
        // Any value other than 1 is reported as a preset change.
        if (binding.global == 1)
            current[i]->onGlobalMidiBindingChanged(this, binding, change);
        else
            current[i]->onPresetMidiBindingChanged(this, binding, change);
    }
}
} // namespace Corvane
