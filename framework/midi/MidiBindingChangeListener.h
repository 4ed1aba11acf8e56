#pragma once

#include "framework/midi/MidiBinding.h"
#include "framework/midi/MidiBindingChangeType.h"

namespace Corvane
{
class MidiBindingChangeBroadcaster;

// Told of every added, re-ranged or removed binding, by the binding's scope.
class MidiBindingChangeListener
{
public:
    virtual ~MidiBindingChangeListener() = default;
    virtual void onPresetMidiBindingChanged(MidiBindingChangeBroadcaster* broadcaster, const MidiBinding& binding,
                                            MidiBindingChangeType::Value change) = 0;
    virtual void onGlobalMidiBindingChanged(MidiBindingChangeBroadcaster* broadcaster, const MidiBinding& binding,
                                            MidiBindingChangeType::Value change) = 0;
};
} // namespace Corvane
