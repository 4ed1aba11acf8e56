#pragma once

#include "UpdateTestServer.h"
#include "support/MessageLoop.h"
#include "views/update/PluginVersionChecker.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

namespace update_test
{
// Runs the message loop for a while; what was posted arrives whatever the load.
inline void pump(int milliseconds = 10)
{
    Corvane::test::runMessageLoop(milliseconds);
}

// Runs the message loop until the test holds or the deadline passes.
inline bool pumpUntil(const std::function<bool()>& test, int milliseconds = 10000)
{
    return Corvane::test::runMessageLoopUntil(test, milliseconds);
}

// The checker has no query running and its listeners have been told.
inline bool settle(PluginVersionChecker& checker)
{
    return pumpUntil([&] { return ! checker.isRefreshing(); }) && (pump(30), ! checker.isRefreshing());
}

// Counts its updates on the message thread.
struct Probe : juce::AsyncUpdater
{
    ~Probe() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override { ++updates; }
    std::atomic<int> updates { 0 };
};

// Sets an environment variable for its lifetime.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const juce::String& value) : name(name)
    {
        if (const char* old = std::getenv(name))
        {
            hadValue = true;
            previous = old;
        }
        setenv(name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    bool hadValue = false;
    std::string previous;
};

inline UpdateTestServer::Reply ok(const std::string& body)
{
    UpdateTestServer::Reply reply;
    reply.body = body;
    return reply;
}

inline double millisecondsSince(juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;
}
} // namespace update_test
