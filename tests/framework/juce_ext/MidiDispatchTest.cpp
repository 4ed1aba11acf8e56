/*
 * Checks how incoming MIDI reaches parameters and commands, reading the effect back from the host
 * value, the current program or the counters of the test application. A binding comes from arming
 * a learn, feeding it a message and calling handlePendingMidiEvents, which completes it; later
 * messages with the same number then drive the target. Scope 0 puts the binding into the current
 * program and scope 1 into the global set. Program changes and heavy handlers take effect in
 * handlePendingMidiEvents, so the tests call it before they look. The two tests at the end
 * dispatch on a second thread while this one edits the bindings.
 */
#include "BridgeFixture.h"

#include "core/values/JSON.h"

#include <atomic>
#include <thread>

using namespace Corvane;

namespace
{
using MidiDispatch = BridgeFixture;

// Bare texts stand for a string value; the rest is a JSON document.
Variant valueOf(const char* text)
{
    // The apostrophe lets a table hold both kinds of value: "'text" gives the string text, while
    // "{ }" is parsed into an object.
    if (text[0] == '\'')
        return Variant(text + 1);
    // A text that does not parse is reported but does not stop the test, since EXPECT carries on
    // and value is still returned.
    Variant value;
    EXPECT_TRUE(JSON::parse(text, value).ok) << text;
    return value;
}

// JUCE counts channels from 1 to 16, so the default is the first one.
juce::MidiMessage cc(int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent(channel, number, value);
}

juce::MidiMessage pc(int number, int channel = 1)
{
    return juce::MidiMessage::programChange(channel, number);
}

// Learns through the audio callback, as the application core routes messages.
void learnThroughAudio(testapp::TestApplication& a, int scope, int target, float min, float max,
                       const juce::MidiMessage& message, const Variant& data = Variant())
{
    // The order matters: the learn must be armed before the block brings the message, and the
    // binding exists only once handlePendingMidiEvents has run.
    a.startMidiLearn(scope, target, min, max, data, false, nullptr);
    juce::AudioBuffer<float> buffer(2, 16);
    // A new AudioBuffer holds undefined samples, so it is silenced before it is processed.
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(message, 0);
    a.processBlock(buffer, midi);
    a.handlePendingMidiEvents();
}

TEST_F(MidiDispatch, ControllerValueRunsLinearlyFromMinimumToMaximum)
{
    testapp::TestApplication& a = app();
    // The expected value is min + (max - min) * value / 127. For 0.2 to 0.8, a 64 gives 0.2 + 0.6
    // * 0.5039 = 0.5024. A minimum above the maximum reverses the direction: from 1 to 0, a 32
    // gives 1 - 0.252 = 0.748.
    const struct
    {
        float min, max;
        int value;
        float expected;
    } cases[] = {
        { 0.2f, 0.8f, 64, 0.2f + 0.6f * (64.0f / 127.0f) },
        { 0.2f, 0.8f, 0, 0.2f },
        { 0.2f, 0.8f, 127, 0.8f },
        { 1.0f, 0.0f, 0, 1.0f },
        { 1.0f, 0.0f, 127, 0.0f },
        { 1.0f, 0.0f, 32, 1.0f - 32.0f / 127.0f },
    };
    for (const auto& c : cases)
    {
        // Each round learns the same controller for the same target again. The two setters then
        // put the limits of this case on the binding, whatever limits a repeated learn would leave
        // there.
        learnThroughAudio(a, 0, 3, c.min, c.max, cc(20, 0));
        a.getMidiLearnHandler()->setPresetBindingMinimum(3, c.min);
        a.getMidiLearnHandler()->setPresetBindingMaximum(3, c.max);
        a.handleMidiMessage(cc(20, c.value));
        EXPECT_NEAR(a.hostValue(3), c.expected, 1e-6f) << c.min << " " << c.max << " " << c.value;
        // The host's value and the program's value are read separately, so a change that reached
        // just one of them would fail here.
        EXPECT_NEAR(a.current().getParameterValue(3), c.expected, 1e-6f);
    }
}

// Records on which thread each handler ran.
class ThreadRecordingApplication : public testapp::TestApplication
{
public:
    using TestApplication::TestApplication;
    // Kept in the order of handling, with the value, because the test checks both.
    std::vector<std::pair<int, float>> onMessageThread;
    // Filled by the audio thread without a lock; the test reads it only after joining that thread.
    std::vector<int> elsewhere;

protected:
    // Sorts by the calling thread alone and does not pass the call on to the base class.
    void parameterChanged(int index, float value) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            onMessageThread.emplace_back(index, value);
        else
            elsewhere.push_back(index);
    }
};

