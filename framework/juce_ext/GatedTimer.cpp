#include "framework/juce_ext/GatedTimer.h"

namespace Corvane::juce_ext
{
class GatedTimer::Ticker : public juce::Timer, public std::enable_shared_from_this<Ticker>
{
public:
    Ticker(std::shared_ptr<CallbackGate> gate, std::function<void()> tick, std::function<void()> tellHost)
        : gate(std::move(gate)), tick(std::move(tick)), tellHost(std::move(tellHost))
    {
    }

    void timerCallback() override
    {
        // The owner may be destroyed from inside what it tells the host, and
        // let this ticker go with it: both stay until the tick returns.
        const std::shared_ptr<Ticker> self = shared_from_this();
        const std::shared_ptr<CallbackGate> keep = gate;
        {
            const CallbackGate::Pass pass(*keep);
            if (! pass)
                return;
            tick();
        }
        if (tellHost && keep->isOpen())
            tellHost();
    }

private:
    std::shared_ptr<CallbackGate> gate;
    std::function<void()> tick;
    std::function<void()> tellHost;
};

GatedTimer::GatedTimer(std::shared_ptr<CallbackGate> gate, std::function<void()> tick, std::function<void()> tellHost)
    : ticker(std::make_shared<Ticker>(std::move(gate), std::move(tick), std::move(tellHost)))
{
}

GatedTimer::~GatedTimer()
{
    ticker->stopTimer();
    // The message thread, or a thread holding its lock (as JUCE's VST3 wrapper
    // does when it releases an instance), is not inside a tick, or holds the
    // ticker itself while it is: it goes here.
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
