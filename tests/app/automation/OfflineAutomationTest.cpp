/*
 * Checks when changes from the host take effect: inside the next block when rendering offline, and
 * at the message thread's tick in real time. The tests share one pattern: choose the mode with
 * setNonRealtime, make a change, play a block on another thread, read the units, then call
 * runTimerWork and read them again. The first reading tells the two modes apart, and the second
 * shows that both end in the same place. HostEar listens throughout, so a change handled by both
 * the block and the tick shows up as a count of two. Helper threads are joined at once, so the
 * steps follow each other strictly.
 */
#include "AutomationRig.h"

#include "framework/midi/MidiSpecialFunction.h"

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace AutomationTest
{
namespace
{
using AppTest::currentProgram;
using AppTest::hostParameter;

// The host's play head: a tempo the test sets between blocks.
class SongPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        // The tempo is read afresh on each call, so a value stored between two blocks is seen by
        // the next one.
        position.setBpm(bpm.load());
        position.setIsPlaying(true);
        return position;
    }
    // Atomic because the test's thread stores it while the thread playing the block reads it.
    std::atomic<double> bpm { 120.0 };
};

// What the host hears of the plug-in's parameters, and message 7 per index.
class HostEar : public juce::AudioProcessorListener, public Corvane::MessageListener
{
public:
    explicit HostEar(PraxelAudioApplication& app) : app(app)
    {
        // The qualified call selects the processor's own listener list, which is separate from the
        // application's broadcaster on the next line.
        app.juce::AudioProcessor::addListener(this);
        app.getBroadcaster().addListener(this);
    }
    // Leaves both lists it joined, so neither keeps a pointer to a destroyed listener. An ear must
    // therefore be destroyed before the application, as happens when it is a local of a test body.
    ~HostEar() override
    {
        app.juce::AudioProcessor::removeListener(this);
        app.getBroadcaster().removeListener(this);
    }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        // Notifications can arrive on the thread playing a block as well as on the test's own, so
        // both maps are reached only under this lock.
        const std::lock_guard<std::mutex> hold(lock);
        heard[index] = value;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
    {
        // The payload may be cast only once the type is known to be parameterMessage, so other
        // messages and empty payloads are dropped first.
        if (message.type != PraxelAudioApplication::parameterMessage || message.payload == nullptr)
            return;
        const std::lock_guard<std::mutex> hold(lock);
        ++handled[static_cast<const PraxelAudioApplication::ParameterMessage*>(message.payload)->index];
    }
    bool hasHeard(int index)
    {
        const std::lock_guard<std::mutex> hold(lock);
        return heard.count(index) != 0;
    }
    int timesHandled(int index)
    {
        const std::lock_guard<std::mutex> hold(lock);
        // An index with no messages yet is inserted with a count of 0, so callers can take a
        // starting count before anything has happened.
        return handled[index];
    }

private:
    PraxelAudioApplication& app;
    std::mutex lock;
    std::map<int, float> heard;
    std::map<int, int> handled;
};

class OfflineAutomation : public HostThreads
{
protected:
    // One block on a thread of the host's (as a bounce runs), with `midi`.
    void playOnHostThread(juce::MidiBuffer midi = {})
    {
        // The thread works on this call's own copy of `midi`, so a caller can play the same buffer
        // again. Joining it before returning means the block has finished when the caller reads
        // any results.
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, 256);
            double phase = 0.0;
            EXPECT_TRUE(playBlock(buffer, midi, phase));
        });
        audio.join();
    }
};

enum class Route
{
    automation,
    midi
};

// Offline, a change the host made before a block is where the sound is made
// once the block returns, with no message-thread tick in between. In real
// time it waits for the tick, as before. Each handler runs once either way,
// and the host hears of a MIDI-learned change from the tick.
TEST_F(OfflineAutomation, AChangeBeforeABlockIsHeardInThatBlockOfflineAndAfterTheTickInRealTime)
{
    const std::vector<Driven> driven = drivenKinds(app);
    for (size_t row = 0; row < driven.size(); ++row)
        learn(static_cast<int>(40 + row), driven[row].host);
    // Created after the learning loop, so messages caused by learning are not in its counts.
    HostEar ear(app);

    int step = 0;
    for (const bool offline : {true, false})
        for (const Route route : {Route::automation, Route::midi})
            for (size_t row = 0; row < driven.size(); ++row)
            {
                const Driven& d = driven[row];
                SCOPED_TRACE(std::string(d.name) + (route == Route::automation ? " by automation" : " by MIDI")
                             + (offline ? ", offline" : ", in real time"));
                ASSERT_GE(d.host, 0);
                app.setNonRealtime(offline);
                // Steps through 20, 27, 34 and so on up to 111, then starts over. A given row
                // returns every 8 steps, which moves its value by 56 or 42 controller units: the
                // first row gets 20, 76, 34 and 90. Each change is thus large enough to be seen
                // against the previous one.
                const int controllerValue = 20 + 7 * (step++ % 14);
                const float value = static_cast<float>(controllerValue) / 127.0f;
                // If the unit already read the new value, the checks below could not tell an
                // applied change from a waiting one.
                ASSERT_GT(std::abs(d.read(app, d.host) - expectedReading(d, value)), 1e-3f);
                const int handledBefore = ear.timesHandled(d.host);

                juce::MidiBuffer midi;
                // A MIDI change travels inside the block, whereas automation is finished on a
                // thread of its own before the block starts.
                if (route == Route::midi)
                    midi.addEvent(juce::MidiMessage::controllerEvent(1, static_cast<int>(40 + row), controllerValue), 0);
                else
                    std::thread([&] { automate(hostParameter(app, d.host), value); }).join();
                playOnHostThread(midi);

                if (offline || d.onAnyThread)
                {
                    EXPECT_NEAR(d.read(app, d.host), expectedReading(d, value), 1e-4f) << "not heard in the block";
                }
                else
                {
                    EXPECT_GT(std::abs(d.read(app, d.host) - expectedReading(d, value)), 1e-3f) << "on the audio thread";
                }
                runTimerWork();
                if (route == Route::midi)
                {
                    EXPECT_TRUE(ear.hasHeard(d.host)) << "the host did not hear of the MIDI change";
                }
                EXPECT_NEAR(d.read(app, d.host), expectedReading(d, value), 1e-4f);
                EXPECT_FLOAT_EQ(currentProgram(app).getParameterValue(d.host), value);
                // The count is checked only for parameters that belong to a slot. It spans the
                // block and the tick together, so offline it also shows that the tick did not
                // handle the change again.
                if (! d.onAnyThread && d.host != PraxelHostParameters::noiseGateThresholdParameter
                    && PraxelController::getSlotOfHostParameter(d.host) >= 0)
                {
                    EXPECT_EQ(ear.timesHandled(d.host), handledBefore + 1) << "handled other than once";
                }
            }
}

