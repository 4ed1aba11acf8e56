/*
 * Checks the factory program text against expected tables, the generator, the host parameter
 * layout and the module models. Before a test runs, the fixture parses the text and splits its
 * Parameters array into parallel name and value lists, where position is the host index; module
 * programs stay in the JSON and are reached through the Metadata object. Most checks compare these
 * with literals, while two tests build a new processor from a module's model name, so a change to
 * a model, to the layout or to the text alone shows up as a disagreement.
 */
#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelPrototypeProgram.h"
#include "app/factories/PraxelModelProcessors.h"
#include "core/values/JSON.h"
#include "framework/juce_ext/JuceConversions.h"
#include "tools/presets/BalancedStartGenerator.h"
#include "ui/catalogue/PraxelSlot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using Corvane::String;
using Corvane::Variant;

// The factory program as the product reads it, checked against its own lists.
namespace
{
// getMember answers with the address of Variant::null for an absent key, as the metadata check
// further down relies on. An isNull test through this helper therefore accepts both a missing key
// and one stored as null. The reference points into the given object and lives no longer than it
// does.
const Variant& member(const Variant& object, const char* name)
{
    return *Corvane::getMember(object.getObjectMembers(), String(name));
}

// A value of another type becomes a marker text, so the comparison fails with a readable message
// and the test goes on.
std::string text(const Variant& v)
{
    return v.isString() ? v.getString().toStdString() : std::string("<not a string>");
}

// GoogleTest constructs a new fixture for each test, so both vectors start empty and SetUp can
// append without clearing. References handed out by metadata() point into document and stay usable
// until the test ends.
class BalancedStart : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // document that did not parse or is not an object.
        ASSERT_TRUE(Corvane::JSON::parse(PraxelPrototypeProgram::getFactoryProgramText(), document).ok);
        ASSERT_TRUE(document.isObject());
        // The array holds one small object per parameter, with the name as its only key that is
        // read, as in { "Cab1 Level" : 0.488 }. Array order is kept, because later tests use a
        // position in these lists as the host index.
        for (const Variant& element : member(document, "Parameters").getArrayElements())
        {
            const Corvane::NamedVariant& p = element.getObjectMembers().get(0);
            names.push_back(p.name.toStdString());
            values.push_back(p.value.toDouble());
        }
    }

    const Variant& metadata(const char* key) const { return member(member(document, "Metadata"), key); }

    // The module program's parameters, by name.
    std::map<std::string, double> moduleValues(const char* slot) const
    {
        // Being a map, the result is ordered by name and not by the module's own order, and a
        // repeated name would keep its last value. Use it for lookups, not for positions.
        std::map<std::string, double> out;
        for (const Variant& element : member(metadata(slot), "Parameters").getArrayElements())
        {
            const Corvane::NamedVariant& p = element.getObjectMembers().get(0);
            out[p.name.toStdString()] = p.value.toDouble();
        }
        return out;
    }

    double host(const char* name) const
    {
        // A linear search in which the first match wins. When the name is missing, the failure is
        // recorded without stopping the test, and the -1.0 returned lies outside the 0 to 1 range,
        // so it cannot match an expected value by chance.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return values[i];
        ADD_FAILURE() << "no host parameter " << name;
        return -1.0;
    }

    Variant document;
    std::vector<std::string> names;
    std::vector<double> values;
};

TEST_F(BalancedStart, CommittedTextIsTheGeneratorsOutput)
{
    // The whole text is compared, so a difference in formatting fails as well as one in a value.
    // After a change to the generator, the committed text has to be written again with the command
    // in the message.
    String generated;
    const Corvane::Result r = generateBalancedStart(generated);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(generated == PraxelPrototypeProgram::getFactoryProgramText())
        << "run brelanza_make_presets app/declarations/BalancedStart.json";
}

TEST_F(BalancedStart, ProgramAttributes)
{
    EXPECT_TRUE(member(document, "Model").isNull());
    EXPECT_EQ(text(member(document, "Name")), "Balanced Start");
    EXPECT_TRUE(member(document, "Author").isNull());
    const Variant& attributes = member(document, "Attributes");
    EXPECT_FALSE(member(attributes, "Read Only").getBool());
    EXPECT_TRUE(member(attributes, "Copyable").getBool());
    EXPECT_EQ(text(member(attributes, "Bank")), "Varrowen");
    EXPECT_EQ(member(attributes, "Version").toDouble(), 300.0);
}

