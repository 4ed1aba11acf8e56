#include "framework/juce_ext/GatedTimer.h"

namespace Corvane::juce_ext
{
class GatedTimer::Ticker : public juce::Timer
{
public:
    Ticker(std::shared_ptr<CallbackGate> gate, std::function<void()> tick) : gate(std::move(gate)), tick(std::move(tick)) {}

    void timerCallback() override
    {
        const CallbackGate::Pass pass(*gate);
        if (pass && tick)
            tick();
    }

private:
    std::shared_ptr<CallbackGate> gate;
    std::function<void()> tick;
};

GatedTimer::GatedTimer(std::shared_ptr<CallbackGate> gate, std::function<void()> tick)
    : ticker(std::make_shared<Ticker>(std::move(gate), std::move(tick)))
{
}

GatedTimer::~GatedTimer()
{
    ticker->stopTimer();
    // The message thread, or a thread holding its lock (as JUCE's VST3 wrapper
    // does when it releases an instance), is not inside a tick: it goes here.
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->currentThreadHasLockedMessageManager())
        return;
    // Let go where JUCE calls it, after any tick it had already begun; a
    // message loop that never runs the call lets it go with the call.
    juce::MessageManager::callAsync([late = std::move(ticker)] { juce::ignoreUnused(late); });
}

void GatedTimer::start(int intervalMilliseconds)
{
    ticker->startTimer(intervalMilliseconds);
}

void GatedTimer::stop()
{
    ticker->stopTimer();
}
} // namespace Corvane::juce_ext
