/*
 * Fixes the order in which a component handles a change: validation, the hook before it, the
 * store, the hook after it, then the listeners. The model and the listener of the fixture write to
 * one log, so a test can compare a whole sequence as text. Further tests cover range conversion,
 * locks, defaults and the loading of programs. The last ones use programs without a component, for
 * declarations, name lookup and copying.
 */
#include "framework/components/ProgrammableComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Corvane;

namespace
{
// A model that logs every hook, with the stored value seen at that moment, and can
// refuse values.
class RecordingModel : public ProgrammableComponent
{
public:
    RecordingModel() : ProgrammableComponent("Recorder", 3)
    {
        // Defaults are normalised positions, not real values: 0.25 on -24 to 24 is -12. Tone has a
        // curve, so its default of 0.5 is the real value 1 and not 5.
        declareParameter(0, "Gain", 0.25f, ParameterRange(-24.0f, 24.0f));
        declareParameter(1, "Tone", 0.5f, ParameterRange(0.0f, 10.0f, 1, 9.0f, 0.0f));
        declareParameter(2, "Level", 0.75f, ParameterRange());
        declareMetadata("Cabinet", Variant("Green"));
        declareMetadata("Routing", Variant("MONO"));
    }

    // Refuses only Level above 0.9. That gives the tests one value, 0.95, which the normal road
    // turns down and a load without notification lets through.
    bool validateParameter(int index, float value) override
    {
        log.push_back("validate " + std::to_string(index));
        return ! (index == 2 && value > 0.9f);
    }

    // Refuses the text "Broken" for any key. Unlike the parameter validator it logs nothing, so
    // metadata sequences in the tests begin with the "will" line.
    Result validateMetadata(const String& key, const Variant& value) override
    {
        if (value.isString() && value.getString() == String("Broken"))
            return Result(false, "No such cabinet");
        return Result(true, "OK");
    }

    // Logs the value held by the program and not the argument, so a line proves on which side of
    // the store the hook ran: going from 0.5 to 0.6 gives "will 1 0.500000" and then "changed 1
    // 0.600000".
    void parameterWillChange(int index, float) override { log.push_back("will " + std::to_string(index) + " " + stored(index)); }
    void parameterChanged(int index, float) override { log.push_back("changed " + std::to_string(index) + " " + stored(index)); }
    void parameterDefaultChanged(int index, float) override { log.push_back("default " + std::to_string(index)); }
    void metadataWillChange(const String& key, const Variant&) override { log.push_back("will " + key.toStdString()); }
    void metadataChanged(const String& key, const Variant&) override { log.push_back("changed " + key.toStdString()); }
    void defaultsStored() override { log.push_back("defaults stored"); }

    // std::to_string writes six decimals, which hides the rounding error of a float such as 0.6
    // and lets the tests compare exact text.
    std::string stored(int index) const { return std::to_string(getProgram().getParameterValue(index)); }

    std::vector<std::string> log;
};

class RecordingListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    explicit RecordingListener(std::vector<std::string>& sharedLog) : log(sharedLog) {}

    void onParameterValueChanged(ProgrammableComponent&, int index, float) override
    {
        log.push_back("listener " + std::to_string(index));
    }

    void onMetadataValueChanged(ProgrammableComponent&, const String& key, const Variant&) override
    {
        log.push_back("listener " + key.toStdString());
    }

    // A reference to the model's own log, so that hook and listener lines fall into a single
    // sequence.
    std::vector<std::string>& log;
};

std::vector<std::string> lines(std::initializer_list<const char*> texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

class ProgrammableComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        model.addParameterChangeListener(&listener);
        // Drops whatever was logged during construction and registration, so each test starts from
        // an empty log.
        model.log.clear();
    }

    RecordingModel model;
    // Must stay below model: members are initialised in order of declaration, and this one takes a
    // reference to the model's log.
    RecordingListener listener { model.log };
};
} // namespace

TEST_F(ProgrammableComponentTest, ChangeRunsValidateHookStoreHookListeners)
{
    ASSERT_TRUE(model.setParameterValue(1, 0.6f));
    EXPECT_EQ(model.log, lines({ "validate 1", "will 1 0.500000", "changed 1 0.600000", "listener 1" }));
    EXPECT_TRUE(model.getProgram().isModified());
}