// A parameter whose handler locks, allocates or renders is never handled on
// the audio thread: MIDI and automation there leave it to the message thread,
// which runs it once, in order, with the latest value.
TEST_F(MidiDispatch, HeavyHandlersRunOnTheMessageThreadWithTheLatestValue)
{
    // The flags have to be set before the prototype is used, as the parameters, the banks and the
    // learn handler are all set up from it. Parameters 4 and 1 become heavy, while 3 stays light.
    Program prototype = testapp::makePrototype();
    prototype.addParameterFlags(4, ParametricComponent::Flag::MessageThread);
    prototype.addParameterFlags(1, ParametricComponent::Flag::MessageThread);
    ThreadRecordingApplication a(descriptor);
    a.registerParameters(prototype);
    a.loadProgramBanks(banksFolder(), ".bank", "Factory", prototype, true);
    a.setMidiLearnHandler(new MidiLearnHandler(prototype, bindingsFile(), "MIDI Bindings"));
    // Controller 20 drives parameter 4, controller 21 the light parameter 3, and controller 22
    // parameter 1.
    for (const auto& [target, number] : { std::pair { 4, 20 }, std::pair { 3, 21 }, std::pair { 1, 22 } })
    {
        a.startMidiLearn(1, target, 0.0f, 1.0f, Variant(), false, nullptr);
        a.processMidiLearn(cc(number, 0), true);
        a.handlePendingMidiEvents();
    }
    // Drops what the set-up recorded, so the list holds only changes that stem from the audio
    // block below.
    a.onMessageThread.clear();

    // A real second thread is needed, because the place where a handler runs is decided by the
    // calling thread.
    std::thread audio([&a] {
        juce::AudioBuffer<float> buffer(2, 32);
        buffer.clear();
        juce::MidiBuffer midi;
        // Parameter 1 first goes to 1.0 here and is later overwritten by the automation's 0.25.
        // Parameter 4 receives 10, 50 and 90, of which only 90 may reach its handler.
        midi.addEvent(cc(22, 127), 0);
        midi.addEvent(cc(20, 10), 1);
        midi.addEvent(cc(20, 50), 2);
        midi.addEvent(cc(21, 64), 3);
        midi.addEvent(cc(20, 90), 4);
        a.processBlock(buffer, midi);
        // Host automation on the audio thread goes the same way.
        a.getParameters()[1]->setValueNotifyingHost(0.25f);
    });
    // After the join both lists can be read without a lock, and nothing has yet run the deferred
    // handlers.
    audio.join();
    EXPECT_EQ(a.elsewhere, std::vector<int>({ 3 })) << "only the light handler ran on the audio thread";
    EXPECT_TRUE(a.onMessageThread.empty());
    // The light parameter is already at 64/127 = 0.504, without waiting for the message thread.
    EXPECT_FLOAT_EQ(a.hostValue(3), 64.0f / 127.0f);

    a.handlePendingMidiEvents();
    // One entry per heavy parameter with its last value: 0.25 rather than 1.0 for parameter 1, and
    // 90/127 = 0.709 for parameter 4. Controller 22 came before controller 20, so parameter 1
    // stands first.
    const std::vector<std::pair<int, float>> expected = { { 1, 0.25f }, { 4, 90.0f / 127.0f } };
    // ASSERT, because the loop below indexes the recorded list by the size of the expected one.
    ASSERT_EQ(a.onMessageThread.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(a.onMessageThread[i].first, expected[i].first) << i;
        EXPECT_NEAR(a.onMessageThread[i].second, expected[i].second, 1e-6f) << i;
    }
    EXPECT_NEAR(a.hostValue(4), 90.0f / 127.0f, 1e-6f);
    const Program& current = a.getProgramBankAggregator().getCurrentBank().getCurrentProgram();
    EXPECT_NEAR(current.getParameterValue(4), 90.0f / 127.0f, 1e-6f);
    EXPECT_NEAR(current.getParameterValue(1), 0.25f, 1e-6f);
    // A second call finds nothing pending; a change left in the queue would be handled again and
    // lengthen the list.
    a.handlePendingMidiEvents();
    EXPECT_EQ(a.onMessageThread.size(), expected.size()) << "each change is handled once";
}

