/*
 * Measures the nine-band equaliser mostly through its impulse response, whose gain at a chosen
 * frequency is compared with the slider setting in dB. Other tests run sines, silence or a NaN
 * straight through it to check bypass, kept histories and recovery. Measuring a response resets
 * the equaliser, so a test that cares about the histories has to look at them first.
 */
#include "effects/eq/BrelanzaGEQ9.h"

#include "effects/PedalTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace Corvane
{
namespace
{
// The reset removes ringing left by earlier signals, which would otherwise add to the response.
// Slider settings survive it, so one equaliser can be measured repeatedly with different gains.
std::vector<double> impulseResponse(BrelanzaGEQ9& eq, int n)
{
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    x[0] = 1.0;
    eq.reset();
    return test::run(eq, x);
}

// The default of 65536 samples is long enough for the ringing of the low bands to die away; a
// short response would cut it off and misstate the gain near 50 Hz.
double responseDb(BrelanzaGEQ9& eq, double hz, int n = 1 << 16)
{
    const auto h = impulseResponse(eq, n);
    return test::dB(std::abs(test::responseAt(h, hz, eq.getSampleRate())));
}

// Takes a zero-based band and a gain in dB, unlike setParameterValue, which takes the slider
// position from 0 to 1.
void setGainDb(BrelanzaGEQ9& eq, int band, float dB)
{
    eq.setParameterRealValue(BrelanzaGEQ9::firstGainParameter + band, dB);
}

TEST(BrelanzaGEQ9, NamesAndDefaults)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 44100.0f);
    const char* names[] = {"Status",    "Gain 50",   "Gain 100",  "Gain 200",  "Gain 400", "Gain 800",
                           "Gain 1600", "Gain 3200", "Gain 6400", "Gain 8000", "Level"};
    ASSERT_EQ(eq.getNumParameters(), 11);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(eq.getParameterName(i), String(names[i]));
        // Status starts switched on at 1; the gains and the level start at mid-travel, which
        // stands for 0 dB.
        EXPECT_EQ(eq.getParameterValue(i), i == 0 ? 1.0f : 0.5f);
    }
}

TEST(BrelanzaGEQ9, FlatSettingsPassTheInput)
{
    for (float fs : {44100.0f, 48000.0f, 96000.0f})
    {
        BrelanzaGEQ9 eq("Brelanza GEQ-9", fs);
        const auto x = test::sine(0.5, 1234.0, fs, 4096);
        const auto y = test::run(eq, x);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], x[i], 1e-9) << fs;
    }
}

// Every band at +12 and -12 dB reaches that gain at its centre; the shelves at
// their far end (0 Hz for the low shelf, half the rate for the high shelf).
TEST(BrelanzaGEQ9, EachBandReachesItsGain)
{
    for (float fs : {44100.0f, 96000.0f})
        for (float dB : {12.0f, -12.0f, 6.0f})
            for (int band = 0; band < BrelanzaGEQ9::numBands; ++band)
            {
                // A new equaliser for each case keeps the other eight bands flat, so only the band
                // under test shapes the result.
                BrelanzaGEQ9 eq("Brelanza GEQ-9", fs);
                setGainDb(eq, band, dB);
                double at = BrelanzaGEQ9::getBandFrequency(band);
                if (band == 0)
                    at = 0.0;
                if (band == BrelanzaGEQ9::numBands - 1)
                    at = fs / 2.0;
                EXPECT_NEAR(responseDb(eq, at), dB, 0.1) << fs << " band " << band << " " << dB;
            }
}

TEST(BrelanzaGEQ9, ShelvesLeaveTheirOtherEndAlone)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 44100.0f);
    setGainDb(eq, 0, 12.0f);
    EXPECT_NEAR(responseDb(eq, 22050.0), 0.0, 0.01);
    // 12 dB is a factor of 10^(12 / 20) = 3.981072.
    EXPECT_NEAR(std::pow(10.0, responseDb(eq, 0.0) / 20.0), 3.981072, 1e-4);
    // The low shelf goes back to 0 dB first, or its boost at 0 Hz would hide what the high shelf
    // does there.
    setGainDb(eq, 0, 0.0f);
    setGainDb(eq, 8, -12.0f);
    EXPECT_NEAR(responseDb(eq, 0.0), 0.0, 0.01);
}

