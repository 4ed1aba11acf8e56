/*
 * Pins the layout of the 992 host parameters: their names, named indices, declared defaults, slot
 * positions and bindings to the top processor. The tables hold literal numbers instead of values
 * computed from the layout, so moving an entry fails even when the layout's own functions still
 * agree with one another. Most tests query PraxelHostParameters directly; one registers the
 * parameters with a bare application and reads them back as JUCE parameters, and another fills a
 * ParameterBinder and checks it in both directions.
 */
#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelPrototypeProgram.h"
#include "framework/binders/ParameterBinder.h"
#include "framework/descriptors/PluginProperties.h"
#include "app/support/BareApplication.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The rows sit mainly at the edges of the blocks, where an off-by-one shows. Stompboxes take 12
// entries each from 6, so SBX3 P7 is 6 + 2 * 12 + 6 = 36. The EXT1 entries take 40 per stompbox
// from 264, so EXT1 SBX8 P40 is 264 + 7 * 40 + 39 = 583.
TEST(PraxelHostParameters, NamesAtTheLayoutsIndices)
{
    const struct
    {
        int index;
        const char* name;
    } cases[] = {
        {0, "UNUSED"},
        {1, "Noise Gate Threshold"},
        {2, "Stomps Status"},
        {5, "Effects Status"},
        {6, "SBX1 P1"},
        {36, "SBX3 P7"},
        {101, "SBX8 P12"},
        {102, "AMP P1"},
        {149, "AMP P48"},
        {150, "EFX1 P1"},
        {245, "EFX8 P12"},
        {246, "Cab1 Mic X Position"},
        {253, "Cab1 Level"},
        {261, "Cab2 Level"},
        {262, "Cabs Balance"},
        {263, "Output Level"},
        {264, "EXT1 SBX1 P1"},
        {583, "EXT1 SBX8 P40"},
        {584, "EXT1 AMP P1"},
        {631, "EXT1 AMP P48"},
        {632, "EXT1 EFX1 P1"},
        {951, "EXT1 EFX8 P40"},
        {952, "Cab1 Room"},
        {955, "Cab2 Panning"},
        {958, "Cab1 Peak Freq 3"},
        {973, "Cab2 Peak BW 3"},
        {974, "Cabs Processing Mode"},
        {980, "Cab2 Peak Status 3"},
        {981, "GEQ Status"},
        {990, "GEQ Gain 9"},
        {991, "GEQ Level"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PraxelHostParameters::getName(c.index).toStdString(), c.name) << c.index;
    // Both sides of the valid range 0 to 991 answer with a null name.
    EXPECT_TRUE(PraxelHostParameters::getName(-1).isNull());
    EXPECT_TRUE(PraxelHostParameters::getName(992).isNull());
}

TEST(PraxelHostParameters, NamedIndicesNameTheirParameters)
{
    // Views and the binder read these names: a shifted number shows here.
    using H = PraxelHostParameters;
    std::vector<std::pair<int, std::string>> cases = {
        {H::unusedParameter, "UNUSED"},
        {H::noiseGateThresholdParameter, "Noise Gate Threshold"},
        {H::outputLevelParameter, "Output Level"},
        {H::stompsStatusParameter, "Stomps Status"},
        {H::amplifierStatusParameter, "Amplifier Status"},
        {H::cabinetStatusParameter, "Cabinet Status"},
        {H::effectsStatusParameter, "Effects Status"},
        {H::cabinetsBalanceParameter, "Cabs Balance"},
        {H::cabinetsProcessingModeParameter, "Cabs Processing Mode"},
        {H::equaliserStatusParameter, "GEQ Status"},
        {H::equaliserFirstGainParameter, "GEQ Gain 1"},
        {H::equaliserFirstGainParameter + H::equaliserNumBands - 1, "GEQ Gain 9"},
        {H::equaliserLevelParameter, "GEQ Level"},
    };
    for (int c = 0; c < H::numCabinets; ++c)
    {
        const H::CabinetParameters& cab = H::cabinets[c];
        // Cabinets count from 0 in the array but from 1 in the parameter names.
        const std::string prefix = "Cab" + std::to_string(c + 1) + " ";
        // Peak bands are stored as three Freq, three Gain and three BW entries, so the last one is
        // 8 past the first: for the second cabinet, 965 + 8 = 973. The statuses form a separate
        // run of one per band, which is why they have their own first index.
        const std::pair<int, const char*> named[] = {
            {cab.micX, "Mic X Position"}, {cab.micY, "Mic Y Position"}, {cab.micZ, "Mic Z Position"},
            {cab.micAngle, "Mic Angle"},  {cab.hpf, "HPF"},             {cab.lpf, "LPF"},
            {cab.phase, "Phase"},         {cab.level, "Level"},         {cab.room, "Room"},
            {cab.panning, "Panning"},     {cab.firstPeakBand, "Peak Freq 1"},
            {cab.firstPeakBand + 8, "Peak BW 3"},
            {cab.firstPeakStatus, "Peak Status 1"},
            {cab.firstPeakStatus + H::numCabinetPeakBands - 1, "Peak Status 3"},
        };
        for (const auto& [index, name] : named)
            cases.emplace_back(index, prefix + name);
    }
    for (const auto& [index, name] : cases)
        EXPECT_EQ(PraxelHostParameters::getName(index).toStdString(), name) << index;
}

TEST(PraxelHostParameters, DeclaredDefaults)
{
    // Ranges include both ends. Neighbouring ranges with the same value are harmless, but the
    // ranges must cover all indices without overlap for the count below to match.
    const struct
    {
        int first;
        int last;
        float value;
    } cases[] = {
        {0, 0, 0.5f},       {1, 1, 0.0f},       {2, 5, 1.0f},       {6, 245, 0.0f},     {246, 247, 0.5f},
        {248, 250, 0.0f},   {251, 251, 1.0f},   {252, 252, 0.0f},   {253, 253, 0.5f},   {254, 255, 0.5f},
        {256, 258, 0.0f},   {259, 259, 1.0f},   {260, 260, 0.0f},   {261, 261, 0.5f},   {262, 262, 0.0f},
        {263, 263, 0.5f},   {264, 951, 0.0f},   {952, 954, 0.0f},   {955, 955, 1.0f},   {956, 956, 0.495f},
        {957, 957, 0.55f},  {958, 958, 0.335f}, {959, 961, 0.5f},   {962, 964, 0.195f}, {965, 965, 0.495f},
        {966, 966, 0.55f},  {967, 967, 0.335f}, {968, 970, 0.5f},   {971, 973, 0.195f}, {974, 974, 0.0f},
        {975, 981, 1.0f},   {982, 991, 0.5f},
    };
    int covered = 0;
    for (const auto& c : cases)
        for (int i = c.first; i <= c.last; ++i, ++covered)
            EXPECT_EQ(PraxelHostParameters::getDeclaredDefault(i), c.value) << i; // exact float
    // Without this total, a range missing from the table would leave its parameters unchecked and
    // the test would still pass.
    EXPECT_EQ(covered, PraxelHostParameters::numParameters);
}

TEST(PraxelHostParameters, RegisteredThroughTheBridgeAsDistinctFloatsOverZeroToOne)
{
    // JUCE's message manager has to exist while the application does. Declared first, this object
    // is destroyed last.
    juce::ScopedJuceInitialiser_GUI juce;
    AppTest::BareApplication application(992);
    // The text cannot be read as a program, so the prototype keeps its declared values. With the
    // factory text, the defaults seen by the host would be those of the factory program instead.
    application.registerParameters(PraxelPrototypeProgram::create(Corvane::String("not a program")));
    const auto& parameters = application.getParameters();
    ASSERT_EQ(parameters.size(), 992);
    std::set<std::string> names;
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*>(parameters[i]);
        ASSERT_NE(p, nullptr) << i;
        const std::string expected = PraxelHostParameters::getName(i).toStdString();
        // The ID is the same text as the name. Hosts can use the ID to recognise a parameter, so
        // renaming one is more than a change of label.
        EXPECT_EQ(p->getParameterID().toStdString(), expected);
        EXPECT_EQ(p->getName(100).toStdString(), expected);
        // JUCE reports a default normalised to the parameter's range. Over 0 to 1 the normalised
        // and the plain value are the same, which lets the default be compared directly with the
        // declared one.
        EXPECT_EQ(p->range.start, 0.0f);
        EXPECT_EQ(p->range.end, 1.0f);
        // Without a readable factory program the host sees the declared defaults.
        EXPECT_FLOAT_EQ(static_cast<juce::AudioProcessorParameter*>(p)->getDefaultValue(), PraxelHostParameters::getDeclaredDefault(i)) << i;
        names.insert(expected);
    }
    // A set drops duplicates, so a repeated name would make it smaller than 992.
    EXPECT_EQ(names.size(), 992u);
}

