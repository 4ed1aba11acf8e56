/*
 * Saves the application's state and restores it, then checks what comes back: a fully configured
 * instance loaded into a new one, session values of the wrong type, and states stamped with other
 * versions. The helpers stateOf and restore turn the processor's state block into a string and
 * back, so a test can parse it as JSON, replace a member and feed it in again. A binding made with
 * learn is in the state only if learn ran before stateOf. The second and third tests restore into
 * the application that wrote the state, so they judge by live values read around each restore.
 */
#include "ApplicationFixture.h"

#include "app/declarations/PraxelHostParameters.h"
#include "core/values/JSON.h"

#include <set>
#include <string>
#include <vector>

using namespace AppTest;
using Corvane::String;
using Corvane::Variant;
using Praxel::Model;
using Praxel::Slot;

namespace
{
std::string stateOf(juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    // The explicit length keeps the whole block, including any null bytes. Callers that parse the
    // result go through c_str(), so they read only up to the first null.
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

void restore(juce::AudioProcessor& processor, const std::string& state)
{
    processor.setStateInformation(state.data(), static_cast<int>(state.size()));
}

// Binds a MIDI controller to a target the way a user would: arm learning, play one block holding a
// controller message on channel 1, then let the pending MIDI work run. The steps depend on this
// order, since the message has to arrive while learning is armed. The caller checks
// isMidiLearning() to see that the binding was completed.
void learn(PraxelAudioApplication& app, int scope, int target, int controller)
{
    // The prepared block size of 64 matches the buffer played below.
    app.setPlayConfigDetails(2, 2, 48000.0, 64);
    app.prepareToPlay(48000.0, 64);
    app.startMidiLearn(scope, target, 0.0f, 1.0f, Variant(), false, nullptr);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, 64), 0);
    juce::AudioBuffer<float> block(2, 64);
    block.clear();
    app.processBlock(block, midi);
    app.handlePendingMidiEvents();
}

// An empty slot gives -1 instead of a model, so two empty slots compare equal and a slot filled on
// one side only does not.
Model::Value modelIn(PraxelAudioApplication& app, int slot)
{
    const PraxelModule::Instance* instance = app.controller.getSlotInstance(slot);
    return instance != nullptr ? instance->getModel() : static_cast<Model::Value>(-1);
}

