#include "LifecycleFixture.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace LifecycleTest
{
namespace
{
constexpr int rounds = 20;
constexpr double rate = 48000.0;
constexpr int block = 256;
// The MIDI controller learnt to the amplifier's first knob.
constexpr int learntController = 21;

// A hang fails the whole run: a thread stuck in a lock cannot be joined.
class Watchdog
{
public:
    explicit Watchdog(const std::string& what, int seconds = 60)
        : thread([this, what, seconds] {
              std::unique_lock<std::mutex> hold(lock);
              if (! finished.wait_for(hold, std::chrono::seconds(seconds), [this] { return done; }))
              {
                  std::fprintf(stderr, "hang: %s did not finish within %d s\n", what.c_str(), seconds);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};

juce::AudioProcessorParameter* amplifierKnob(PraxelAudioApplication& app)
{
    for (juce::AudioProcessorParameter* parameter : app.getParameters())
        if (parameter->getName(64) == "AMP P5")
            return parameter;
    return nullptr;
}

// A host's audio callback: one block under the callback lock, with MIDI.
void playBlock(PraxelAudioApplication& app, const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer(2, block);
    for (int s = 0; s < block; ++s)
        buffer.setSample(0, s, 0.2f * std::sin(0.05f * static_cast<float>(s)));
    buffer.clear(1, 0, block);
    juce::MidiBuffer events(midi);
    const juce::ScopedLock hold(app.getCallbackLock());
    app.processBlock(buffer, events);
}

// The MIDI-learned knob moves: the host hears of it from the bridge's timer.
void turnLearntKnob(PraxelAudioApplication& app, int step)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, learntController, 10 + (step * 37) % 100), 0);
    playBlock(app, midi);
}

std::unique_ptr<PraxelAudioApplication> makeLearntInstance()
{
    auto app = std::make_unique<PraxelAudioApplication>();
    prepare(*app, rate, block);
    juce::AudioProcessorParameter* knob = amplifierKnob(*app);
    EXPECT_NE(knob, nullptr);
    if (knob == nullptr)
        return app;
    app->startMidiLearn(1, knob->getParameterIndex(), 0.0f, 1.0f, Corvane::Variant(), false, nullptr);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, learntController, 64), 0);
    playBlock(*app, midi);
    app->handlePendingMidiEvents();
    EXPECT_FALSE(app->isMidiLearning());
    return app;
}

// A host whose listener takes a lock of its own, which it also holds around
// some of its calls into the plug-in, or which ends the instance from inside
// a notification.
class HostStandIn : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int, float) override
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        heard.fetch_add(1);
        if (destroyOn == Notice::parameter)
            destroy(processor);
    }
    void audioProcessorChanged(juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        if (destroyOn == Notice::latency && details.latencyChanged)
            destroy(processor);
    }

    enum class Notice
    {
        none,
        parameter,
        latency
    };

    std::recursive_mutex lock;
    std::atomic<int> heard { 0 };
    Notice destroyOn = Notice::none;
    std::unique_ptr<PraxelAudioApplication>* owned = nullptr;

private:
    void destroy(juce::AudioProcessor* processor)
    {
        if (owned != nullptr && owned->get() == processor)
            owned->reset();
    }
};

enum class Call
{
    prepare,
    release,
    restore,
    destroy
};

struct LockRow
{
    const char* name;
    Call call;
};

class HostLock : public testing::TestWithParam<LockRow>
{
};