// A program change carries no value, so the result depends on where the parameter stands. In these
// cases it goes to the larger limit, or to the smaller one if it is already at the larger. With
// limits 0.8 and 0.2, a value of 0.5 goes to 0.8, and 0.8 goes to 0.2, even though 0.8 is set as
// the minimum.
TEST_F(MidiDispatch, ProgramChangeTogglesBetweenTheLimits)
{
    testapp::TestApplication& a = app();
    const struct
    {
        float min, max, current, expected;
    } cases[] = {
        { 0.0f, 1.0f, 0.3f, 1.0f },
        { 0.0f, 1.0f, 1.0f, 0.0f },
        { 0.8f, 0.2f, 0.5f, 0.8f },
        { 0.8f, 0.2f, 0.8f, 0.2f },
    };
    learnThroughAudio(a, 1, 4, 0.0f, 1.0f, pc(9));
    for (const auto& c : cases)
    {
        a.getMidiLearnHandler()->setGlobalBindingMinimum(4, c.min);
        a.getMidiLearnHandler()->setGlobalBindingMaximum(4, c.max);
        // Sets the starting point the toggle is judged from; otherwise the result of the previous
        // case would decide.
        a.getParameters()[4]->setValueNotifyingHost(c.current);
        a.handleMidiMessage(pc(9));
        EXPECT_FLOAT_EQ(a.hostValue(4), c.expected) << c.min << " " << c.max << " " << c.current;
    }
}

TEST_F(MidiDispatch, PresetBindingsShadowGlobalOnesOnAnyChannel)
{
    testapp::TestApplication& a = app();
    // Both bindings listen to controller 20: the global one moves parameter 3, the preset one
    // parameter 4.
    learnThroughAudio(a, 1, 3, 0.0f, 1.0f, cc(20, 0));
    learnThroughAudio(a, 0, 4, 0.0f, 1.0f, cc(20, 0));
    // A value that neither 0 nor 127 would produce, so any move by the global binding shows.
    a.getParameters()[3]->setValueNotifyingHost(0.5f);
    // Learned on channel 1 but sent on 16: the channel plays no part in finding a binding.
    a.handleMidiMessage(cc(20, 127, 16));
    EXPECT_FLOAT_EQ(a.hostValue(4), 1.0f);
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.5f);

    // With the preset binding gone, the global one answers again, and the 0 sent on channel 3
    // takes parameter 3 from 0.5 to 0.
    a.getMidiLearnHandler()->removePresetBinding(4, MidiMessageId { MidiMessageType::CC, 20 });
    a.handleMidiMessage(cc(20, 0, 3));
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.0f);
}

TEST_F(MidiDispatch, LearnCompletesOnTheMessageThreadAndLandsInTheProgram)
{
    testapp::TestApplication& a = app();
    a.startMidiLearn(0, 3, 0.0f, 1.0f, Variant(), false, nullptr);
    // A note cannot be learned. It leaves the learn armed, so the controller that follows is the
    // message that gets bound.
    a.processMidiLearn(juce::MidiMessage::noteOn(1, 60, 0.5f), true);
    a.processMidiLearn(cc(11, 5), true);
    // Nothing changes until the message thread takes the learn.
    EXPECT_TRUE(a.isMidiLearning());
    EXPECT_FALSE(a.getMidiLearnHandler()->hasCCBindings(11));
    a.handlePendingMidiEvents();
    EXPECT_FALSE(a.isMidiLearning());
    EXPECT_TRUE(a.getMidiLearnHandler()->hasCCBindings(11));

    // The finished learn is also written into the program's metadata as JSON, which makes the
    // program count as modified.
    const Variant& stored = a.current().getMetadataValue("MIDI Bindings");
    ASSERT_TRUE(stored.isObject());
    // The controller number is the key and the parameter's name the value. The search text
    // includes the blanks around the colon, so it depends on how JSON::toString spaces its output.
    EXPECT_NE(JSON::toString(stored).toStdString().find("\"11\" : \"Bass\""), std::string::npos);
    EXPECT_TRUE(a.current().isModified());
}

