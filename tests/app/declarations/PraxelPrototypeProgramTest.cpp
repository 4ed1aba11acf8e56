/*
 * Checks how the prototype program is declared and how program text is laid over it. The
 * declaration supplies the parameters and metadata keys with their defaults; create() then reads a
 * text into it by name and gives the result the factory name, bank and version whatever the text
 * says. Two shared helpers hold the expectations for an untouched declaration and for that naming,
 * so the tests for readable, unreadable and partly unknown text judge the result by the same
 * rules.
 */
#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelPrototypeProgram.h"
#include "core/values/JSON.h"
#include "framework/descriptors/PluginProperties.h"

#include <gtest/gtest.h>

#include <string>

using Corvane::Program;
using Corvane::String;
using Corvane::Variant;

namespace
{
// Written over all parameters before loading, so that one the text does not set still shows it.
// The factory text must not use this value itself, or a parameter that was set would look
// untouched.
constexpr float sentinel = 0.123f;

bool holdsSentinelText(const Variant& v)
{
    return v.isString() && v.getString() == String("sentinel");
}

// The fatal checks in here return from this helper only; the calling test carries on with its next
// line.
void expectDeclaredValues(const Program& p)
{
    ASSERT_EQ(p.getNumParameters(), PraxelHostParameters::numParameters);
    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        EXPECT_EQ(p.getParameter(i).name, PraxelHostParameters::getName(i));
        EXPECT_EQ(p.getParameterValue(i), PraxelHostParameters::getDeclaredDefault(i)) << i;
    }
    EXPECT_EQ(p.getMetadata().size(), PraxelPrototypeProgram::numMetadataKeys);
    for (int k = 0; k < PraxelPrototypeProgram::numMetadataKeys; ++k)
    {
        const String key(PraxelPrototypeProgram::getMetadataKey(k));
        ASSERT_TRUE(p.hasMetadata(key)) << key.toStdString();
        const Variant& value = p.getMetadataValue(key);
        const Variant expected = PraxelPrototypeProgram::getMetadataDefault(k);
        // Types are compared first because a null default is checked by type alone; equality is
        // tested only for the others.
        EXPECT_EQ(value.getType(), expected.getType()) << key.toStdString();
        if (! expected.isNull())
        {
            EXPECT_TRUE(value == expected) << key.toStdString();
        }
    }
}

void expectNamedAsFactoryProgram(const Program& p)
{
    // None of this comes from the text. The factory text has its own bank and version 300, yet the
    // program must show its name as the bank and 1000 as the version.
    EXPECT_EQ(p.getName().toStdString(), "Balanced Start");
    EXPECT_EQ(p.getBank().toStdString(), "Balanced Start");
    EXPECT_EQ(p.getVersion(), 1000);
    // The version is checked against both the literal and the plugin's own number, so raising the
    // plugin's version means updating this test too.
    EXPECT_EQ(p.getVersion(), PluginProperties::getInstance().getVersionNumber());
    EXPECT_FALSE(p.isModified());
}

TEST(PraxelPrototypeProgram, DeclarationHoldsTheTablesDefaults)
{
    const Program p = PraxelPrototypeProgram::declare();
    EXPECT_EQ(p.getName().toStdString(), "DEFAULT");
    EXPECT_TRUE(p.getModel().isEmpty());
    EXPECT_TRUE(p.getAuthor().isEmpty());
    expectDeclaredValues(p);
}

TEST(PraxelPrototypeProgram, MetadataKeysInDeclarationOrder)
{
    // The order matters because getMetadataKey and getMetadataDefault share the index: 22 and 23
    // are the cabinet types, 24 to 29 the link switches, 30 the routing and 31 the tempo.
    const char* expected[] = {
        "Stompbox 1", "Stompbox 2", "Stompbox 3", "Stompbox 4", "Stompbox 5", "Stompbox 6", "Stompbox 7",
        "Stompbox 8", "Amplifier", "Cabinet", "Effect 1", "Effect 2", "Effect 3", "Effect 4", "Effect 5",
        "Effect 6", "Effect 7", "Effect 8", "Cab1Model", "Cab2Model", "Cab1IRPath", "Cab2IRPath", "Cab1Type",
        "Cab2Type", "CabsLinkDistance", "CabsLinkAngle", "CabsLinkHPF", "CabsLinkLPF", "CabsLinkLevel",
        "CabsLinkRoom", "Routing", "Preset BPM", "MIDI Bindings", "Metafields", "ExchangeSourceData"};
    // Checked at compile time, since the loop below would run past the end of a shorter table.
    static_assert(std::size(expected) == PraxelPrototypeProgram::numMetadataKeys);
    for (int k = 0; k < PraxelPrototypeProgram::numMetadataKeys; ++k)
        EXPECT_STREQ(PraxelPrototypeProgram::getMetadataKey(k), expected[k]);
    EXPECT_EQ(PraxelPrototypeProgram::getMetadataKey(35), nullptr);

    EXPECT_EQ(PraxelPrototypeProgram::getMetadataDefault(22).getString().toStdString(), "Cab1TypeInternal");
    EXPECT_EQ(PraxelPrototypeProgram::getMetadataDefault(23).getString().toStdString(), "Cab1TypeInternal");
    for (int link = 24; link < 30; ++link)
    {
        ASSERT_TRUE(PraxelPrototypeProgram::getMetadataDefault(link).isBool());
        EXPECT_FALSE(PraxelPrototypeProgram::getMetadataDefault(link).getBool());
    }
    EXPECT_EQ(PraxelPrototypeProgram::getMetadataDefault(30).getString().toStdString(), "MONO/STEREO");
    EXPECT_EQ(PraxelPrototypeProgram::getMetadataDefault(31).toDouble(), 120.0);
}

