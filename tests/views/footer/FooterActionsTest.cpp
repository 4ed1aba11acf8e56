/*
 * Checks the footer's semitone text and the actions it hands out, by calling each action directly
 * and reading back the component, session or program value it should have changed.
 */
#include "FooterFixture.h"

using namespace bar_views_test;

TEST(FooterActions, TheSemitoneTextCountsTwentyFiveStepsAndKeepsTheTopOnTheLast)
{
    // The expected texts fit 25 steps of 0.04 starting at -12: 0.9599 * 25 is 23.99, so step 23
    // gives 11, while 1.0 would be step 25 and is held at 12.
    const struct
    {
        double x;
        const char* text;
    } cases[] = { { 0.0, "-12" }, { 0.04, "-11" }, { 0.5, "0" },    { 0.52, "1" },
                  { 0.9599, "11" }, { 0.97, "12" }, { 0.999, "12" }, { 1.0, "12" } };
    for (const auto& c : cases)
        EXPECT_EQ(FooterComponent::semitoneText(c.x), c.text) << c.x;
}

TEST_F(FooterTest, ToggleMiniTunerTwiceRestoresItAndStoresBothTimes)
{
    // Added without being shown, so the first toggle must show it.
    juce::Component miniTuner;
    host->addChildComponent(miniTuner);
    const std::function<void()> toggle = footer().makeToggleMiniTunerAction(miniTuner);

    toggle();
    EXPECT_TRUE(miniTuner.isVisible());
    ASSERT_TRUE(session(Text::tunerMiniVisibility).isBool());
    EXPECT_TRUE(session(Text::tunerMiniVisibility).getBool());
    toggle();
    EXPECT_FALSE(miniTuner.isVisible());
    ASSERT_TRUE(session(Text::tunerMiniVisibility).isBool());
    EXPECT_FALSE(session(Text::tunerMiniVisibility).getBool());
}

TEST_F(FooterTest, TheRoutingActionsWriteTheRoutingUnlessItIsLocked)
{
    const char* const names[] = { "MONO", "MONO/STEREO", "STEREO" };
    // Mode 1 comes last on purpose: the locked calls below try 0 and 2, so either one getting
    // through would replace "MONO/STEREO".
    for (int mode : { 2, 0, 1 })
    {
        footer().makeRoutingAction(mode)();
        const Corvane::Variant routing = app().getProgramMetadata(Text::routing);
        ASSERT_TRUE(routing.isString());
        EXPECT_EQ(Corvane::juce_ext::toJuce(routing.getString()), names[mode]);
    }
    setSession(Text::routingLocked, Corvane::Variant("STEREO"));
    for (int mode : { 0, 2 })
        footer().makeRoutingAction(mode)();
    EXPECT_EQ(Corvane::juce_ext::toJuce(app().getProgramMetadata(Text::routing).getString()), "MONO/STEREO");
}