TEST_F(BalancedStart, AllParametersInHostOrderWithinRange)
{
    // This must be fatal: the loop indexes both lists up to numParameters and would read past the
    // end of shorter ones.
    ASSERT_EQ(names.size(), std::size_t(PraxelHostParameters::numParameters));
    for (int i = 0; i < PraxelHostParameters::numParameters; ++i)
    {
        EXPECT_EQ(names[std::size_t(i)], PraxelHostParameters::getName(i).toStdString());
        EXPECT_GE(values[std::size_t(i)], 0.0) << names[std::size_t(i)];
        EXPECT_LE(values[std::size_t(i)], 1.0) << names[std::size_t(i)];
    }
    // The count rules out extra keys and the loop below rules out missing ones; both are needed to
    // show that the key set is exactly the declared one.
    EXPECT_EQ(member(document, "Metadata").getObjectMembers().size(), PraxelPrototypeProgram::numMetadataKeys);
    // Addresses are compared, not values. A key stored with a null value, such as Metafields, has
    // its own Variant and passes, while an absent key yields the shared Variant::null and fails.
    for (int k = 0; k < PraxelPrototypeProgram::numMetadataKeys; ++k)
        EXPECT_NE(Corvane::getMember(member(document, "Metadata").getObjectMembers(),
                                     PraxelPrototypeProgram::getMetadataKey(k)),
                  &Variant::null)
            << PraxelPrototypeProgram::getMetadataKey(k);
}

// Several of these differ from the declared defaults, which shows that the text carries its own
// values: Cab1 Mic X Position is 0.386905 here but is declared as 0.5.
TEST_F(BalancedStart, HostValuesOutsideTheSlots)
{
    const struct
    {
        const char* name;
        float value;
    } cases[] = {
        {"UNUSED", 0.5f}, {"Noise Gate Threshold", 0.175781f}, {"Stomps Status", 1}, {"Amplifier Status", 1},
        {"Cabinet Status", 1}, {"Effects Status", 1}, {"Cab1 Mic X Position", 0.386905f},
        {"Cab1 Mic Y Position", 0.49881f}, {"Cab1 Mic Z Position", 0}, {"Cab1 Mic Angle", 0.024f},
        {"Cab1 HPF", 0.136f}, {"Cab1 LPF", 0.376f}, {"Cab1 Phase", 0}, {"Cab1 Level", 0.488f}, {"Cab1 Room", 0},
        {"Cab1 Panning", 0}, {"Cab2 Mic X Position", 0.391667f}, {"Cab2 Mic Y Position", 0.513095f},
        {"Cab2 Mic Z Position", 0}, {"Cab2 Mic Angle", 0}, {"Cab2 HPF", 0.216f}, {"Cab2 LPF", 0.376f},
        {"Cab2 Phase", 0}, {"Cab2 Level", 0.496f}, {"Cab2 Room", 0}, {"Cab2 Panning", 1},
        {"Cabs Balance", 0.175757f}, {"Cabs Processing Mode", 0}, {"Output Level", 0.5f},
        {"Cab1 Peak Freq 1", 0.495f}, {"Cab1 Peak Freq 2", 0.55f}, {"Cab1 Peak Freq 3", 0.335f},
        {"Cab2 Peak Freq 1", 0.495f}, {"Cab2 Peak Freq 2", 0.55f}, {"Cab2 Peak Freq 3", 0.34f},
        {"Cab1 Peak Gain 2", 0.5f}, {"Cab2 Peak BW 3", 0.195f}, {"Cab1 Peak Status 1", 1},
        {"Cab2 Peak Status 3", 1}, {"GEQ Status", 1}, {"GEQ Gain 1", 0.415751f}, {"GEQ Gain 2", 0.489011f},
        {"GEQ Gain 3", 0.478022f}, {"GEQ Gain 4", 0.5f}, {"GEQ Gain 5", 0.5f}, {"GEQ Gain 6", 0.5f},
        {"GEQ Gain 7", 0.467033f}, {"GEQ Gain 8", 0.419414f}, {"GEQ Gain 9", 0.5f}, {"GEQ Level", 0.5f},
    };
    // The stored double is narrowed to float before the exact comparison. Most decimal fractions
    // differ between the two types: 0.136 as a double is not equal to 0.136f widened to double, so
    // comparing without the cast would fail on matching values.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<float>(host(c.name)), c.value) << c.name;
}

