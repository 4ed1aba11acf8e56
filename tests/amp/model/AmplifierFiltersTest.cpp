/*
 * Checks the building blocks around the amplifier model: the DC behaviour of three coupling
 * filters, the rule for handing over a changed design, the mode gains of the base processor and
 * the five-point taper. The filter tests mostly read the analog coefficients straight from the
 * design, so a wrong element value shows without running audio. CountingWrapper and CountingAmp
 * replace the real surroundings with counters, so the tests can see how often a call was made as
 * well as what came out.
 */
#include "amp/model/AmpSimulatorProcessor.h"
#include "amp/model/BrelanzaTollanOverdriveInputFilter.h"
#include "amp/model/BrelanzaTollanOverdriveInterstage12Crunch.h"
#include "amp/model/BrelanzaTollanOverdriveInterstage23Crunch.h"
#include "amp/model/FilterParameterPush.h"
#include "amp/model/FivePointTaper.h"
#include "amp/tonestack/BrelanzaTollanOverdriveTonestack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Corvane;

namespace
{
// At s = 0 only the constant terms of both polynomials remain, so the gain is b0 / a0. The
// denominator's constant must not be zero.
template <typename F>
double dcGain(const F& f)
{
    return f.getAnalogNumerator()[0] / f.getAnalogDenominator()[0];
}

/** Stands in for a factorising wrapper and counts the hand-overs. */
struct CountingWrapper
{
    BrelanzaTollanOverdriveTonestack filter { 500.0, 48000.0f };
    int published = 0;
    BrelanzaTollanOverdriveTonestack& getFilter() { return filter; }
    void publishCoefficients() { ++published; }
};

// Counts the calls, then forwards to the base routine so the signal still passes through.
class CountingAmp : public AmpSimulatorProcessor<double>
{
public:
    CountingAmp() : AmpSimulatorProcessor<double>("Counting", 1, 48000.0f) {}
    void processPreamp(const double* in, double* out, int n) override
    {
        ++preampCalls;
        AmpSimulatorProcessor<double>::processPreamp(in, out, n);
    }
    int preampCalls = 0;
};
} // namespace

TEST(AmplifierFilters, InputFilterDcGainFollowsTheSourceResistance)
{
    EXPECT_DOUBLE_EQ(dcGain(BrelanzaTollanOverdriveInputFilter(0.0, 48000.0f)), 1.0);
    // 0.99502 is 1e6 / (1e6 + 5000), the divider of 5 kohm against 1 Mohm.
    EXPECT_NEAR(dcGain(BrelanzaTollanOverdriveInputFilter(5000.0, 48000.0f)), 0.99502, 1e-5);
}

TEST(AmplifierFilters, CrunchInterstageOneTwoDcGainsAndSwitchThresholds)
{
    struct Case
    {
        float drive, brite, boost;
        double dc;
    };
    // The last row puts both switches at exactly 0.5 and expects the gain of the first row, so 0.5
    // already counts as on.
    const Case cases[] = { { 0.5f, 1.0f, 1.0f, 0.05033 }, { 0.5f, 0.0f, 0.0f, 0.003706 },
                           { 1.0f, 1.0f, 1.0f, 0.50075 }, { 0.5f, 0.5f, 0.5f, 0.05033 } };
    BrelanzaTollanOverdriveInterstage12Crunch f(48000.0f);
    for (const Case& c : cases)
    {
        f.setParameter(0, c.drive, true);
        f.setParameter(1, c.brite, true);
        f.setParameter(2, c.boost, true);
        EXPECT_NEAR(dcGain(f), c.dc, 1e-5) << c.drive << " " << c.brite << " " << c.boost;
    }
    // Drive 0 and 1 clamp the pot short of its ends.
    f.setParameter(0, 0.0f, true);
    // With the drive at 0 the pot keeps 0.5 % of its 500 kohm, 2500 ohm. The factor is written as
    // double(0.005f) to carry the same float rounding as a float constant.
    const double l = 500000.0 * double(0.005f), g = 1e7;
    EXPECT_NEAR(f.getAnalogNumerator()[0], 382488.573611161 * l * g, 1e-6 * f.getAnalogNumerator()[0]);
}

TEST(AmplifierFilters, CrunchInterstageTwoThreeBlocksDc)
{
    for (double r : { 0.0, 1e3, 6e4, 1e6 })
    {
        BrelanzaTollanOverdriveInterstage23Crunch f(r, 48000.0f);
        EXPECT_EQ(f.getAnalogNumerator()[0], 0.0);
        double y = 0.0;
        // One second of a constant 1.0 lets the step response die away before the last sample is
        // read.
        for (int i = 0; i < 48000; ++i)
            y = f.processSample(1.0);
        EXPECT_NEAR(y, 0.0, 1e-3) << r;
    }
}

TEST(AmplifierFilters, TonestackPushPublishesOnlyChangedDesigns)
{
    CountingWrapper w;
    // This push leaves the design as it was, so it must not count as a hand-over; 0.7 changes it
    // and counts once.
    pushFilterParameter(w, 0, 0.5f);
    EXPECT_EQ(w.published, 0);
    pushFilterParameter(w, 0, 0.7f);
    EXPECT_EQ(w.published, 1);
    pushFilterParameter(w, 3, 0.2f);
    EXPECT_EQ(w.published, 1);
}

TEST(AmplifierModes, BaseProcessorPassesThroughScaledByTheModeGain)
{
    const double gains[3] = { 0.001, 1.0, 0.001 };
    for (int mode = 0; mode < 3; ++mode)
    {
        CountingAmp amp;
        amp.setMode(mode);
        double in[4] = { 1.0, -2.0, 0.5, 0.25 }, out[4];
        amp.processMono(in, out, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(out[i], in[i] * gains[mode]) << mode;
    }
}

TEST(AmplifierModes, EmptyBlockStillRunsTheRoutineAndModeGainsAreStored)
{
    CountingAmp amp;
    amp.setMode(1);
    double x = 1.0, y = 3.0;
    // With a count of 0 the routine is entered once but writes no sample, so y keeps its 3.0.
    amp.processActiveMono(&x, &y, 0);
    EXPECT_EQ(amp.preampCalls, 1);
    EXPECT_EQ(y, 3.0);
    amp.setModeGain(2, 0.5);
    EXPECT_EQ(amp.getModeGain(2), 0.5);
    EXPECT_EQ(amp.getMode(), 1);
}

TEST(AmplifierFilters, FivePointTapersInterpolateTheirSegmentsAndExtendTheEnds)
{
    const FivePointTaper drive { { 0.0f, 0.03f, 0.094f, 0.484f, 1.0f } };
    struct Case
    {
        float v, y;
    };
    // The knots lie at 0, 0.2, 0.5, 0.8 and 1. For 0.65 the result is halfway from 0.094 to 0.484,
    // which is 0.289. Outside the range the end segment goes on: its slope is 0.516 / 0.2 = 2.58,
    // so 1.1 gives 1.258.
    const Case cases[] = { { 0.0f, 0.0f },      { 0.2f, 0.03f },  { 0.5f, 0.094f }, { 0.8f, 0.484f },
                           { 1.0f, 1.0f },      { 0.1f, 0.015f }, { 0.65f, 0.289f }, { 0.9f, 0.742f },
                           { -0.1f, -0.015f },  { 1.1f, 1.258f } };
    for (const Case& c : cases)
        EXPECT_NEAR(drive(c.v), c.y, 1e-6) << c.v;
}
