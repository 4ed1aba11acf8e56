#pragma once

#include "looper/VorloAudioProcessor.h"

/** Holds the engine's one project operation for a scope; when another one
    runs, it holds nothing and the caller fails at once. */
class VorloAudioProcessor::OperationScope
{
public:
    explicit OperationScope(VorloAudioProcessor& e) : engine(e)
    {
        std::lock_guard<std::mutex> g(engine.operationLock);
        if (!engine.operationRunning)
            engine.operationRunning = held = true;
    }

    ~OperationScope()
    {
        if (!held)
            return;
        // Notified under the lock: once it is released the waiting destructor
        // may free the engine, so nothing here may touch it afterwards.
        std::lock_guard<std::mutex> g(engine.operationLock);
        engine.operationRunning = false;
        engine.operationEnded.notify_all();
    }

    bool isHeld() const noexcept { return held; }

    static juce::Result busy() { return juce::Result::fail("Another project operation is running"); }

private:
    VorloAudioProcessor& engine;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE(OperationScope)
};
