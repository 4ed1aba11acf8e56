#pragma once

#include "../presets/PresetsFixture.h"
#include "app/support/SlotParameters.h"

#include "app/controller/PraxelController.h"
#include "app/declarations/PraxelHostParameters.h"
#include "dsp/gate/NoiseGate.h"

#include <cmath>
#include <functional>

namespace AutomationTest
{
using SlotParameters::automate;
using SlotParameters::freeParameterOf;
using SlotParameters::moduleValue;

// A thing a host parameter drives, read where the sound is made.
struct Driven
{
    const char* name;
    int host;
    std::function<float(PraxelAudioApplication&, int host)> read;
    // Whether a change made on the audio thread reaches it there, in real time too.
    bool onAnyThread;
};

// Each kind of thing a host parameter drives: the slots' modules, the rig's
// equaliser, cabinet and switches, the gate and the output.
inline std::vector<Driven> drivenKinds(PraxelAudioApplication& app)
{
    auto module = [](PraxelAudioApplication& a, int host) { return moduleValue(a, host); };
    auto top = [](int index) {
        return [index](PraxelAudioApplication& a, int) { return a.topProcessor.getParameterValue(index); };
    };
    return {
        {"amplifier module", freeParameterOf(app, Praxel::Slot::Amplifier), module, false},
        {"stompbox module", freeParameterOf(app, Praxel::Slot::Stompbox1), module, false},
        {"effect module", freeParameterOf(app, Praxel::Slot::Effect1), module, false},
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
}

// The product prepared as a host prepares it, with its blocks, its timer's
// work and MIDI learn as a host's threads reach them.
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

    // What the bridge's timers do on the message thread.
    void runTimerWork()
    {
        app.runTimerTick();
        app.handleDeferredWork();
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

// What a kind reads for a host value: the output level in decibels above -24, the rest as they are.
inline float expectedReading(const Driven& d, float value)
{
    return d.host == PraxelHostParameters::outputLevelParameter ? 48.0f * value : value;
}
} // namespace AutomationTest
