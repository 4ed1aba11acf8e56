#include "LifecycleFixture.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace LifecycleTest
{
namespace
{
// Where a host runs a step: a thread of its own, or the message thread (this one).
enum class On
{
    host,
    message,
    nowhere
};

struct LifetimeRow
{
    const char* name;
    On make;
    On automate;
    On destroy;
};

constexpr int rounds = 50;
constexpr double rate = 48000.0;
constexpr int block = 256;

// Runs the steps in order, each on its thread. Steps a host thread runs back
// to back run in one go, with the message loop turning meanwhile, so that the
// bridge's timers meet them as they would in a host.
void runSteps(const std::vector<std::pair<On, std::function<void()>>>& steps)
{
    std::size_t i = 0;
    while (i < steps.size())
    {
        if (steps[i].first != On::host)
        {
            if (steps[i].first == On::message)
                steps[i].second();
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < steps.size() && steps[end].first == On::host)
            ++end;
        std::atomic<bool> done { false };
        std::thread host([&] {
            for (std::size_t k = i; k < end; ++k)
                steps[k].second();
            done.store(true);
        });
        while (! done.load())
        {
            Corvane::test::dispatchPendingMessages();
            std::this_thread::yield();
        }
        host.join();
        i = end;
    }
    Corvane::test::dispatchPendingMessages();
}

void playBlocks(PraxelAudioApplication& app, int count)
{
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < count; ++b)
    {
        for (int s = 0; s < block; ++s)
            buffer.setSample(0, s, 0.3f * std::sin(0.05f * static_cast<float>(b * block + s)));
        buffer.clear(1, 0, block);
        const juce::ScopedLock hold(app.getCallbackLock());
        app.processBlock(buffer, midi);
    }
}

// The amplifier's knobs, each handled on the message thread: the changes wait
// there for the bridge's timer.
void automate(PraxelAudioApplication& app, int round)
{
    int changed = 0;
    for (juce::AudioProcessorParameter* parameter : app.getParameters())
    {
        const juce::String name = parameter->getName(64);
        if (name.startsWith("AMP P") && name.getTrailingIntValue() >= 5 && changed < 8)
        {
            parameter->setValueNotifyingHost(0.1f + 0.1f * static_cast<float>((round + changed) % 8));
            ++changed;
        }
    }
    ASSERT_EQ(changed, 8);
}

class Lifetime : public testing::TestWithParam<LifetimeRow>
{
};

// A host makes, prepares, automates, plays and destroys instances on whatever
// threads it likes; the bridge's timers on the message thread must never
// reach an instance being built or destroyed. The sanitizer stages run these
// rows too.
TEST_P(Lifetime, NoCallbackReachesAnInstanceBeingMadeOrDestroyed)
{
    const LifetimeRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    for (int round = 0; round < rounds; ++round)
    {
        std::unique_ptr<PraxelAudioApplication> app;
        runSteps({
            {row.make, [&] {
                 app = std::make_unique<PraxelAudioApplication>();
                 prepare(*app, rate, block);
             }},
            {row.automate, [&] { automate(*app, round); }},
            {row.automate == On::nowhere ? row.make : row.automate, [&] { playBlocks(*app, 4); }},
            {row.destroy, [&] { app.reset(); }},
        });
        ASSERT_EQ(app, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, Lifetime,
                         testing::Values(LifetimeRow {"AllOnAHostThread", On::host, On::host, On::host},
                                         LifetimeRow {"NoAutomation", On::host, On::nowhere, On::host},
                                         LifetimeRow {"MadeOnTheMessageThread", On::message, On::host, On::host},
                                         LifetimeRow {"DestroyedOnTheMessageThread", On::host, On::host, On::message}),
                         [](const testing::TestParamInfo<LifetimeRow>& info) { return std::string(info.param.name); });
} // namespace
} // namespace LifecycleTest
