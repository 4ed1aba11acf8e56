#pragma once

#include "core/containers/Set.h"
#include "core/messages/Message.h"
#include "core/messages/MessageListener.h"

namespace Corvane
{

/** Tells any number of registered listeners that something happened, synchronously.

    Listeners may register and unregister others, or themselves, while a message is
    being dispatched. The broadcaster owns neither its listeners nor the messages;
    a listener must remove itself before it is destroyed.
*/
class MessageBroadcaster
{
public:
    MessageBroadcaster();
    virtual ~MessageBroadcaster() = default;

    /** Appends the listener unless it is already registered. */
    virtual void addListener(MessageListener* listener);

    /** Removes the listener; nothing happens when it is not registered. */
    virtual void removeListener(MessageListener* listener);

    /** Calls every listener's onMessage in registration order, on this thread. */
    void sendMessage(const Message& message);

private:
    Set<MessageListener*> listeners;
};

} // namespace Corvane