TEST_F(BalancedStart, CabinetsRoutingAndFreeKeys)
{
    EXPECT_EQ(text(metadata("Cab1Model")), "4X12 TOLLAN 69V T12M - DYN 7");
    EXPECT_EQ(text(metadata("Cab2Model")), "4X12 TOLLAN 69V T12M - RIB 12");
    EXPECT_EQ(text(metadata("Cab1Type")), "Cab1TypeInternal");
    // Both cabinets carry the same text, Cab1 prefix included, which is also the declared default
    // of both keys.
    EXPECT_EQ(text(metadata("Cab2Type")), "Cab1TypeInternal");
    for (const char* key : {"CabsLinkDistance", "CabsLinkAngle", "CabsLinkHPF", "CabsLinkLPF", "CabsLinkLevel",
                            "CabsLinkRoom"})
    {
        ASSERT_TRUE(metadata(key).isBool()) << key;
        EXPECT_FALSE(metadata(key).getBool()) << key;
    }
    EXPECT_EQ(text(metadata("Routing")), "MONO/STEREO");
    EXPECT_EQ(metadata("Preset BPM").toDouble(), 120.0);
    for (const char* key : {"Cab1IRPath", "Cab2IRPath", "MIDI Bindings", "Metafields", "ExchangeSourceData", "Cabinet"})
        EXPECT_TRUE(metadata(key).isNull()) << key;
}

TEST_F(BalancedStart, SlotModelsAndStates)
{
    // One row per status parameter, not per slot: Stompbox3 appears twice because its model has a
    // Status A and a Status B. The module checks in the loop simply run again for the second row.
    const struct
    {
        int slot;
        const char* model; // null: empty slot
        const char* statusName;
        double status;
        const char* variant; // the module's "Model" metadata, when listed
    } cases[] = {
        {Praxel::Slot::Stompbox1, "Comp", "Status", 0, nullptr},
        {Praxel::Slot::Stompbox2, "Scream", "Status", 0, nullptr},
        {Praxel::Slot::Stompbox3, "Zuza", "Status A", 0, nullptr},
        {Praxel::Slot::Stompbox3, "Zuza", "Status B", 0, nullptr},
        {Praxel::Slot::Stompbox4, "Rattus", "Status", 0, nullptr},
        {Praxel::Slot::Stompbox5, "Comp", "Status", 1, nullptr},
        {Praxel::Slot::Stompbox6, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Stompbox7, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Stompbox8, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Amplifier, "Brelanza Tollan Overdrive", "Status", 1, nullptr},
        {Praxel::Slot::Cabinet, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Effect1, "Chorus", "Status", 0, nullptr},
        {Praxel::Slot::Effect2, "Dual Delay", "Status", 1, "Digital"},
        {Praxel::Slot::Effect3, "Reverb", "Status", 1, "Chamber"},
        {Praxel::Slot::Effect4, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Effect5, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Effect6, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Effect7, nullptr, nullptr, 0, nullptr},
        {Praxel::Slot::Effect8, nullptr, nullptr, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        // The slot's name doubles as its metadata key, so a renamed slot would no longer find its
        // module.
        const char* slotName = Praxel::Slot::getName(c.slot);
        SCOPED_TRACE(slotName);
        const Variant& module = metadata(slotName);
        if (c.model == nullptr)
        {
            EXPECT_TRUE(module.isNull());
            continue;
        }
        ASSERT_TRUE(module.isObject());
        EXPECT_EQ(text(member(module, "Model")), c.model);
        EXPECT_EQ(text(member(module, "Name")), "Default");
        EXPECT_TRUE(member(module, "Author").isNull());
        const Variant& attributes = member(module, "Attributes");
        EXPECT_FALSE(member(attributes, "Read Only").getBool());
        EXPECT_TRUE(member(attributes, "Copyable").getBool());
        // A module's bank and version are separate from those of the enclosing program, which has
        // a bank name and version 300.
        EXPECT_TRUE(member(attributes, "Bank").isNull());
        EXPECT_EQ(member(attributes, "Version").toDouble(), 0.0);
        // The at() call throws when the module has no parameter of that name, which fails the test
        // instead of inserting a 0 that would match a status of 0.
        EXPECT_EQ(moduleValues(slotName).at(c.statusName), c.status);
        // The map is a temporary, but as the range of this loop it lives until the loop ends.
        for (const auto& [name, value] : moduleValues(slotName))
        {
            EXPECT_GE(value, 0.0) << name;
            EXPECT_LE(value, 1.0) << name;
        }
        if (c.variant != nullptr)
        {
            EXPECT_EQ(text(member(member(module, "Metadata"), "Model")), c.variant);
        }
    }
}

TEST_F(BalancedStart, AmplifierValues)
{
    const struct
    {
        const char* name;
        float value;
    } cases[] = {
        {"Status", 1},       {"Channel", 0},         {"Brite", 1},        {"Boost", 1},        {"Drive", 0.652f},
        {"Overdrive", 0.596f}, {"Extra Boost", 1},   {"Bass", 0.564f},    {"Middle", 0.556f},  {"Treble", 0.492f},
        {"Volume1", 0.2f},   {"Volume2", 0.2f},      {"Depth", 0.396f},   {"Feedback", 0.492f}, {"Presence", 0.404f},
        {"Load Mix Lo", 1},  {"Load Mix Hi", 1},     {"Bias", 0.8f},      {"Bleed Level", 1},  {"Bleed Delay", 0.05f},
        {"Circuit", 0},
    };
    const auto amplifier = moduleValues("Amplifier");
    // Equal sizes together with a successful lookup of all 21 distinct names prove that the module
    // saves these parameters and no others.
    EXPECT_EQ(amplifier.size(), std::size(cases));
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<float>(amplifier.at(c.name)), c.value) << c.name;
}