TEST_F(MidiDispatch, LearnRequestFromAControlArmsOnlyKnownScopes)
{
    testapp::TestApplication& a = app();
    MidiLearnRequest request;
    request.target = 4;
    // Scope 2 is neither preset nor global, so the request is ignored; the same request with scope
    // 1 arms the learn.
    static_cast<MidiLearnListener&>(a).onMidiLearnRequest(2, request);
    EXPECT_FALSE(a.isMidiLearning());
    static_cast<MidiLearnListener&>(a).onMidiLearnRequest(1, request);
    EXPECT_TRUE(a.isMidiLearning());
    a.cancelMidiLearn();
    EXPECT_FALSE(a.isMidiLearning());
}

TEST_F(MidiDispatch, ReloadInstallsTheProgramsBindingsAndClearsInvalidOnes)
{
    // The bank is written before app() is called, so that the application loads programs A and B
    // from it.
    writeBank("Factory.bank", "Factory", { { "A", 0.1f }, { "B", 0.2f } });
    testapp::TestApplication& a = app();
    learnThroughAudio(a, 0, 3, 0.0f, 1.0f, cc(20, 0)); // stored into A
    a.setCurrentProgram(1, false);
    EXPECT_FALSE(a.getMidiLearnHandler()->hasCCBindings(20)); // B holds null
    a.setCurrentProgram(0, false);
    EXPECT_TRUE(a.getMidiLearnHandler()->hasCCBindings(20));

    // The three shapes are a plain string, an object without any lists, and a "CC" member that is
    // a number instead of a list.
    for (const char* invalid : { "'text", "{ }", "{ \"CC\" : 4 }" })
    {
        // Going back to A installs controller 20 again. Without this step the handler would
        // already be empty from the round before, and the check after switching to B would prove
        // nothing.
        a.setCurrentProgram(0, true);
        ASSERT_TRUE(a.getMidiLearnHandler()->hasCCBindings(20));
        a.getProgramBankAggregator().getCurrentBank().getProgram(1).setMetadataValue("MIDI Bindings",
                                                                                  valueOf(invalid));
        a.setCurrentProgram(1, false);
        EXPECT_FALSE(a.getMidiLearnHandler()->hasCCBindings(20)) << invalid;
    }
}

TEST_F(MidiDispatch, PresetNavigationWrapsAroundTheBank)
{
    writeBank("Factory.bank", "Factory", { { "A", 0.1f }, { "B", 0.2f }, { "C", 0.3f } });
    testapp::TestApplication& a = app();
    learnThroughAudio(a, 1, MidiSpecialFunction::PresetNext, 0.0f, 1.0f, cc(30, 0));
    learnThroughAudio(a, 1, MidiSpecialFunction::PresetPrevious, 0.0f, 1.0f, cc(31, 0));
    ProgramBank& bank = a.getProgramBankAggregator().getCurrentBank();

    // From program 0, going back wraps to the last of the three, index 2.
    a.handleMidiMessage(cc(31, 127));
    a.handlePendingMidiEvents();
    EXPECT_EQ(bank.getCurrentProgramIndex(), 2);
    // Edits are dropped when the user moves on.
    a.getParameters()[0]->setValueNotifyingHost(0.9f);
    // From index 2, going forward wraps to 0. The 0.9 just set must not be kept: program C still
    // holds 0.3, and the host shows A's 0.1.
    a.handleMidiMessage(cc(30, 127));
    a.handlePendingMidiEvents();
    EXPECT_EQ(bank.getCurrentProgramIndex(), 0);
    EXPECT_FLOAT_EQ(bank.getProgram(2).getParameterValue(0), 0.3f);
    EXPECT_FLOAT_EQ(a.hostValue(0), 0.1f);
}

TEST_F(MidiDispatch, NavigationInABankOfOneProgramDoesNothing)
{
    testapp::TestApplication& a = app();
    learnThroughAudio(a, 1, MidiSpecialFunction::PresetNext, 0.0f, 1.0f, cc(30, 0));
    // Taken after the learn, so only the navigation can change it. Wrapping from program 0 to
    // program 0 would leave the index as it is, hence the count of reloads is compared.
    const int reloads = a.reloads;
    a.handleMidiMessage(cc(30, 127));
    a.handlePendingMidiEvents();
    EXPECT_EQ(a.reloads, reloads);
}

