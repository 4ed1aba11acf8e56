#include "AutomationRig.h"

#include "framework/juce_ext/JuceConversions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace AutomationTest
{
namespace
{
using AppTest::currentProgram;
using AppTest::hostParameter;
using Model = Praxel::Model;
using Slot = Praxel::Slot;

// Counts the application's messages that arrive elsewhere than on this (the message) thread.
class ElsewhereCounter : public Corvane::MessageListener
{
public:
    explicit ElsewhereCounter(PraxelAudioApplication& app) : app(app) { app.getBroadcaster().addListener(this); }
    ~ElsewhereCounter() override { app.getBroadcaster().removeListener(this); }
    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message&) override
    {
        if (std::this_thread::get_id() != messageThread)
            elsewhere.fetch_add(1);
    }
    PraxelAudioApplication& app;
    const std::thread::id messageThread = std::this_thread::get_id();
    std::atomic<int> elsewhere { 0 };
};

// Each thing a host parameter drives, and whether a change made on the audio
// thread may reach it there: only a plain store may. The others (the gates,
// the rig's cabinets, equaliser and switches, the slots' modules) are written
// by the message thread too, some through locks or allocations, so a change
// from host automation or from a MIDI control waits for the message thread.
TEST_F(HostThreads, ChangesFromTheAudioThreadReachWhatTheyDriveOnTheMessageThread)
{
    const std::vector<Driven> driven = drivenKinds(app);
    auto expected = [](const Driven& d, float value) { return expectedReading(d, value); };

    for (size_t row = 0; row < std::size(driven); ++row)
        learn(static_cast<int>(40 + row), driven[row].host);
    ElsewhereCounter messages(app);

    enum class Route
    {
        automation,
        midi
    };
    for (const Route route : {Route::automation, Route::midi})
        for (size_t row = 0; row < std::size(driven); ++row)
        {
            const Driven& d = driven[row];
            SCOPED_TRACE(std::string(d.name) + (route == Route::automation ? " by automation" : " by MIDI"));
            ASSERT_GE(d.host, 0);
            const int controllerValue = route == Route::automation ? 47 : 90;
            const float value = static_cast<float>(controllerValue) / 127.0f;
            const float before = d.read(app, d.host);
            ASSERT_GT(std::abs(before - expected(d, value)), 1e-3f);

            std::thread audio([&] {
                if (route == Route::automation)
                    automate(hostParameter(app, d.host), value);
                else
                {
                    juce::MidiBuffer midi;
                    midi.addEvent(juce::MidiMessage::controllerEvent(1, static_cast<int>(40 + row), controllerValue), 0);
                    juce::AudioBuffer<float> buffer(2, 64);
                    double phase = 0.0;
                    EXPECT_TRUE(playBlock(buffer, midi, phase));
                }
            });
            audio.join();
            EXPECT_FLOAT_EQ(hostParameter(app, d.host).getValue(), value);
            if (d.onAnyThread)
                EXPECT_NEAR(d.read(app, d.host), expected(d, value), 1e-4f);
            else
                EXPECT_FLOAT_EQ(d.read(app, d.host), before) << "written on the audio thread";

            runTimerWork();
            EXPECT_NEAR(d.read(app, d.host), expected(d, value), 1e-4f);
            EXPECT_FLOAT_EQ(currentProgram(app).getParameterValue(d.host), value);
        }
    EXPECT_EQ(messages.elsewhere.load(), 0) << "the application spoke on the audio thread";
}

// Host automation on the audio thread, 64 changes a block over modules, the
// rig, the gate and the output, while the message thread changes what the
// changes land in. Run it under the address and thread sanitizers too.
TEST_F(HostThreads, AutomationOnTheAudioThreadWhileTheMessageThreadChangesBanksPresetsModelsAndState)
{
    std::vector<int> automated = {freeParameterOf(app, Slot::Amplifier), freeParameterOf(app, Slot::Stompbox1),
                                  freeParameterOf(app, Slot::Effect1), 982, 250, 1, 263, 5};
    for (int host : automated)
        ASSERT_GE(host, 0);

    // Two states that differ in the amplifier's settings and a stompbox model.
    std::vector<juce::MemoryBlock> states(2);
    for (int s = 0; s < 2; ++s)
    {
        hostParameter(app, automated[0]).setValueNotifyingHost(s == 0 ? 0.2f : 0.8f);
        app.controller.setSlotModel(s == 0 ? Model::Comp : Model::Scream, Slot::Stompbox1);
        app.getStateInformation(states[static_cast<size_t>(s)]);
    }

    struct Change
    {
        const char* name;
        std::function<void(int step)> run;
    };
    const Change changes[] = {
        {"new bank", [this](int step) { manager->addBank("Live " + juce::String(step), "Lead", {}); }},
        {"delete bank",
         [this](int step) {
             const juce::String name = "Gone " + juce::String(step);
             manager->addBank(name, "Lead", {});
             ASSERT_TRUE(manager->removeBankUnchecked(banks.indexOfBank(Corvane::juce_ext::fromJuce(name))));
         }},
        {"model swap",
         [this](int step) {
             app.controller.setSlotModel(step % 2 == 0 ? Model::Reverb : Model::Chorus, Slot::Effect1);
             app.controller.setSlotModel(step % 2 == 0 ? Model::Scream : Model::Comp, Slot::Stompbox1);
         }},
        {"preset load", [this](int step) { app.setCurrentBankAndProgram(1, step % 3, true); }},
        {"state restore",
         [&](int step) {
             const juce::MemoryBlock& state = states[static_cast<size_t>(step % 2)];
             app.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
         }},
    };

    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        std::atomic<bool> stop {false};
        std::atomic<long> blocks {0};
        std::atomic<bool> finite {true};
        std::mutex progress;
        std::condition_variable advanced;
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            double phase = 0.0;
            for (long b = 0; ! stop.load(); ++b)
            {
                for (int k = 0; k < 64; ++k)
                {
                    const long n = b * 64 + k;
                    automate(hostParameter(app, automated[static_cast<size_t>(n) % automated.size()]),
                             static_cast<float>((n * 37) % 100) / 100.0f);
                }
                if (! playBlock(buffer, midi, phase))
                    finite.store(false);
                {
                    const std::lock_guard<std::mutex> hold(progress);
                    blocks.store(b + 1);
                }
                advanced.notify_all();
            }
        });
        // Each change once the audio thread has run a block since the last.
        for (int step = 0; step < 24; ++step)
        {
            {
                std::unique_lock<std::mutex> hold(progress);
                const long seen = blocks.load();
                ASSERT_TRUE(advanced.wait_for(hold, std::chrono::seconds(30), [&] { return blocks.load() > seen; }))
                    << "the audio thread stopped";
            }
            change.run(step);
            runTimerWork();
        }
        stop.store(true);
        audio.join();
        runTimerWork();

        EXPECT_TRUE(finite.load());
        EXPECT_TRUE(dialogs->isEmpty());
        // The last automated values are where they belong.
        for (int host : automated)
        {
            const float value = hostParameter(app, host).getValue();
            EXPECT_FLOAT_EQ(currentProgram(app).getParameterValue(host), value) << host;
            if (PraxelController::getSlotOfHostParameter(host) >= 0 && ! std::isnan(moduleValue(app, host)))
            {
                EXPECT_FLOAT_EQ(moduleValue(app, host), value) << host;
            }
        }
    }
}
} // namespace
} // namespace AutomationTest