// Changes left pending when the host switches between real time and offline
// between blocks: each is handled once, by whichever thread comes first.
TEST_F(OfflineAutomation, ASwitchBetweenRealTimeAndOfflineLosesNoPendingChangeAndAppliesNoneTwice)
{
    const int knob = freeParameterOf(app, Praxel::Slot::Amplifier);
    ASSERT_GE(knob, 0);
    HostEar ear(app);
    const struct
    {
        const char* name;
        bool changedOffline;
        bool playedOffline;
    } rows[] = {
        {"real time, then an offline block", false, true},
        {"offline after the last block, then real time", true, false},
    };
    float value = 0.15f;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        value += 0.3f;
        const int before = ear.timesHandled(knob);
        app.setNonRealtime(row.changedOffline);
        std::thread([&] { automate(hostParameter(app, knob), value); }).join();
        app.setNonRealtime(row.playedOffline);
        playOnHostThread();
        // Checks both directions in one line: the module must have moved if the block was played
        // offline, and must not have moved yet if it was played in real time. The mode at the time
        // of the change makes no difference.
        EXPECT_EQ(moduleValue(app, knob) == value, row.playedOffline);
        runTimerWork();
        // A second block and tick give a change that was left pending by mistake the chance to be
        // applied again, which the count below would show.
        playOnHostThread();
        runTimerWork();
        EXPECT_FLOAT_EQ(moduleValue(app, knob), value);
        EXPECT_EQ(ear.timesHandled(knob), before + 1);
    }
}

// The host's tempo reaches the tempo-synced units in the block it changes
// in, offline; in real time at the next tick.
TEST_F(OfflineAutomation, TheHostsTempoReachesTheDelaysMetronomeAndLooperInTheBlockOffline)
{
    SongPlayHead head;
    app.setPlayHead(&head);
    // One block and one tick at 120 settle the units on a known tempo before the mode is varied.
    playOnHostThread();
    runTimerWork();
    double bpm = 120.0;
    for (const bool offline : {true, false})
    {
        SCOPED_TRACE(offline ? "offline" : "in real time");
        app.setNonRealtime(offline);
        // Gives 137 for the offline pass and 154 for the real-time pass, so a unit still on the
        // old tempo can never match the new one.
        bpm += 17.0;
        head.bpm.store(bpm);
        playOnHostThread();
        const bool moved = offline;
        EXPECT_EQ(app.topProcessor.getTempo() == static_cast<float>(bpm), moved);
        EXPECT_EQ(app.metronome.getTempo() == static_cast<float>(bpm), moved);
        EXPECT_EQ(app.looper.getTempo() == static_cast<float>(bpm), moved);
        runTimerWork();
        EXPECT_FLOAT_EQ(app.topProcessor.getTempo(), static_cast<float>(bpm));
        EXPECT_FLOAT_EQ(app.metronome.getTempo(), static_cast<float>(bpm));
        EXPECT_FLOAT_EQ(app.looper.getTempo(), static_cast<float>(bpm));
    }
    // The play head is local to this test while the application belongs to the fixture, so the
    // pointer has to be cleared before the head goes out of scope.
    app.setPlayHead(nullptr);
}

// A MIDI program change bound to "Preset - Next" in an offline block: the
// next program plays from that block.
TEST_F(OfflineAutomation, AMidiProgramChangeOfflineSelectsTheProgramBeforeTheBlockPlays)
{
    app.startMidiLearn(1, Corvane::MidiSpecialFunction::PresetNext, 0.0f, 1.0f, Corvane::Variant(), false, nullptr);
    juce::MidiBuffer learnt;
    // The same message is used twice: the first time it completes the learning, and later it
    // triggers the bound function.
    learnt.addEvent(juce::MidiMessage::programChange(1, 9), 0);
    playOnHostThread(learnt);
    runTimerWork();
    ASSERT_FALSE(app.isMidiLearning());

    app.setNonRealtime(true);
    // Read after learning has finished, so the expected step is counted from wherever the learning
    // left the program.
    const int before = banks.getCurrentBank().getCurrentProgramIndex();
    playOnHostThread(learnt);
    // The remainder covers the wrap at the end of the bank: with 3 programs, index 2 is followed
    // by 0.
    EXPECT_EQ(banks.getCurrentBank().getCurrentProgramIndex(), (before + 1) % banks.getCurrentBank().getNumPrograms());
    runTimerWork();
    EXPECT_EQ(banks.getCurrentBank().getCurrentProgramIndex(), (before + 1) % banks.getCurrentBank().getNumPrograms())
        << "changed twice";
}
} // namespace
} // namespace AutomationTest
