#pragma once

#include "core/messages/Message.h"

namespace Corvane
{

class MessageBroadcaster;

/** Receives the messages of every broadcaster it is registered with, on the sender's thread. */
class MessageListener
{
public:
    virtual ~MessageListener() = default;
    virtual void onMessage(MessageBroadcaster* broadcaster, const Message& message) {}
};

} // namespace Corvane
