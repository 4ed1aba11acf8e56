#pragma once

#include "core/threads/CallbackGate.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Corvane::juce_ext
{
/** A message-thread timer that its owner may stop and let go on any thread.

    Its ticks run through the owner's callback gate. JUCE's timer thread may
    already hold a juce::Timer it is about to call when another thread stops
    it, so the juce::Timer itself outlives this object until the message
    thread lets it go: a late tick finds the gate closed and returns.

    What the host must hear of a tick (a value, a latency) is told after the
    pass is let go, by the second function, and only while the gate is still
    open: the host may hold a lock of its own around the owner's lifecycle
    work, and it may destroy the owner from inside what it is told. The tick
    keeps the timer and the gate alive until it returns. */
class GatedTimer
{
public:
    GatedTimer(std::shared_ptr<CallbackGate> gate, std::function<void()> tick,
               std::function<void()> tellHost = {});
    ~GatedTimer();
    GatedTimer(const GatedTimer&) = delete;
    GatedTimer& operator=(const GatedTimer&) = delete;

    void start(int intervalMilliseconds);
    void stop();

private:
    class Ticker;
    std::shared_ptr<Ticker> ticker;
};
} // namespace Corvane::juce_ext