TEST_F(MidiDispatch, UserSelectedPresetFindsBankAndProgramIgnoringCase)
{
    writeBank("Factory.bank", "Factory", { { "A", 0.1f } });
    writeBank("User.bank", "User", { { "Mine", 0.3f }, { "Other", 0.4f } });
    testapp::TestApplication& a = app();
    // Only the first case names an existing bank and preset, in different case. A missing preset,
    // a preset that is not a string, an unknown bank, an unknown preset and data that is no object
    // all leave the selection at Factory, A.
    const struct
    {
        const char* data;
        const char* bank;
        const char* program;
    } cases[] = {
        { "{ \"Bank\" : \"USER\", \"Preset\" : \"other\" }", "User", "Other" },
        { "{ \"Bank\" : \"User\" }", "Factory", "A" },
        { "{ \"Bank\" : \"User\", \"Preset\" : 3 }", "Factory", "A" },
        { "{ \"Bank\" : \"Nobody\", \"Preset\" : \"Mine\" }", "Factory", "A" },
        { "{ \"Bank\" : \"User\", \"Preset\" : \"Nothing\" }", "Factory", "A" },
        { "'User", "Factory", "A" },
    };
    int number = 40;
    for (const auto& c : cases)
    {
        // Puts each case back to the same start, so a preset chosen by an earlier case cannot pass
        // for a result. The bank is looked up by name because its index depends on the loading
        // order.
        a.setCurrentBankAndProgram(a.getProgramBankAggregator().indexOfBank("Factory"), 0, false);
        learnThroughAudio(a, 1, MidiSpecialFunction::PresetUserSelected, 0.0f, 1.0f, pc(number), valueOf(c.data));
        // The increment gives the next case a program number of its own, so bindings from earlier
        // cases do not answer it.
        a.handleMidiMessage(pc(number++));
        a.handlePendingMidiEvents();
        EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getName().toStdString(), c.bank) << c.data;
        EXPECT_EQ(a.current().getName().toStdString(), c.program) << c.data;
    }
}

TEST_F(MidiDispatch, ThreeQuickTapsSetTheTapParameter)
{
    testapp::TestApplication& a = app();
    // The true marks this as a tap binding: its limits describe a range of intervals between taps,
    // and the controller's value does not set the parameter.
    a.startMidiLearn(0, 3, 1.0f, 2000.0f, Variant(), true, nullptr);
    a.processMidiLearn(cc(50, 127), true);
    a.handlePendingMidiEvents();
    a.getParameters()[3]->setValueNotifyingHost(0.5f);
    // Two taps are not enough, so the parameter stays at 0.5. The message that was learned does
    // not count as a tap, or the second round would already be the third one.
    for (int tap = 0; tap < 2; ++tap)
    {
        a.handleMidiMessage(cc(50, 127));
        a.handlePendingMidiEvents();
        EXPECT_FLOAT_EQ(a.hostValue(3), 0.5f) << tap;
    }
    // Three taps within a millisecond or so: shorter than the shortest interval.
    a.handleMidiMessage(cc(50, 127));
    // The interval lies below the lower limit, so the result is held at the bottom of the range,
    // 0.
    a.handlePendingMidiEvents();
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.0f);
}

