#include "../presets/PresetsFixture.h"

#include "app/controller/PraxelController.h"
#include "app/declarations/PraxelHostParameters.h"
#include "dsp/gate/NoiseGate.h"
#include "framework/juce_ext/JuceConversions.h"

#include <atomic>
#include <chrono>
#include <cmath>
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

// JUCE's VST3 wrapper applies a host's automation on the audio thread like this.
void automate(juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValue(value);
    parameter.sendValueChangedMessageToListeners(value);
}

// The first host parameter of a slot that its module takes (not locked).
int freeParameterOf(PraxelAudioApplication& app, int slot)
{
    const PraxelModule::Instance* instance = app.controller.getSlotInstance(slot);
    const PraxelModule::Instance::Processor* module = instance != nullptr ? instance->getProcessor(0) : nullptr;
    for (int i = 0; module != nullptr && i < module->getNumParameters(); ++i)
        if ((module->getDefaultProgram().getParameter(i).flags & Corvane::ParametricComponent::Flag::Locked) == 0)
            return PraxelController::getHostParameterIndex(slot, i);
    return -1;
}

// What a module in a slot holds for host parameter `host`; NaN without one.
float moduleValue(PraxelAudioApplication& app, int host)
{
    const PraxelModule::Instance* instance = app.controller.getSlotInstance(PraxelController::getSlotOfHostParameter(host));
    const int i = PraxelController::getModuleParameterIndex(host);
    if (instance == nullptr || instance->getProcessor(0) == nullptr || i >= instance->getProcessor(0)->getNumParameters())
        return std::nanf("");
    return instance->getProcessor(0)->getParameterValue(i);
}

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

class HostThreads : public PresetsTest::PresetBanksTest
{
protected:
    void SetUp() override
    {
        PresetBanksTest::SetUp();
        app.setPlayConfigDetails(2, 2, 44100.0, 256);
        app.prepareToPlay(44100.0, 256);
    }

    // One block as a host's audio callback runs it: under the callback lock,
    // and silence while processing is suspended. False when it gave a sample
    // that is not finite.
    bool playBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double& phase)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = 0.3f * static_cast<float>(std::sin(phase));
            phase += 2.0 * M_PI * 220.0 / 44100.0;
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        const juce::ScopedLock hold(app.getCallbackLock());
        if (app.isSuspended())
        {
            buffer.clear();
            return true;
        }
        app.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite(buffer.getSample(c, i)))
                    return false;
        return true;
    }

    // What the bridge's timer does on the message thread.
    void runTimerWork()
    {
        app.handlePendingMidiEvents();
        app.syncParameterValuesFromHost();
        AppTest::dispatchPendingMessages();
    }

    void learn(int controller, int target)
    {
        app.startMidiLearn(1, target, 0.0f, 1.0f, Corvane::Variant(), false, nullptr);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, 1), 0);
        juce::AudioBuffer<float> buffer(2, 64);
        double phase = 0.0;
        ASSERT_TRUE(playBlock(buffer, midi, phase));
        app.handlePendingMidiEvents();
        ASSERT_FALSE(app.isMidiLearning());
    }
};

// Each thing a host parameter drives, and whether a change made on the audio
// thread may reach it there: only a plain store may. The others (the gates,
// the rig's cabinets, equaliser and switches, the slots' modules) are written
// by the message thread too, some through locks or allocations, so a change
// from host automation or from a MIDI control waits for the message thread.
TEST_F(HostThreads, ChangesFromTheAudioThreadReachWhatTheyDriveOnTheMessageThread)
{
    struct Driven
    {
        const char* name;
        int host;
        std::function<float(PraxelAudioApplication&, int host)> read;
        bool onAnyThread;
    };
    auto module = [](PraxelAudioApplication& a, int host) { return moduleValue(a, host); };
    auto top = [](int index) {
        return [index](PraxelAudioApplication& a, int) { return a.topProcessor.getParameterValue(index); };
    };
    const Driven driven[] = {
        {"amplifier module", freeParameterOf(app, Slot::Amplifier), module, false},
        {"stompbox module", freeParameterOf(app, Slot::Stompbox1), module, false},
        {"effect module", freeParameterOf(app, Slot::Effect1), module, false},
        {"graphic equaliser band", 982,
         [](PraxelAudioApplication& a, int) { return a.topProcessor.getEqualiser(0).getParameterValue(1); }, false},
        {"cabinet filter", 250, top(10), false},
        {"amplifier switch", 3, top(1), false},
        {"noise gate", PraxelHostParameters::noiseGateThresholdParameter,
         [](PraxelAudioApplication& a, int) { return a.gateLeft.getParameterValue(Corvane::NoiseGate::thresholdParameter); },
         false},
        {"output level", PraxelHostParameters::outputLevelParameter,
         [](PraxelAudioApplication& a, int) { return 24.0f + 20.0f * std::log10(a.getOutputGain()); }, true},
    };
    // What each reads for a host value: the output level in decibels above -24, the rest as they are.
    auto expected = [](const Driven& d, float value) {
        return d.host == PraxelHostParameters::outputLevelParameter ? 48.0f * value : value;
    };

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
