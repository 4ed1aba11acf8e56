/*
 * Checks a pedal made of two ZuzaOverdrive channels in series: A's output feeds B. The pedal's 16
 * parameters are two blocks of eight, so index i belongs to channel i / 8 and to that channel's
 * parameter i % 8. Sound is compared with standalone channels run by hand, and the comparisons are
 * exact, so the pedal may add no arithmetic of its own.
 */
#include "effects/pedals/zuza/ZuzaOverdriveDual.h"

#include "effects/PedalTestSupport.h"
#include "framework/components/ParametricComponent.h"

#include <gtest/gtest.h>

namespace Corvane
{
namespace
{
TEST(ZuzaOverdriveDual, ParametersAndChannelDefaults)
{
    ZuzaOverdriveDual z("Zuza", 44100.0f);
    const char* names[] = {"Status A", "Gain A", "Tone A", "Presence A", "Volume A", "Switch 1 A",
                           "Switch 2 A", "HiGain Mode A", "Status B", "Gain B", "Tone B", "Presence B",
                           "Volume B", "Switch 1 B", "Switch 2 B", "HiGain Mode B"};
    // The halves differ in one default: Switch 1 is 1 for A (index 5) and 0 for B (index 13).
    const float defaults[] = {1, 0.5f, 0.5f, 0, 0.5f, 1, 0, 0, 1, 0.5f, 0.5f, 0, 0.5f, 0, 0, 0};
    ASSERT_EQ(z.getNumParameters(), 16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(z.getParameterName(i), String(names[i]));
        EXPECT_EQ(z.getParameterValue(i), defaults[i]);
        ZuzaOverdrive& channel = i < 8 ? z.getChannelA() : z.getChannelB();
        EXPECT_EQ(channel.getParameterValue(i % 8), defaults[i]) << i;
    }
    EXPECT_EQ(z.getChannelA().getName(), String("Zuza Stage A"));
    EXPECT_EQ(z.getChannelB().getName(), String("Zuza Stage B"));
}

TEST(ZuzaOverdriveDual, ForwardsToTheRightChannelOnly)
{
    ZuzaOverdriveDual z("Zuza", 44100.0f);
    z.setParameterValue(5, 0.0f);
    EXPECT_EQ(z.getChannelA().getParameterValue(ZuzaOverdrive::switch1Parameter), 0.0f);
    EXPECT_EQ(z.getChannelB().getParameterValue(ZuzaOverdrive::switch1Parameter), 0.0f);
    // Index 9 is 8 + 1, the gain of channel B, so A has to stay at its default of 0.5.
    z.setParameterValue(9, 0.9f);
    EXPECT_EQ(z.getChannelB().getParameterValue(ZuzaOverdrive::gainParameter), 0.9f);
    EXPECT_EQ(z.getChannelA().getParameterValue(ZuzaOverdrive::gainParameter), 0.5f);
    // The first index past the end and a negative one: the calls have to return without touching a
    // channel out of range.
    z.parameterChanged(16, 1.0f);
    z.parameterChanged(-1, 1.0f);
}

TEST(ZuzaOverdriveDual, LockedChannelParameterIgnoresThePedal)
{
    ZuzaOverdriveDual z("Zuza", 44100.0f);
    z.getChannelB().addParameterFlags(ZuzaOverdrive::toneParameter, ParametricComponent::Flag::Locked);
    z.setParameterValue(10, 0.1f);
    // The pedal keeps its own copy of the value, so it reads 0.1 while the locked channel stays at
    // 0.5.
    EXPECT_EQ(z.getParameterValue(10), 0.1f);
    EXPECT_EQ(z.getChannelB().getParameterValue(ZuzaOverdrive::toneParameter), 0.5f);
}

TEST(ZuzaOverdriveDual, ChannelStatusesSwitchTheHalves)
{
    const double fs = 176400.0;
    const auto x = test::sine(0.05, 440.0, fs, 4096);

    ZuzaOverdriveDual both("Zuza", static_cast<float>(fs));
    both.setParameterValue(0, 0.0f);
    both.setParameterValue(8, 0.0f);
    EXPECT_EQ(test::run(both, x), x);

    ZuzaOverdriveDual onlyB("Zuza", static_cast<float>(fs));
    onlyB.setParameterValue(0, 0.0f);
    // A fresh channel starts with Switch 1 off, as B does, so it needs no setup here.
    ZuzaOverdrive reference("B", static_cast<float>(fs));
    EXPECT_EQ(test::run(onlyB, x), test::run(reference, x));

    ZuzaOverdriveDual series("Zuza", static_cast<float>(fs));
    ZuzaOverdrive a("A", static_cast<float>(fs));
    // A's default has Switch 1 on, which a standalone channel does not, so the reference has to be
    // set by hand.
    a.setParameterValue(ZuzaOverdrive::switch1Parameter, 1.0f);
    ZuzaOverdrive b("B", static_cast<float>(fs));
    EXPECT_EQ(test::run(series, x), test::run(b, test::run(a, x)));
}

TEST(ZuzaOverdriveDual, RateAndResetReachBothChannels)
{
    ZuzaOverdriveDual z("Zuza", 176400.0f);
    test::run(z, test::sine(0.5, 440.0, 176400.0, 1000));
    z.setSampleRate(192000.0f);
    EXPECT_EQ(z.getChannelA().getSampleRate(), 192000.0f);
    EXPECT_EQ(z.getChannelB().getToneStage().sampleRate, 192000.0);
    // A rate change must not clear the states; the reset below does that.
    EXPECT_NE(z.getChannelB().getToneStage().previous[3], 0.0);
    z.reset();
    for (ZuzaOverdrive* c : {&z.getChannelA(), &z.getChannelB()})
    {
        for (double v : c->getToneStage().previous)
            EXPECT_EQ(v, 0.0);
        EXPECT_EQ(c->getClippingStage().previousInput, 0.0);
    }
    for (double y : test::run(z, std::vector<double>(256, 0.0)))
        EXPECT_EQ(y, 0.0);
}
} // namespace
} // namespace Corvane