// A controller bound to "Tap Tempo" taps as the tap button does: three taps
// within 3000 ms of each other give 60000 / their average interval, within
// 2 to 960 BPM. Each tap goes through the audio callback.
TEST_F(MidiDispatch, ControllerBoundToTapTempoSetsTheTempo)
{
    // Intervals of 400 and 600 average 500, and 60000 / 500 = 120. Two of 50 would give 1200 and
    // are held at 960. Five taps give three tempos, as the third, fourth and fifth each yield one.
    // A gap of 3001 starts the count again, so 500, 3001, 500 never has three taps in a row.
    const struct
    {
        std::vector<int64> intervals;
        std::vector<double> tempos;
    } cases[] = {
        { { 500, 500 }, { 120.0 } },
        { { 500, 500, 500, 500 }, { 120.0, 120.0, 120.0 } },
        { { 250, 250 }, { 240.0 } },
        { { 400, 600 }, { 120.0 } },
        { { 3000, 3000 }, { 20.0 } },
        { { 3001, 500, 500 }, { 120.0 } },
        { { 500, 3001, 500 }, {} },
        { { 50, 50 }, { 960.0 } },
        { { 40000, 40000 }, {} },
        { { 500 }, {} },
    };
    int number = 60;
    for (const auto& c : cases)
    {
        // Makes app() build a new application, so that neither taps nor recorded tempos carry over
        // from the case before.
        made.reset();
        testapp::TestApplication& a = app();
        // The application takes its time from this settable clock, in milliseconds, so the
        // intervals are exact and the test need not wait.
        a.clock = 100000;
        learnThroughAudio(a, 1, MidiSpecialFunction::TapTempo, 0.0f, 1.0f, cc(number, 0));
        // The learn above passed false for tap, so the flag must come from the target being
        // TapTempo.
        ASSERT_TRUE(a.getMidiLearnHandler()->findBinding(1, MidiMessageType::CC, MidiSpecialFunction::TapTempo, number).tap);
        juce::AudioBuffer<float> buffer(2, 16);
        buffer.clear();
        auto tap = [&]
        {
            juce::MidiBuffer midi;
            midi.addEvent(cc(number, 127), 0);
            a.processBlock(buffer, midi);
            a.handlePendingMidiEvents();
        };
        // The first tap has no interval before it: n intervals make n + 1 taps.
        tap();
        for (const int64 interval : c.intervals)
        {
            a.clock += interval;
            tap();
        }
        // ASSERT, so that the loop below cannot index past the recorded tempos.
        ASSERT_EQ(a.tapTempos.size(), c.tempos.size()) << c.intervals.size() << " taps after " << c.intervals[0];
        for (std::size_t i = 0; i < c.tempos.size(); ++i)
            EXPECT_NEAR(a.tapTempos[i], c.tempos[i], 1e-9) << c.intervals[0];
        // A controller number of its own for each case keeps a binding learned earlier from
        // answering as well.
        ++number;
    }
}

// The tempo is counted once per incoming message, whatever other bindings share it,
// and bindings that are not "Tap Tempo" never reach it.
TEST_F(MidiDispatch, OnlyTapTempoBindingsReachTheTempo)
{
    testapp::TestApplication& a = app();
    a.clock = 5000;
    // Controller 61 is bound to another special function, and controller 62 to a tap binding for a
    // parameter; neither may feed the tempo.
    learnThroughAudio(a, 1, MidiSpecialFunction::TunerShowHide, 0.0f, 1.0f, cc(61, 0));
    a.startMidiLearn(0, 3, 1.0f, 2000.0f, Variant(), true, nullptr);
    a.processMidiLearn(cc(62, 127), true);
    a.handlePendingMidiEvents();
    // Four taps spaced 500 ms apart would yield tempos if they were counted, so an empty list at
    // the end means something.
    for (int i = 0; i < 4; ++i)
    {
        a.clock += 500;
        a.handleMidiMessage(cc(61, 127));
        a.handleMidiMessage(cc(62, 127));
        a.handlePendingMidiEvents();
    }
    EXPECT_TRUE(a.tapTempos.empty());
}

TEST_F(MidiDispatch, MidiBytesOfAnyValueAreSafe)
{
    testapp::TestApplication& a = app();
    learnThroughAudio(a, 0, 3, 0.0f, 1.0f, cc(20, 0));
    learnThroughAudio(a, 1, 4, 0.0f, 1.0f, pc(20));
    // Runs through each status byte. The data values include ones past the 7-bit range: 148 is 128
    // + 20, so it turns into the bound number 20 if the top bit is dropped. The third byte mirrors
    // the second, for example 235 for 20.
    for (int status = 0x80; status <= 0xff; ++status)
        for (int data : { 0, 20, 64, 127, 128, 148, 255 })
        {
            const juce::uint8 bytes[3] = { static_cast<juce::uint8>(status), static_cast<juce::uint8>(data),
                                           static_cast<juce::uint8>(255 - data) };
            const juce::MidiMessage message(bytes, 3);
            a.handleMidiMessage(message);
            // The learn is armed again for each message, so the learning path meets the same bytes
            // as the dispatch.
            a.startMidiLearn(0, 2, 0.0f, 1.0f, Variant(), false, nullptr);
            a.processMidiLearn(message, true);
            a.handlePendingMidiEvents();
            for (int i = 0; i < 5; ++i)
            {
                // Both comparisons are false for a NaN, so this catches one as well as a value out
                // of range.
                const float v = a.hostValue(i);
                EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << status << " " << data;
            }
        }
}
} // namespace