TEST_F(ProgrammableComponentTest, SameValueStillRunsHooksButLeavesModifiedAlone)
{
    // 0.5 is the value already stored. It is validated, stored and announced like any other; only
    // the modified mark depends on a real difference.
    ASSERT_TRUE(model.setParameterValue(1, 0.5f));
    EXPECT_FALSE(model.getProgram().isModified());
    EXPECT_EQ(model.log, lines({ "validate 1", "will 1 0.500000", "changed 1 0.500000", "listener 1" }));
}

TEST_F(ProgrammableComponentTest, RefusedValueChangesNothing)
{
    EXPECT_FALSE(model.setParameterValue(2, 0.95f));
    EXPECT_FLOAT_EQ(model.getParameterValue(2), 0.75f);
    // The validator is asked before parameterWillChange, so a refused value leaves no "will" line
    // without its "changed" line.
    EXPECT_EQ(model.log, lines({ "validate 2" }));
    EXPECT_FALSE(model.getProgram().isModified());
}

TEST_F(ProgrammableComponentTest, ValuesReachingTheModelAreNormalisedAndFinite)
{
    const struct
    {
        // The order of the cases matters: NaN comes after a case that stored 0, so the 0.5 it
        // leaves must be the default and not the previous value.
        float given;
        float stored;
    } cases[] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { std::nanf(""), 0.5f }, { INFINITY, 1.0f }, { 0.3f, 0.3f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(model.setParameterValue(1, c.given));
        EXPECT_FLOAT_EQ(model.getParameterValue(1), c.stored); // NaN falls back to the default 0.5
    }
}

TEST_F(ProgrammableComponentTest, RealValuesAtTheEndsGiveExactlyZeroAndOne)
{
    // Each curve is tried with the same two shape arguments. The comparisons are exact, because a
    // curve ending a rounding error short of 1 would keep a control from reaching its end.
    for (int curve = 0; curve <= 7; ++curve)
    {
        SCOPED_TRACE(curve);
        model.setParameterRange(0, ParameterRange(-24.0f, 24.0f, curve, 0.5f, 0.1f));
        // 30 lies beyond the range and must be held at its upper end, giving the same 1 as 24.
        ASSERT_TRUE(model.setParameterRealValue(0, 30.0f));
        EXPECT_EQ(model.getParameterValue(0), 1.0f);
        ASSERT_TRUE(model.setParameterRealValue(0, 24.0f));
        EXPECT_EQ(model.getParameterValue(0), 1.0f);
        ASSERT_TRUE(model.setParameterRealValue(0, -24.0f));
        EXPECT_EQ(model.getParameterValue(0), 0.0f);
    }
}

TEST_F(ProgrammableComponentTest, RealValueRoundTripsThroughTheDefaultRange)
{
    ASSERT_TRUE(model.setParameterRealValue(0, 6.0f));
    EXPECT_FLOAT_EQ(model.getParameterValue(0), 0.625f); // (6 + 24) / 48
    EXPECT_FLOAT_EQ(model.getParameterRealValue(0), 6.0f);
    // Tone's slow-start taper: real 1 of 0..10 is the fraction 0.1, position c2(0.1) = 0.5.
    ASSERT_TRUE(model.setParameterRealValue(1, 1.0f));
    EXPECT_NEAR(model.getParameterValue(1), 0.5f, 1e-6);
}

TEST_F(ProgrammableComponentTest, LockOnTheDefaultProgramRefusesChanges)
{
    model.addParameterFlags(0, ParametricComponent::Flag::Locked);
    model.log.clear();
    EXPECT_FALSE(model.setParameterValue(0, 0.9f));
    EXPECT_FALSE(model.setParameterRealValue(0, 0.0f));
    // The lock is checked before the validator, so not even a "validate" line appears.
    EXPECT_TRUE(model.log.empty());
    EXPECT_FLOAT_EQ(model.getParameterValue(0), 0.25f);

    // The lock guards the value, not the default: this call succeeds, and the saved value follows
    // the new default to 0.4.
    EXPECT_TRUE(model.setParameterDefaultValue(0, 0.4f));
    EXPECT_FLOAT_EQ(model.getParameterDefaultValue(0), 0.4f);
    EXPECT_FLOAT_EQ(model.getProgram().getParameter(0).savedValue, 0.4f);
    EXPECT_EQ(model.log.back(), "default 0");
}