class StateRoundTrip : public testing::Test
{
protected:
    // As a fixture member it is built before the test body and destroyed after it, so JUCE's
    // message manager outlives the applications declared inside the tests.
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

TEST_F(StateRoundTrip, EverySettingComesBackInAFreshInstance)
{
    PraxelAudioApplication original;
    struct Placement
    {
        Slot::Value slot;
        Model::Value model;
    };
    // The placements leave gaps between the filled slots. The comparison below still walks all the
    // slots, so a module restored into the wrong one is noticed.
    const Placement placements[] = {
        {Slot::Stompbox1, Model::Zuza},    {Slot::Stompbox2, Model::Comp},   {Slot::Stompbox3, Model::Scream},
        {Slot::Stompbox8, Model::Rattus},  {Slot::Effect1, Model::DualDelay}, {Slot::Effect2, Model::Chorus},
        {Slot::Effect8, Model::Reverb},
    };
    // Models go in before the host parameters are written, so the values for these slots are set
    // with the modules under test already in place.
    for (const Placement& p : placements)
        ASSERT_NE(original.controller.setSlotModel(p.model, p.slot), nullptr) << p.slot;

    // Gives neighbouring parameters different values, so a shifted index shows up: 0 gets 1/99, 1
    // gets 38/99, 2 gets 75/99 and 3 gets 15/99. The numerator runs from 1 to 97, so no parameter
    // sits at exactly 0 or 1, and a value repeats only after 97 indices.
    for (int i = 0; i < PraxelHostParameters::numParameters; ++i)
        hostParameter(original, i).setValueNotifyingHost(static_cast<float>((i * 37) % 97 + 1) / 99.0f);

    // The table serves twice: it writes the settings here and supplies the expected values after
    // the restore, so a new row is covered at both ends.
    const struct
    {
        const char* key;
        Variant value;
    } programSettings[] = {
        {"Routing", Variant("STEREO")},
        {"Preset BPM", Variant(97.5)},
        {"Cab1Model", Variant("Cab 2x12 Open")},
        {"Cab2Model", Variant("Cab 4x12 Closed")},
        {"Cab2Type", Variant("Cab1TypeExternal")},
        {"CabsLinkDistance", Variant(true)},
        {"CabsLinkRoom", Variant(false)},
    };
    for (const auto& s : programSettings)
        ASSERT_TRUE(original.setProgramMetadata(s.key, s.value).ok) << s.key;

    // Session settings go through their own setter and getter, apart from the program's, and are
    // kept in a separate table for that reason.
    const struct
    {
        const char* key;
        Variant value;
    } sessionSettings[] = {
        {"InputLevel", Variant(0.3)},
        {"TunerSensitivity", Variant(0.8)},
        {"MetronomeSignature", Variant("3/4")},
        {"MetronomeLevel", Variant(0.25)},
        {"TransposerShift", Variant(0.6)},
        {"TransposerSemitoneMode", Variant(true)},
    };
    for (const auto& s : sessionSettings)
        ASSERT_TRUE(original.setSessionMetadata(s.key, s.value).ok) << s.key;

    // A preset binding travels in the state; a global one in its own file.
    learn(original, 0, PraxelHostParameters::outputLevelParameter, 40);
    ASSERT_FALSE(original.isMidiLearning());

    // Taken after the learning above, so that the state includes the binding to controller 40.
    const std::string saved = stateOf(original);
    ASSERT_FALSE(saved.empty());

    PraxelAudioApplication restored;
    restore(restored, saved);

    // A module parameter the pedal locks keeps its own value whatever its host parameter holds.
    std::set<int> locked;
    for (int slot = 0; slot < Slot::numSlots; ++slot)
        if (const PraxelModule::Instance* instance = original.controller.getSlotInstance(slot))
        {
            // Lock flags are read from the first processor of each loaded module.
            // getSlotParameterIndex turns the slot and the module's own parameter number into the
            // host index used by the loop below.
            const Corvane::Program& program = instance->getProcessor(0)->getProgram();
            for (int p = 0; p < program.getNumParameters(); ++p)
                if ((program.getParameter(p).flags & Corvane::ParametricComponent::Flag::Locked) != 0)
                    locked.insert(PraxelHostParameters::getSlotParameterIndex(slot, p));
        }
    for (int i = 0; i < PraxelHostParameters::numParameters; ++i)
    {
        if (locked.count(i) == 0)
        {
            EXPECT_FLOAT_EQ(hostParameter(restored, i).getValue(), hostParameter(original, i).getValue())
                << PraxelHostParameters::getName(i).toStdString();
        }
    }
    for (int slot = 0; slot < Slot::numSlots; ++slot)
    {
        // Has to stop the test on a mismatch: equal models are what guarantee that `after` is not
        // null wherever `before` is not, and both are dereferenced below.
        ASSERT_EQ(modelIn(restored, slot), modelIn(original, slot)) << slot;
        const PraxelModule::Instance* before = original.controller.getSlotInstance(slot);
        const PraxelModule::Instance* after = restored.controller.getSlotInstance(slot);
        if (before == nullptr)
            continue;
        // A module instance can have one or two processors, so the second is compared only where
        // the original has it.
        for (int k = 0; k < 2; ++k)
        {
            if (before->getProcessor(k) != nullptr)
            {
                // Comparing the programs as JSON text covers everything they serialise, including
                // the locked parameters that the host parameter loop left out.
                Variant a, b;
                before->getProcessor(k)->getProgram().toJSON(a);
                after->getProcessor(k)->getProgram().toJSON(b);
                EXPECT_EQ(Corvane::JSON::toString(b).toStdString(), Corvane::JSON::toString(a).toStdString()) << slot;
            }
        }
    }
    for (const auto& s : programSettings)
        EXPECT_EQ(Corvane::JSON::toString(restored.getProgramMetadata(s.key)).toStdString(),
                  Corvane::JSON::toString(s.value).toStdString())
            << s.key;
    for (const auto& s : sessionSettings)
        EXPECT_EQ(Corvane::JSON::toString(restored.getSessionMetadata(s.key)).toStdString(),
                  Corvane::JSON::toString(s.value).toStdString())
            << s.key;
    // Goes beyond the stored "STEREO" text: the routing mode in use must have followed the
    // metadata.
    EXPECT_EQ(restored.getRoutingMode(), Praxel::Routing::stereo);

    // The restored binding moves what it moved before.
    restored.setPlayConfigDetails(2, 2, 48000.0, 64);
    // Only the original was prepared, inside learn, so the restored instance needs its own
    // preparation before it can play a block.
    restored.prepareToPlay(48000.0, 64);
    juce::MidiBuffer move;
    // Controller 40 at value 0 is the bottom of the learnt range 0 to 1, so the output level must
    // read 0.0. The pattern written earlier never produces that value.
    move.addEvent(juce::MidiMessage::controllerEvent(1, 40, 0), 0);
    juce::AudioBuffer<float> block(2, 64);
    block.clear();
    restored.processBlock(block, move);
    EXPECT_FLOAT_EQ(hostParameter(restored, PraxelHostParameters::outputLevelParameter).getValue(), 0.0f);

    // Saved again, the restored instance describes the same program and session.
    Variant again, first;
    ASSERT_TRUE(Corvane::JSON::parse(String(stateOf(restored).c_str()), again).ok);
    ASSERT_TRUE(Corvane::JSON::parse(String(saved.c_str()), first).ok);
    // Only these members are compared, each by name, so a difference elsewhere in the state does
    // not fail the test.
    for (const char* part : {"Metadata", "Session Metadata", "Attributes", "Name"})
        EXPECT_EQ(Corvane::JSON::toString(*Corvane::getMember(again.getObjectMembers(), part)).toStdString(),
                  Corvane::JSON::toString(*Corvane::getMember(first.getObjectMembers(), part)).toStdString())
            << part;
}

// Puts one wrongly typed value at a time into an otherwise good state and checks that the values
// read from the audio units stay exactly the same.
TEST_F(StateRoundTrip, SessionValuesOfAnotherTypeLeaveTheSoundAsItIs)
{
    PraxelAudioApplication app;
    ASSERT_TRUE(app.setSessionMetadata("TransposerShift", Variant(0.75)).ok);
    ASSERT_TRUE(app.setSessionMetadata("InputLevel", Variant(0.25)).ok);
    ASSERT_TRUE(app.setSessionMetadata("TunerSensitivity", Variant(0.8)).ok);
    ASSERT_TRUE(app.setSessionMetadata("TransposerSemitoneMode", Variant(false)).ok);
    Variant good;
    ASSERT_TRUE(Corvane::JSON::parse(String(stateOf(app).c_str()), good).ok);

    // Reads the values from the units themselves and not from the session metadata, because the
    // metadata could change while the sound stays the same. Both transposers are read for the
    // shift, since either could be disturbed alone.
    auto heard = [&app] {
        return std::vector<float> {
            app.inputTransposer.getParameterValue(Corvane::Transposer::shiftParameter),
            app.outputTransposer.getParameterValue(Corvane::Transposer::shiftParameter),
            app.inputTransposer.getParameterValue(Corvane::Transposer::semitoneModeParameter),
            app.inputTransposer.getParameterValue(Corvane::Transposer::statusParameter),
            app.getInputGain(),
            app.tuner.getParameterValue(Corvane::GuitarTuner::sensitivityParameter),
        };
    };
    const std::vector<float> before = heard();

    // A state edited by hand may hold any type for a session key; the units keep what they had.
    const struct
    {
        const char* key;
        Variant value;
    } cases[] = {
        {"TransposerShift", Variant()},
        {"TransposerShift", Variant("up")},
        {"TransposerShift", Variant(true)},
        {"InputLevel", Variant("loud")},
        {"TunerSensitivity", Variant()},
        {"TransposerSemitoneMode", Variant(1)},
        {"TransposerPosition", Variant("output")},
    };
    for (const auto& c : cases)
    {
        Variant edited(good);
        // The session object is copied, changed and then put back whole, so `good` stays untouched
        // and each case differs from it in one key.
        Variant session(*Corvane::getMember(good.getObjectMembers(), "Session Metadata"));
        Corvane::setMember(session.getObjectMembers(), c.key, c.value);
        Corvane::setMember(edited.getObjectMembers(), "Session Metadata", session);
        // The added null character is counted in the size that restore passes on, so it is part of
        // the state the application receives.
        restore(app, Corvane::JSON::toString(edited).toStdString() + '\0');
        EXPECT_EQ(heard(), before) << c.key << " " << Corvane::JSON::toString(c.value).toStdString();
        // Brings the good state back, so that whatever one case left behind cannot affect the
        // next.
        restore(app, Corvane::JSON::toString(good).toStdString() + '\0');
    }
}

TEST_F(StateRoundTrip, AStateFromALaterReleaseLeavesTheCurrentProgramAsItIs)
{
    PraxelAudioApplication app;
    juce::AudioProcessorParameter& level = hostParameter(app, PraxelHostParameters::outputLevelParameter);
    level.setValueNotifyingHost(0.3f);
    Variant saved;
    ASSERT_TRUE(Corvane::JSON::parse(String(stateOf(app).c_str()), saved).ok);
    const Variant attributes = *Corvane::getMember(saved.getObjectMembers(), "Attributes");
    // Points into `attributes`, which therefore has to stay alive and unchanged as long as
    // `written` is used.
    const Variant* written = Corvane::getMember(attributes.getObjectMembers(), "Version");
    ASSERT_TRUE(written->isInt()) << "the state carries the version that wrote it";
    // Builds the saved state again with another version number. Each call copies from the
    // originals, so one stamp does not carry over into the next, and everything except the version
    // is the same.
    auto writtenBy = [&](int version) {
        Variant state(saved), stamped(attributes);
        Corvane::setMember(stamped.getObjectMembers(), "Version", Variant(version));
        Corvane::setMember(state.getObjectMembers(), "Attributes", stamped);
        return Corvane::JSON::toString(state).toStdString() + '\0';
    };
    // Moves the level away from the saved 0.3, so the two outcomes can be told apart: 0.8 means
    // the state was refused, 0.3 that it was loaded.
    level.setValueNotifyingHost(0.8f);

    // The product brings every older program up to its own version; a later one may hold
    // what this release would drop, so it is refused whole.
    restore(app, writtenBy(written->getInt() + 1));
    EXPECT_FLOAT_EQ(level.getValue(), 0.8f);

    restore(app, writtenBy(written->getInt()));
    EXPECT_FLOAT_EQ(level.getValue(), 0.3f);
    restore(app, writtenBy(0));
    EXPECT_FLOAT_EQ(level.getValue(), 0.3f);
}