namespace
{
// The audio thread dispatches while the message thread relearns and removes:
// under the sanitizers this shows any binding read while it is changed or freed.
TEST_F(MidiDispatch, DispatchRunsWhileTheMessageThreadEditsBindings)
{
    testapp::TestApplication& a = app();
    std::atomic<bool> stop { false };
    std::thread audio(
        [&]
        {
            int value = 0;
            while (! stop.load())
            {
                a.handleMidiMessage(cc(20, value));
                a.handleMidiMessage(pc(20));
                // Wraps from 127 back to 0, which keeps the value a valid controller value.
                value = (value + 1) & 0x7f;
            }
        });
    for (int round = 0; round < 300; ++round)
    {
        // Targets 0 to 4 take turns, bound alternately to controller 20 and program change 20, the
        // two messages the other thread keeps sending.
        a.startMidiLearn(1, round % 5, 0.0f, 1.0f, Variant(), false, nullptr);
        a.getMidiLearnHandler()->completeLearning(MidiMessageId { round % 2 == 0 ? MidiMessageType::CC
                                                                                 : MidiMessageType::PC,
                                                                  20 },
                                                  true);
        // Removes a binding while it may be in use. Round 3 removes target 0, which round 0 bound
        // to controller 20; round 0 asks for target 2 before this loop has learned it.
        if (round % 3 == 0)
            a.getMidiLearnHandler()->removeGlobalBinding((round + 2) % 5, MidiMessageId { MidiMessageType::CC, 20 });
    }
    // The thread has to be stopped and joined before the application goes away and before the
    // final values are read.
    stop = true;
    audio.join();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(a.hostValue(i) >= 0.0f && a.hostValue(i) <= 1.0f);
}
} // namespace

namespace
{
// The MIDI popup's import and range edits: the global maps are replaced and
// saved while the audio thread dispatches from its snapshot.
TEST_F(MidiDispatch, DispatchRunsWhileTheMessageThreadImportsGlobalBindings)
{
    testapp::TestApplication& a = app();
    folder.write("one.vrwmb", "{ \"CC\" : [ { \"20\" : \"Gain\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ] }");
    // Unlike the first file, this one sends controller 20 to another parameter with a narrower
    // range and adds two more bindings, so alternate imports change both the content and the size
    // of the maps.
    folder.write("two.vrwmb", "{ \"CC\" : [ { \"20\" : \"Level\", \"Min\" : 0.2, \"Max\" : 0.8, \"Data\" : null, \"Tap\" : false },"
                              "  { \"21\" : \"Gain\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ],"
                              "  \"PC\" : [ { \"20\" : \"Bass\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ] }");
    const File files[] = { File((folder / "one.vrwmb").c_str()), File((folder / "two.vrwmb").c_str()) };
    std::atomic<bool> stop { false };
    std::thread audio(
        [&]
        {
            int value = 0;
            while (! stop.load())
            {
                a.handleMidiMessage(cc(20, value));
                a.handleMidiMessage(cc(21, value));
                a.handleMidiMessage(pc(20));
                value = (value + 1) & 0x7f;
            }
        });
    MidiLearnHandler& handler = *a.getMidiLearnHandler();
    for (int round = 0; round < 200; ++round)
    {
        // Replacing, saving and editing follow each other in each round, all while the other
        // thread dispatches.
        EXPECT_TRUE(handler.loadGlobalBindings(files[round % 2]).ok);
        EXPECT_TRUE(handler.saveGlobalBindings().ok);
        // Sets the upper limit of the global binding of controller 21 to parameter 0. After an
        // even round the imported file has no controller 21, so the call is also made without a
        // binding to change.
        handler.setBindingMaximum(1, MidiMessageType::CC, 0, 21, 0.5f);
    }
    stop = true;
    audio.join();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(a.hostValue(i) >= 0.0f && a.hostValue(i) <= 1.0f);
}
} // namespace