TEST_F(ProgrammableComponentTest, ReapplyRunsTheRoadAgainWithTheCurrentValue)
{
    model.addParameterFlags(0, ParametricComponent::Flag::Locked);
    model.log.clear();
    EXPECT_FALSE(model.reapplyParameterValue(0, false, true));
    // With the arguments (true, false) the locked parameter does go through its hooks again, with
    // no "validate" and no "listener" line. With (false, true) the lock refuses it, and an
    // unlocked parameter takes the full road as if newly set.
    EXPECT_TRUE(model.reapplyParameterValue(0, true, false));
    EXPECT_EQ(model.log, lines({ "will 0 0.250000", "changed 0 0.250000" }));
    model.log.clear();
    EXPECT_TRUE(model.reapplyParameterValue(1, false, true));
    EXPECT_EQ(model.log, lines({ "validate 1", "will 1 0.500000", "changed 1 0.500000", "listener 1" }));
}

TEST_F(ProgrammableComponentTest, MetadataChangesFollowTheSameRoad)
{
    Result r = model.setMetadataValue("Cabinet", Variant("Blue"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(model.log, lines({ "will Cabinet", "changed Cabinet", "listener Cabinet" }));
    EXPECT_TRUE(model.getProgram().isModified());
    EXPECT_EQ(model.getMetadataValue("Cabinet").getString(), String("Blue"));
}

TEST_F(ProgrammableComponentTest, MetadataRefusalsRunNoHook)
{
    Result refused = model.setMetadataValue("Cabinet", Variant("Broken"));
    EXPECT_FALSE(refused.ok);
    // The validator's own message is handed back to the caller, whereas a lock answers with the
    // fixed text checked below.
    EXPECT_EQ(refused.message, String("No such cabinet"));
    EXPECT_TRUE(model.log.empty());

    model.addMetadataFlags("Routing", ParametricComponent::Flag::Locked);
    Result locked = model.setMetadataValue("Routing", Variant("STEREO"));
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.code, 0);
    EXPECT_EQ(locked.message, String("Metadata locked"));
    EXPECT_TRUE(model.log.empty());
    EXPECT_EQ(model.getMetadataValue("Routing").getString(), String("MONO"));
}

TEST_F(ProgrammableComponentTest, EqualMetadataDoesNotMarkModified)
{
    // A new Variant holding the same text counts as equal, so the comparison is by content.
    EXPECT_TRUE(model.setMetadataValue("Cabinet", Variant("Green")).ok);
    EXPECT_FALSE(model.getProgram().isModified());
}

TEST_F(ProgrammableComponentTest, RedeclaringMetadataResetsFlagsAndSavedValue)
{
    model.addMetadataFlags("Routing", ParametricComponent::Flag::Locked | ParametricComponent::Flag::NotSaved);
    // Declaring a key again starts it afresh: both flags are gone and the saved value is the new
    // one. Flags therefore have to be set after the last declaration of a key.
    model.declareMetadata("Routing", Variant("STEREO"));
    EXPECT_EQ(model.getMetadataFlags("Routing"), 0u);
    const ParametricComponent::Metadata* entry = model.getProgram().findMetadata("Routing");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->savedValue.getString(), String("STEREO"));
}

TEST_F(ProgrammableComponentTest, LoadingWithoutNotifyIgnoresLocksAndListeners)
{
    model.addParameterFlags(0, ParametricComponent::Flag::Locked);
    // A program's own setters do not ask the model's lock or validator, which is how the preset
    // can come to hold 0.9 and 0.95.
    Program preset(model.getProgram());
    preset.setParameterValue(0, 0.9f);
    preset.setParameterValue(2, 0.95f); // the validator would refuse this one
    preset.setMetadataValue("Cabinet", Variant("Blue"));
    model.log.clear();

    // Without notification the values are taken over past lock, validator and listeners, but the
    // "changed" hooks still run so that the model can follow its new state.
    model.loadProgram(preset, false);
    EXPECT_FLOAT_EQ(model.getParameterValue(0), 0.9f);
    EXPECT_FLOAT_EQ(model.getParameterValue(2), 0.95f);
    EXPECT_EQ(model.getMetadataValue("Cabinet").getString(), String("Blue"));
    for (const std::string& line : model.log)
    {
        EXPECT_EQ(line.find("listener"), std::string::npos);
        EXPECT_EQ(line.find("validate"), std::string::npos);
    }
    ASSERT_FALSE(model.log.empty());
    EXPECT_EQ(model.log[0], "changed 0 0.900000"); // applyAll in index order
}