TEST(PraxelPrototypeProgram, EmbeddedTextSetsEveryParameterAndKey)
{
    Variant document;
    // Comparing the message instead of a flag puts the parser's own explanation into the failure
    // output.
    ASSERT_EQ(Corvane::JSON::parse(PraxelPrototypeProgram::getFactoryProgramText(), document).message.toStdString(), "OK");

    Program p = PraxelPrototypeProgram::declare();
    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        // Current and saved values are stored separately, so both are marked; loading must replace
        // both, or the program would keep a stale saved state.
        p.setParameterValue(i, sentinel);
        p.setParameterSavedValue(i, sentinel);
    }
    for (int k = 0; k < PraxelPrototypeProgram::numMetadataKeys; ++k)
    {
        p.setMetadataValue(PraxelPrototypeProgram::getMetadataKey(k), Variant("sentinel"));
        p.setMetadataSavedValue(PraxelPrototypeProgram::getMetadataKey(k), Variant("sentinel"));
    }

    // The text is read straight into the marked program. Going through create() would begin with a
    // new declaration and lose the marks.
    ASSERT_TRUE(p.fromJSON(document, nullptr).ok);
    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        EXPECT_NE(p.getParameterValue(i), sentinel) << PraxelHostParameters::getName(i).toStdString();
        EXPECT_NE(p.getParameter(i).savedValue, sentinel) << i;
    }
    for (int k = 0; k < PraxelPrototypeProgram::numMetadataKeys; ++k)
    {
        const Corvane::ParametricComponent::Metadata* m = p.findMetadata(PraxelPrototypeProgram::getMetadataKey(k));
        ASSERT_NE(m, nullptr);
        // A key the text sets to null passes, since null is not the sentinel text; only a key the
        // loader never touched fails.
        EXPECT_FALSE(holdsSentinelText(m->value)) << PraxelPrototypeProgram::getMetadataKey(k);
        EXPECT_FALSE(holdsSentinelText(m->savedValue)) << PraxelPrototypeProgram::getMetadataKey(k);
    }
}

TEST(PraxelPrototypeProgram, CreatedPrototypeHoldsTheFactoryProgramUnderItsName)
{
    const Program p = PraxelPrototypeProgram::create();
    expectNamedAsFactoryProgram(p);
    // The same parameter is read by name for its current value and by index 1 for its saved one.
    EXPECT_FLOAT_EQ(p.getParameterValue(String("Noise Gate Threshold")), 0.175781f);
    EXPECT_FLOAT_EQ(p.getParameter(1).savedValue, 0.175781f);
    EXPECT_EQ(p.getMetadataValue("Cab1Model").getString().toStdString(), "4X12 TOLLAN 69V T12M - DYN 7");
    EXPECT_EQ(p.getMetadataValue("Routing").getString().toStdString(), "MONO/STEREO");
    EXPECT_TRUE(p.getMetadataValue("Amplifier").isObject());
}

TEST(PraxelPrototypeProgram, UnreadableTextKeepsTheDeclarationButStillNamesIt)
{
    const std::string embedded = PraxelPrototypeProgram::getFactoryProgramText().toStdString();
    // The cases fail at different stages: some are not valid JSON, one is an array instead of an
    // object, and others parse but lack a name or a parameter array.
    const std::string texts[] = {
        "",
        "garbage",
        "[ 1, 2 ]",
        "{ \"Parameters\" : [] }",              // no name
        "{ \"Name\" : \"X\", \"Parameters\" : 3 }", // no parameter array
        embedded.substr(0, embedded.size() / 2), // cut short
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text.substr(0, 40));
        const Program p = PraxelPrototypeProgram::create(String(text.c_str()));
        // Loading is all or nothing here. The half text begins with readable content, yet none of
        // its values may appear in the result.
        expectDeclaredValues(p);
        expectNamedAsFactoryProgram(p);
    }
}

// Unknown entries are passed over without spoiling their neighbours: Cab1 Level, listed after the
// unknown knob, still becomes 0.9, and Routing is still read after the unknown key. Cab2 Level,
// which the text does not mention, keeps its declared 0.5.
TEST(PraxelPrototypeProgram, UndeclaredNamesAndKeysAreSkipped)
{
    const Program p = PraxelPrototypeProgram::create(String(
        "{ \"Name\" : \"Other\", \"Parameters\" : [ { \"No Such Knob\" : 0.3 }, { \"Cab1 Level\" : 0.9 } ], "
        "\"Metadata\" : { \"Unknown Key\" : 1, \"Routing\" : \"STEREO\" } }"));
    EXPECT_EQ(p.getNumParameters(), PraxelHostParameters::numParameters);
    EXPECT_EQ(p.indexOfParameter(String("No Such Knob")), -1);
    EXPECT_FLOAT_EQ(p.getParameterValue(String("Cab1 Level")), 0.9f);
    EXPECT_FALSE(p.hasMetadata(String("Unknown Key")));
    EXPECT_EQ(p.getMetadata().size(), PraxelPrototypeProgram::numMetadataKeys);
    EXPECT_EQ(p.getMetadataValue("Routing").getString().toStdString(), "STEREO");
    EXPECT_EQ(p.getParameterValue(String("Cab2 Level")), 0.5f);
    // The text calls itself Other, but the factory name must still replace it.
    expectNamedAsFactoryProgram(p);
}
} // namespace