// A slot's parameters are split over two host blocks. A stompbox or effect has its first 12 in the
// main block and the next 40 in the EXT1 block: slot 0 runs from 6 to 17, then parameter 12 jumps
// to 264 and parameter 51 ends at 264 + 39 = 303. The amplifier, slot 8, splits into 48 and 48.
// Slots without parameters and positions out of range give -1.
TEST(PraxelHostParameters, SlotParameterLayout)
{
    const struct
    {
        int slot;
        int parameter;
        int host;
    } cases[] = {
        {0, 0, 6},    {0, 11, 17},  {0, 12, 264}, {0, 51, 303}, {2, 6, 36},    {7, 11, 101},  {7, 51, 583},
        {8, 0, 102},  {8, 47, 149}, {8, 48, 584}, {8, 95, 631}, {10, 0, 150},  {17, 11, 245}, {10, 12, 632},
        {17, 51, 951}, {0, 52, -1}, {8, 96, -1},  {9, 0, -1},   {18, 0, -1},   {-1, 0, -1},   {0, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PraxelHostParameters::getSlotParameterIndex(c.slot, c.parameter), c.host)
            << c.slot << "/" << c.parameter;
}

TEST(PraxelHostParameters, BinderMapsTheTopProcessorsParametersBothWays)
{
    Corvane::ParameterBinder binder;
    PraxelHostParameters::bindTopProcessorParameters(binder);

    // Top-processor order does not follow host order: host 952 lands on top 9, between hosts 249
    // and 250 at 7 and 10. A constant offset therefore cannot replace the binder.
    const struct
    {
        int host;
        int top;
    } pairs[] = {
        {2, 0},    {5, 3},    {246, 4},  {249, 7},  {952, 9},  {250, 10}, {253, 13}, {954, 14}, {956, 15},
        {964, 23}, {254, 24}, {257, 27}, {953, 29}, {258, 30}, {261, 33}, {955, 34}, {965, 35}, {973, 43},
        {262, 44}, {974, 45}, {975, 46}, {980, 51}, {981, 52}, {991, 62},
    };
    for (const auto& p : pairs)
    {
        ASSERT_TRUE(binder.isBound(p.host)) << p.host;
        EXPECT_EQ(binder.getBoundIndex(p.host), p.top) << p.host;
        EXPECT_EQ(binder.getReverseBoundIndex(p.top), p.host) << p.top;
    }
    // The equaliser is one unbroken run, hosts 981 to 991 onto tops 52 to 62.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(binder.getBoundIndex(981 + i), 52 + i);

    // The bound hosts are 2 to 5, 246 to 262 and 952 to 991, which makes 4 + 17 + 40 = 61.
    EXPECT_EQ(binder.getNumBindings(), 61);
    // Every top-processor parameter but the two cabinet resonances has one host parameter.
    std::set<int> tops;
    for (int host = 0; host < PraxelHostParameters::numParameters; ++host)
        if (binder.isBound(host))
            tops.insert(binder.getBoundIndex(host));
    // As many distinct targets as bindings means that no two host parameters drive the same top
    // parameter.
    EXPECT_EQ(tops.size(), 61u);
    EXPECT_EQ(tops.count(8), 0u);
    EXPECT_EQ(tops.count(28), 0u);
    EXPECT_FALSE(binder.isReverseBound(8));
    EXPECT_FALSE(binder.isReverseBound(28));

    for (int host : {0, 1, 263})
        EXPECT_FALSE(binder.isBound(host)) << host;
    // Slot parameters belong to the modules, not to the top processor, so neither of their two
    // blocks may be bound here.
    for (int host = 6; host <= 245; ++host)
        EXPECT_FALSE(binder.isBound(host)) << host;
    for (int host = 264; host <= 951; ++host)
        EXPECT_FALSE(binder.isBound(host)) << host;

    // Binding again changes nothing.
    PraxelHostParameters::bindTopProcessorParameters(binder);
    // The count shows that no binding was added twice, and the two lookups that neither direction
    // was disturbed.
    EXPECT_EQ(binder.getNumBindings(), 61);
    EXPECT_EQ(binder.getBoundIndex(253), 13);
    EXPECT_EQ(binder.getReverseBoundIndex(33), 261);
}
} // namespace