TEST_F(ProgrammableComponentTest, LoadingWithNotifyKeepsLockedAndRefusedValues)
{
    model.addParameterFlags(0, ParametricComponent::Flag::Locked);
    Program preset(model.getProgram());
    preset.setParameterValue(0, 0.9f);
    preset.setParameterValue(1, 0.1f);
    preset.setParameterValue(2, 0.95f);
    // With notification each value is judged on its own: 0 is locked and 2 is refused, so both
    // keep their old values, while 1 still takes 0.1. One refusal does not stop the load.
    model.loadProgram(preset, true);
    EXPECT_FLOAT_EQ(model.getParameterValue(0), 0.25f);
    EXPECT_FLOAT_EQ(model.getParameterValue(1), 0.1f);
    EXPECT_FLOAT_EQ(model.getParameterValue(2), 0.75f);
}

TEST_F(ProgrammableComponentTest, LoadingMatchesParametersByName)
{
    Program other("Other", 2, "Recorder", String());
    // Level has index 0 here but index 2 in the model. Its value must arrive at 2 and leave Gain
    // at 0.25, so position plays no part, and a name the model lacks is passed over.
    other.declareParameter(0, "Level", 0.1f, ParameterRange());
    other.declareParameter(1, "Unknown", 0.9f, ParameterRange());
    model.loadProgram(other, false);
    EXPECT_FLOAT_EQ(model.getParameterValue(2), 0.1f);
    EXPECT_FLOAT_EQ(model.getParameterValue(0), 0.25f);
}

TEST_F(ProgrammableComponentTest, StoredDefaultsMakeResetAnIdentity)
{
    model.setParameterValue(0, 0.1f);
    model.setParameterValue(1, 0.2f);
    model.setMetadataValue("Cabinet", Variant("Blue"));
    // Makes the current values and metadata the new defaults and clears the modified mark. The
    // reset below must therefore end at 0.1, 0.2 and "Blue", not at the declared 0.25, 0.5 and
    // "Green".
    model.storeCurrentAsDefault();
    EXPECT_EQ(model.log.back(), "defaults stored");
    EXPECT_FALSE(model.getProgram().isModified());
    for (int i = 0; i < model.getNumParameters(); ++i)
        EXPECT_FLOAT_EQ(model.getParameterDefaultValue(i), model.getParameterValue(i));

    model.resetToDefault();
    EXPECT_FLOAT_EQ(model.getParameterValue(0), 0.1f);
    EXPECT_FLOAT_EQ(model.getParameterValue(1), 0.2f);
    EXPECT_EQ(model.getMetadataValue("Cabinet").getString(), String("Blue"));
}

TEST_F(ProgrammableComponentTest, ResetBringsBackDeclaredDefaults)
{
    model.setParameterValue(0, 0.9f);
    model.setMetadataValue("Routing", Variant("STEREO"));
    // Nothing was stored as default in this test, so the reset goes back to the values given at
    // declaration.
    model.resetToDefault();
    EXPECT_FLOAT_EQ(model.getParameterValue(0), 0.25f);
    EXPECT_EQ(model.getMetadataValue("Routing").getString(), String("MONO"));
}

TEST_F(ProgrammableComponentTest, ListenersAreRegisteredOnce)
{
    // The fixture has already added this listener, so a second add must not lead to a second call.
    // The stranger was never added, and removing it must leave the registered one in place.
    model.addParameterChangeListener(&listener);
    RecordingListener stranger(model.log);
    model.removeParameterChangeListener(&stranger);
    model.log.clear();
    model.setParameterValue(0, 0.3f);
    EXPECT_EQ(std::count(model.log.begin(), model.log.end(), "listener 0"), 1);

    model.removeParameterChangeListener(&listener);
    model.log.clear();
    model.setParameterValue(0, 0.4f);
    EXPECT_EQ(std::count(model.log.begin(), model.log.end(), "listener 0"), 0);
}