// A host that holds its own lock around a call into the plug-in while its
// parameter listener takes that lock on the message thread, where the
// bridge's timer tells it of MIDI-learned changes: neither thread may wait
// for the other. The sanitizer stages run these rows too.
TEST_P(HostLock, ACallUnderTheHostsLockNeverWaitsForItsListener)
{
    const LockRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        HostStandIn host;
        std::unique_ptr<PraxelAudioApplication> app = makeLearntInstance();
        app->juce::AudioProcessor::addListener(&host);
        juce::MemoryBlock state;
        app->getStateInformation(state);

        const Watchdog watchdog(std::string(row.name) + " under the host's lock");
        std::atomic<bool> done { false };
        std::thread hostThread([&] {
            for (int step = 0; step < 12; ++step)
            {
                turnLearntKnob(*app, round * 12 + step);
                // Let the timer start telling the host meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(step % 3 == 0 ? 12 : 1));
                const std::lock_guard<std::recursive_mutex> hold(host.lock);
                switch (row.call)
                {
                    case Call::prepare: app->prepareToPlay(rate, block); break;
                    case Call::release:
                        app->releaseResources();
                        app->prepareToPlay(rate, block);
                        break;
                    case Call::restore: app->setStateInformation(state.getData(), static_cast<int>(state.getSize())); break;
                    case Call::destroy:
                        if (step == 11)
                            app.reset();
                        break;
                }
            }
            done.store(true);
        });
        while (! done.load())
        {
            Corvane::test::dispatchPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        hostThread.join();
        Corvane::test::runMessageLoop(30);
        if (app != nullptr)
        {
            EXPECT_GT(host.heard.load(), 0) << "the host never heard of the MIDI-learned changes";
            app->juce::AudioProcessor::removeListener(&host);
            app.reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, HostLock,
                         testing::Values(LockRow {"Prepare", Call::prepare}, LockRow {"Release", Call::release},
                                         LockRow {"StateRestore", Call::restore}, LockRow {"Destruction", Call::destroy}),
                         [](const testing::TestParamInfo<LockRow>& info) { return std::string(info.param.name); });

struct InsideRow
{
    const char* name;
    HostStandIn::Notice notice;
};

class DestroyedInside : public testing::TestWithParam<InsideRow>
{
};

// A host that ends the instance from inside a notification the plug-in sent
// on the message thread: nothing of the instance is touched afterwards, and
// the timers that sent it stop.
TEST_P(DestroyedInside, ANotificationThatEndsTheInstanceTouchesNothingOfItAfterwards)
{
    const InsideRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        HostStandIn host;
        std::unique_ptr<PraxelAudioApplication> app = makeLearntInstance();
        // A latency the host has not heard of: the next tick reports the chain's.
        if (row.notice == HostStandIn::Notice::latency)
            app->setLatencySamples(app->getLatencySamples() + 1 + round);
        app->juce::AudioProcessor::addListener(&host);
        host.owned = &app;
        host.destroyOn = row.notice;

        const Watchdog watchdog(row.name);
        if (row.notice == HostStandIn::Notice::parameter)
            std::thread([&] { turnLearntKnob(*app, round); }).join();
        ASSERT_TRUE(Corvane::test::runMessageLoopUntil([&] { return app == nullptr; }, 20000))
            << "the notification never came";
        Corvane::test::runMessageLoop(30);
    }
}

INSTANTIATE_TEST_SUITE_P(Notices, DestroyedInside,
                         testing::Values(InsideRow {"ParameterNotification", HostStandIn::Notice::parameter},
                                         InsideRow {"LatencyChange", HostStandIn::Notice::latency}),
                         [](const testing::TestParamInfo<InsideRow>& info) { return std::string(info.param.name); });

// A host that closes a song on a thread of its own right after a tempo
// change, with the looper's news, the tempo and a preset-selector refresh
// still queued for the message thread and MIDI-learned changes arriving:
// what was queued finds the gate closed.
TEST(DestroyedWithWorkQueued, QueuedCallsFindTheGateClosedAndTouchNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The learnt binding is global: every instance made afterwards has it.
    makeLearntInstance().reset();
    Corvane::test::dispatchPendingMessages();
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        std::unique_ptr<PraxelAudioApplication> app;
        const Watchdog watchdog("destruction with work queued");
        std::thread hostThread([&] {
            app = std::make_unique<PraxelAudioApplication>();
            prepare(*app, rate, block);
            turnLearntKnob(*app, round);
            // The looper's news of a tempo change, the play head's tempo, and
            // the banks' news, on which the controller posts a preset-selector
            // refresh.
            app->looper.setTempo(90.0f + static_cast<float>(round));
            app->onBpmChange(100.0f + static_cast<float>(round));
            app->getBroadcaster().sendMessage(
                Corvane::Message {PraxelAudioApplication::banksLoadedMessage, PraxelAudioApplication::senderName, nullptr});
            turnLearntKnob(*app, round + 1);
            app.reset();
        });
        hostThread.join();
        Corvane::test::runMessageLoop(40);
        EXPECT_EQ(app, nullptr);
    }
}
} // namespace
} // namespace LifecycleTest
