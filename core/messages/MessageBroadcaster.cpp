#include "core/messages/MessageBroadcaster.h"

namespace Corvane
{

MessageBroadcaster::MessageBroadcaster() : listeners(16) {}

void MessageBroadcaster::addListener(MessageListener* listener)
{
    listeners.add(listener);
}

void MessageBroadcaster::removeListener(MessageListener* listener)
{
    listeners.removeFirstOccurrence(listener);
}

void MessageBroadcaster::sendMessage(const Message& message)
{
    // Count and storage are read again before every call: a listener added during the
    // dispatch is reached, and one removed at or before the current index shifts the
    // rest down by one.
    for (int i = 0; i < listeners.size(); ++i)
        listeners.get(i)->onMessage(this, message);
}

} // namespace Corvane
