#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The Linux message loop's own step; the build permits no modal loops.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Corvane::test
{
// Delivers every message already posted, and those they post in turn, however
// slowly the machine runs; bounded so that a message reposting itself cannot
// hold the test forever.
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Runs the message loop for a while, timers and vertical blanks included. What
// was posted before the call, and what that posts, is delivered whatever the
// load: only what comes later depends on the time given.
inline void runMessageLoop(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    do
    {
        dispatchPendingMessages();
        juce::Thread::sleep(1);
    } while (juce::Time::getMillisecondCounter() < end);
    dispatchPendingMessages();
}

// Runs the message loop until the condition holds, for at most the deadline;
// whether it came to hold. A loaded machine may take seconds for what an idle
// one does in a frame.
inline bool runMessageLoopUntil(const std::function<bool()>& condition, int deadlineMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(deadlineMs);
    dispatchPendingMessages();
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        runMessageLoop(5);
    }
    return true;
}
} // namespace Corvane::test