// The host parameters agree with what the controller publishes for the slot's
// module; an empty slot's are all 0.
TEST_F(BalancedStart, SlotHostParametersCarryTheModulesValues)
{
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
    {
        // The cabinet has no slot parameters. In the layout test, slot 9, between the amplifier
        // and the effects, maps to -1, which as an unsigned index would read far outside values.
        if (slot == Praxel::Slot::Cabinet)
            continue;
        const char* slotName = Praxel::Slot::getName(slot);
        SCOPED_TRACE(slotName);
        const Variant& module = metadata(slotName);
        std::map<std::string, double> saved;
        int count = 0;
        if (module.isObject())
        {
            const auto model = Praxel::Model::findByName(Corvane::juce_ext::toJuce(member(module, "Model").getString()));
            // Both uses of *model below need a value, so an unknown model name has to end the test
            // here.
            ASSERT_TRUE(model.has_value());
            PraxelModuleProcessors fresh =
                PraxelModelProcessors::create(*model, PraxelModelProcessors::getModelName(*model));
            saved = moduleValues(slotName);
            count = fresh.first->getNumParameters();
            for (int i = 0; i < count; ++i)
            {
                const std::string name = fresh.first->getParameterName(i).toStdString();
                // A module program may leave out parameters of its model. For those the host value
                // must equal what a new instance starts with, so changing a default in a model can
                // require the factory text to be generated again.
                const double expected = saved.count(name) ? saved.at(name) : fresh.first->getParameterValue(i);
                EXPECT_EQ(values[std::size_t(PraxelHostParameters::getSlotParameterIndex(slot, i))], expected) << name;
            }
        }
        const int room = slot == Praxel::Slot::Amplifier ? PraxelHostParameters::amplifierSlotParameters
                                                         : PraxelHostParameters::stompboxOrEffectSlotParameters;
        // Host positions beyond the model's own parameters must be 0. For a model with 20
        // parameters the check starts at position 20; for an empty slot count is still 0, so the
        // slot's whole room is checked.
        for (int i = count; i < room; ++i)
            EXPECT_EQ(values[std::size_t(PraxelHostParameters::getSlotParameterIndex(slot, i))], 0.0) << i;
    }
}

// What the controller does when it fills a slot: the module program, loaded by
// name into a fresh instance of its model, names only what that model declares.
TEST_F(BalancedStart, ModuleProgramsFitTheirModels)
{
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
    {
        const Variant& json = metadata(Praxel::Slot::getName(slot));
        if (! json.isObject())
            continue;
        SCOPED_TRACE(Praxel::Slot::getName(slot));
        const Corvane::Program program = Corvane::Program::createFromJSON(json);
        const auto model = Praxel::Model::findByName(Corvane::juce_ext::toJuce(program.getModel()));
        ASSERT_TRUE(model.has_value());
        PraxelModuleProcessors fresh = PraxelModelProcessors::create(*model, PraxelModelProcessors::getModelName(*model));
        for (int i = 0; i < program.getNumParameters(); ++i)
        {
            const String& name = program.getParameter(i).name;
            const int index = fresh.first->getProgram().indexOfParameter(name);
            // An unknown name gives a negative index, which must not reach getParameterFlags on
            // the next line.
            ASSERT_GE(index, 0) << name.toStdString();
            // Nothing locked is saved, so loading by name is never refused.
            EXPECT_EQ(fresh.first->getParameterFlags(index), 0u) << name.toStdString();
        }
        for (const auto& entry : program.getMetadata())
            EXPECT_TRUE(fresh.first->getProgram().hasMetadata(entry.key)) << entry.key.toStdString();

        fresh.first->loadProgram(program, true);
        // Indices are looked up by name again because a parameter's position in the module program
        // need not be its position in the model. The comparison is exact, so loading must not
        // round or clamp a saved value.
        for (int i = 0; i < program.getNumParameters(); ++i)
            EXPECT_EQ(fresh.first->getParameterValue(fresh.first->getProgram().indexOfParameter(program.getParameter(i).name)),
                      program.getParameterValue(i));
    }
}
} // namespace
