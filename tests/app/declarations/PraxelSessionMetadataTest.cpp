/*
 * Checks the sixteen session metadata entries and the routing names. The declared default and the
 * value stored in an application after declare() are held against one table, so the key order, the
 * defaults and the storing step are tested together.
 */
#include "app/declarations/PraxelSessionMetadata.h"
#include "app/declarations/PraxelText.h"
#include "app/support/BareApplication.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using Corvane::String;
using Corvane::Variant;

namespace
{
// Wraps a literal as a Variant so that the text rows of the table read apart from the numbers and
// booleans.
Variant text(const char* t)
{
    return Variant(t);
}

TEST(PraxelSessionMetadata, SixteenKeysInOrderWithTheirDefaults)
{
    const struct
    {
        const char* key;
        Variant value; // null for a null default
    } expected[] = {
        {"InputLevel", Variant(0.5)},
        {"TunerSensitivity", Variant(0.5)},
        {"TunerMiniVisibility", Variant(false)},
        {"MetronomeStatus", Variant(false)},
        {"MetronomeSignature", text("4/4")},
        {"MetronomeLevel", Variant(1.0)},
        {"MetronomeMeterVisibility", Variant(false)},
        {"GUIScalingFactor", Variant(0.75)},
        {"RoutingLocked", Variant()},
        {"TransposerAlgorithm", text("Shredline LQ / LL")},
        {"TransposerShift", Variant(0.5)},
        {"TransposerSemitoneMode", Variant(true)},
        {"TransposerPosition", Variant(false)},
        {"LooperProjectFilePath", Variant()},
        {"TempoLocked", Variant()},
        {"ActiveView", text("Amp")},
    };
    // Keeps the table and the declared key count equal at compile time, so the loop cannot index
    // beyond the table.
    static_assert(std::size(expected) == PraxelSessionMetadata::numKeys);

    // Must come before the application, which needs JUCE running until it has been destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    AppTest::BareApplication application;
    PraxelSessionMetadata::declare(application);
    for (int i = 0; i < PraxelSessionMetadata::numKeys; ++i)
    {
        SCOPED_TRACE(expected[i].key);
        EXPECT_STREQ(PraxelSessionMetadata::getKey(i), expected[i].key);
        const Variant declared = PraxelSessionMetadata::getDefault(i);
        const Variant& stored = application.getSessionMetadata(String(expected[i].key));
        // The same checks run on both values: a wrong table entry fails for declared, a faulty
        // declare() for stored alone. A null default is compared by type only.
        for (const Variant* v : {&declared, &stored})
        {
            EXPECT_EQ(v->getType(), expected[i].value.getType());
            if (! expected[i].value.isNull())
            {
                EXPECT_TRUE(*v == expected[i].value);
            }
        }
    }
    EXPECT_EQ(PraxelSessionMetadata::getKey(16), nullptr);
    EXPECT_TRUE(PraxelSessionMetadata::getDefault(-1).isNull());
}

// The index is the routing mode, so the order of the names matters. The prototype's default
// routing, MONO/STEREO, is mode 1, and a mode outside 0 to 2 gives a null pointer that callers
// have to check.
TEST(PraxelText, RoutingNamesFollowTheModes)
{
    EXPECT_STREQ(Praxel::Text::getRoutingName(0), "MONO");
    EXPECT_STREQ(Praxel::Text::getRoutingName(1), "MONO/STEREO");
    EXPECT_STREQ(Praxel::Text::getRoutingName(2), "STEREO");
    EXPECT_EQ(Praxel::Text::getRoutingName(3), nullptr);
    EXPECT_EQ(Praxel::Text::getRoutingName(-1), nullptr);
}
} // namespace