TEST(BrelanzaGEQ9, PeakingBandSkirtAnOctaveAway)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 44100.0f);
    setGainDb(eq, 4, 12.0f);
    EXPECT_NEAR(responseDb(eq, 800.0), 12.0, 0.05);
    // 400 and 1600 Hz lie one octave either side of 800 Hz, so a symmetrical bell gives both the
    // same gain, about 3 dB under the peak.
    EXPECT_NEAR(responseDb(eq, 400.0), 9.02, 0.1);
    EXPECT_NEAR(responseDb(eq, 1600.0), 9.02, 0.1);
}

TEST(BrelanzaGEQ9, LevelScalesTheOutput)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 44100.0f);
    eq.setParameterRealValue(BrelanzaGEQ9::levelParameter, -12.0f);
    EXPECT_NEAR(eq.getLevelGain(), std::pow(10.0, -12.0 / 20.0), 1e-6);
    EXPECT_NEAR(responseDb(eq, 1000.0), -12.0, 1e-4);
}

TEST(BrelanzaGEQ9, RateChangeRedesignsAndKeepsHistories)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 44100.0f);
    setGainDb(eq, 6, 12.0f);
    const auto x = test::sine(0.5, 3200.0, 44100.0, 512);
    test::run(eq, x);
    eq.setSampleRate(48000.0f);
    for (int band = 0; band < BrelanzaGEQ9::numBands; ++band)
        EXPECT_EQ(eq.getBandDesign(band).sampleRate, 48000.0f);
    // A cleared history would restart from silence; the kept one carries the ringing on.
    const auto tail = test::run(eq, std::vector<double>(8, 0.0));
    // The input is silence, so a nonzero first sample can only come from the kept histories. This
    // must precede responseDb, which resets them.
    EXPECT_NE(tail[0], 0.0);
    EXPECT_NEAR(responseDb(eq, 3200.0), 12.0, 0.1);
}

TEST(BrelanzaGEQ9, BypassCopiesTheInput)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 44100.0f);
    setGainDb(eq, 3, 12.0f);
    eq.setParameterValue(BrelanzaGEQ9::statusParameter, 0.0f);
    const auto x = test::sine(0.5, 400.0, 44100.0, 256);
    // Exact equality, with a band boosted by 12 dB at the tone's own frequency: bypass may not run
    // the samples through the filters at all.
    EXPECT_EQ(test::run(eq, x), x);
}

TEST(BrelanzaGEQ9, NonFiniteInputDoesNotSilenceLaterBlocks)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 44100.0f);
    setGainDb(eq, 2, 6.0f);
    std::vector<double> bad(64, 0.1);
    // In a recursive filter one NaN in the histories would feed itself back for good, so both this
    // block and the next are checked.
    bad[5] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(test::allFiniteAndBounded(test::run(eq, bad), 10.0));
    const auto y = test::run(eq, test::sine(0.5, 1000.0, 44100.0, 4096));
    // Even a full 6 dB boost takes the 0.5 sine only to about 0.998, so 1.0 is a fair bound.
    EXPECT_TRUE(test::allFiniteAndBounded(y, 1.0));
    // Two samples nine apart cannot both sit on a zero crossing of a 44.1-sample period.
    EXPECT_GT(std::abs(y.back()) + std::abs(y[y.size() - 10]), 0.0);
}

TEST(BrelanzaGEQ9, EverySliderSweptGivesFiniteBoundedOutput)
{
    for (float fs : {48000.0f, 192000.0f})
    {
        BrelanzaGEQ9 eq("Brelanza GEQ-9", fs);
        const auto x = test::sine(1.0, 100.0, fs, 1024);
        // Starts at 1 so the status slider never bypasses the filters. Each slider stays at 0.3
        // while later ones move, so the settings pile up.
        for (int index = 1; index < BrelanzaGEQ9::numParameters; ++index)
            for (float v : {0.0f, 1.0f, 0.3f})
            {
                eq.setParameterValue(index, v);
                EXPECT_TRUE(test::allFiniteAndBounded(test::run(eq, x), 40.0)) << index;
            }
    }
}
} // namespace
} // namespace Corvane
