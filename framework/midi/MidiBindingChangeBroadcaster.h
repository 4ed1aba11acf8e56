#pragma once

#include "core/containers/Set.h"
#include "framework/midi/MidiBindingChangeListener.h"

namespace Corvane
{
// Keeps the listeners of binding changes (not owned) and calls them in
// registration order.
class MidiBindingChangeBroadcaster
{
public:
    virtual ~MidiBindingChangeBroadcaster() = default;
    virtual void addListener(MidiBindingChangeListener* listener);
    virtual void removeListener(MidiBindingChangeListener* listener);

protected:
    // The binding's global field picks the listener operation.
    void notify(const MidiBinding& binding, MidiBindingChangeType::Value change);

private:
    Set<MidiBindingChangeListener*> listeners;
};
} // namespace Corvane