TEST(ProgrammableComponent, StartsWithPlaceholders)
{
    ProgrammableComponent component("Blank", 3);
    // Parameters that were not declared are named by their index, counted from 0, and rest at 0.5.
    EXPECT_EQ(component.getParameterName(2), String("Parameter 2"));
    EXPECT_FLOAT_EQ(component.getParameterValue(1), 0.5f);
    EXPECT_EQ(component.getProgram().getName(), String("Default"));
    EXPECT_EQ(component.getProgram().getModel(), String("Blank"));
    EXPECT_TRUE(component.getProgram().getAuthor().isNull());
    EXPECT_TRUE(component.getProgram().getBank().isNull());
}

TEST(ParametricComponent, DeclarationsReplaceInPlaceWithinTheCount)
{
    Program program("P", 2, "M", String());
    program.declareParameter(1, "Drive", 0.3f, ParameterRange(0.0f, 10.0f));
    // Index 2 is one past the end of a program with two parameters, so this declaration is dropped
    // and its name cannot be found.
    program.declareParameter(2, "Beyond", 0.3f, ParameterRange());
    ASSERT_EQ(program.getNumParameters(), 2);
    EXPECT_EQ(program.getParameter(1).name, String("Drive"));
    EXPECT_EQ(program.getParameter(1).kind, 1);
    EXPECT_EQ(program.getParameter(1).decimals, 2);
    EXPECT_EQ(program.getParameter(1).unit, String::empty);
    EXPECT_EQ(program.indexOfParameter("Beyond"), -1);

    Program empty("E", 0, "M", String());
    // An empty program is the exception to the fixed count: declaring index 0 makes it grow to one
    // parameter. Index 5 is then out of range and ignored.
    empty.declareParameter(0, "First", 0.2f, ParameterRange());
    EXPECT_EQ(empty.getNumParameters(), 1);
    empty.declareParameter(5, "Far", 0.2f, ParameterRange());
    EXPECT_EQ(empty.getNumParameters(), 1);
}

TEST(ParametricComponent, NameLookupFollowsRedeclarationsAndPrefersTheFirst)
{
    Program program("P", 3, "M", String());
    EXPECT_EQ(program.indexOfParameter("Parameter 1"), 1);
    // Redeclaring a parameter must also update the lookup by name: the old name is no longer
    // found, and of two parameters with the same name the lower index wins.
    program.declareParameter(1, "Drive", 0.5f, ParameterRange());
    program.declareParameter(2, "Drive", 0.5f, ParameterRange());
    EXPECT_EQ(program.indexOfParameter("Parameter 1"), -1);
    EXPECT_EQ(program.indexOfParameter("Drive"), 1);
    EXPECT_EQ(program.indexOfParameter(String()), -1);
    program.declareParameter(1, "Bass", 0.5f, ParameterRange());
    // Once index 1 has a new name, the lookup must fall through to the second "Drive" at index 2,
    // which is also where setting by name now writes.
    EXPECT_EQ(program.indexOfParameter("Drive"), 2);

    program.setParameterValue("Drive", 0.8f);
    EXPECT_FLOAT_EQ(program.getParameterValue(2), 0.8f);
}

TEST(ParametricComponent, CopiesAreDeep)
{
    Program original("P", 2, "M", String());
    original.declareMetadata("Cabinet", Variant("Green"));
    Program copy(original);
    copy.setParameterValue(0, 0.9f);
    // Renames a parameter in the copy only; a name lookup shared between the two programs would
    // let "Renamed" be found in the original as well.
    copy.declareParameter(1, "Renamed", 0.1f, ParameterRange());
    copy.setMetadataValue("Cabinet", Variant("Blue"));
    EXPECT_FLOAT_EQ(original.getParameterValue(0), 0.5f);
    EXPECT_EQ(original.getParameter(1).name, String("Parameter 1"));
    EXPECT_EQ(original.indexOfParameter("Renamed"), -1);
    EXPECT_EQ(copy.indexOfParameter("Renamed"), 1);
    EXPECT_EQ(original.getMetadataValue("Cabinet").getString(), String("Green"));

    original = copy;
    EXPECT_EQ(original.indexOfParameter("Renamed"), 1);
    // Assignment brings over names and values, yet the target reads as unmodified although the
    // copy's values were changed beforehand.
    EXPECT_FALSE(original.isModified());
}
