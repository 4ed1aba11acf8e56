/*
 * Checks one side of a push-pull pentode stage: its quiescent point, small-signal figures,
 * operating-point solves, drive limits, tabulated transfer curves and output filter. Expected
 * values come from a separately written plate law solved by bisection, from fixed figures, or from
 * a second route through the stage itself. The solves take an operating point as their starting
 * guess and overwrite it with the result, so most cases begin with a copy of the quiescent point.
 * Curves exist only after they are computed at construction, tabulated or installed.
 */
#include "amp/devices/KorenPentodePlateCurrentModel.h"
#include "amp/devices/KorenPentodeScreenCurrentModel.h"
#include "amp/devices/ZoelzerPentodeGridCurrentModel.h"
#include "amp/stages/PushPullPentodeStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Corvane;

namespace
{
// The power pair's first tube type, one side of the pair: every value scaled by the side's factor.
struct PowerTube
{
    // The factor spreads the two sides of the pair apart: 1.025 turns 4700 into 4817.5, and 0.975
    // turns it into 4582.5.
    explicit PowerTube(double f)
        : plate({ 11 * f, 1.35 * f, 650 * f, 4200 * f, 60 * f, 24 * f, 0.0 }),
          screen({ 11 * f, 1.35 * f, 4200 * f }),
          grid({ 0.0003263 * f, 11.99 * f, 1.156 * f, 0.0 }),
          definition { grid, screen, plate, 4700 * f, 2.3e-12 * f, 2.4e-12 * f, 9e-13 * f }
    {
    }
    KorenPentodePlateCurrentModel plate;
    KorenPentodeScreenCurrentModel screen;
    ZoelzerPentodeGridCurrentModel grid;
    // Has to stay declared after the three models: members are initialised in declaration order,
    // and this one is built from them.
    PentodeDefinition definition;
};

// The 1e50 ohm entries make the AC paths practically open, so loaded and DC solves should agree
// with this record.
const PentodeStageRecord kSide { 440, 438, 2200, 1000, 2500, 1.0, 1e50, 1e50, 0, 0, 0 };

// Koren plate law written out, for an independent quiescent solve.
double plateLaw(double f, double Vg1k, double Vg2k, double Vpk)
{
    const double mu = 11 * f, Ex = 1.35 * f, Kg1 = 650 * f, Kp = 60 * f, Kvb = 24 * f;
    // Far below cutoff the exponential vanishes beside 1, the logarithm becomes exactly 0 and so
    // does E1; the test on the next line then returns zero current.
    const double E1 = Vg2k / Kp * std::log(1 + std::exp(Kp * (1 / mu + Vg1k / Vg2k)));
    return E1 > 0 ? 2 * std::pow(E1, Ex) / Kg1 * std::atan(Vpk / Kvb) : 0.0;
}
} // namespace

TEST(PentodeStage, QuiescentPointAtTheStartDriveHasNoScreenCurrent)
{
    for (double f : { 1.025, 0.975 })
    {
        SCOPED_TRACE(f);
        const PowerTube tube(f);
        const PushPullPentodeStage stage(tube.definition, kSide, 48000.0, false);
        const PentodeOperatingPoint& Q = stage.getQuiescentPoint();
        EXPECT_EQ(Q.x, -45.0);
        EXPECT_EQ(Q.Vg2, 438.0);
        EXPECT_EQ(Q.Ig2, 0.0);
        // Only the plate current flows (the grid's is negligible): bisection on Ip = law(Ip).
        double lo = 0, hi = 0.2;
        // The law's current falls as Ip rises, since the cathode voltage goes up and the plate
        // voltage goes down, so there is a single crossing. If the law gives more than Ip, the
        // root lies above and lo moves up; otherwise hi moves down. 200 halvings of 0.2 A exhaust
        // double precision.
        for (int i = 0; i < 200; ++i)
        {
            const double Ip = 0.5 * (lo + hi), Vk = Ip * kSide.Rk;
            (plateLaw(f, -45 - Vk, 438 - Vk, 440 - Ip * kSide.Rp - Vk) > Ip ? lo : hi) = Ip;
        }
        EXPECT_NEAR(Q.Ip, lo, 1e-9);
        EXPECT_NEAR(Q.Vp, 440 - lo * kSide.Rp, 1e-5);
        EXPECT_NEAR(Q.Vk, lo * kSide.Rk, 1e-8);
    }
}

TEST(PentodeStage, SmallSignalFiguresOfBothSides)
{
    struct Case
    {
        double factor, A, Cin, Zp;
    } cases[] = { { 1.025, 3.845616, 1.427772e-11, 1647.3135 }, { 0.975, 3.779483, 1.342649e-11, 1619.0017 } };
    for (const Case& c : cases)
    {
        const PowerTube tube(c.factor);
        const PushPullPentodeStage stage(tube.definition, kSide, 48000.0, false);
        // The tolerances are half a unit in the last digit of the listed figures, for example 5e-7
        // for 3.845616.
        EXPECT_NEAR(stage.getGain(), c.A, 5e-7);
        EXPECT_NEAR(stage.getInputCapacitance(), c.Cin, 5e-18);
        EXPECT_NEAR(stage.getOutputImpedance(), c.Zp, 5e-5);
        // Cross-checks the listed impedance with a formula: 2500 ohm in parallel with rp + mu + 1.
        // For 1.025 that is 2500 beside 4829.775, giving about 1647.31.
        const double mu = 11 * c.factor, rp = 4700 * c.factor;
        EXPECT_NEAR(stage.getOutputImpedance(), 2500 * ((mu + 1) + rp) / (2500 + (mu + 1) + rp), 1e-9);
        // With false as the last constructor argument no curve is computed, so there is nothing to
        // return yet.
        EXPECT_EQ(stage.getOutputCurve(), nullptr);
    }
}

TEST(PentodeStage, SolvesStopOnConvergenceOrOnANonNumber)
{
    const PowerTube tube(1.025);
    const PushPullPentodeStage stage(tube.definition, kSide, 48000.0, false);
    // Warm-started on its own solution the solve returns it unchanged.
    PentodeOperatingPoint P = stage.getQuiescentPoint();
    // P serves as both starting guess and result.
    stage.solveOperatingPoint(-45.0, P);
    EXPECT_NEAR(P.Vp, stage.getQuiescentPoint().Vp, 1e-9);
    // With no AC paths (1e50 ohm) the loaded solve is the DC solve.
    PentodeOperatingPoint D = stage.getQuiescentPoint(), L = stage.getQuiescentPoint();
    // D and L start from the same copy, so any difference between them comes from the kind of
    // solve.
    stage.solveOperatingPoint(-20.0, D);
    stage.solveLoadedOperatingPoint(-20.0, L);
    EXPECT_NEAR(D.Vp, L.Vp, 1e-6);
    EXPECT_NEAR(D.Vk, L.Vk, 1e-6);
    EXPECT_NEAR(D.Ip, L.Ip, 1e-9);
    EXPECT_EQ(L.x, stage.getQuiescentPoint().x); // the drive field is the caller's
    // A drive that is not a number ends the solve at once with non-numeric voltages.
    PentodeOperatingPoint N = stage.getQuiescentPoint();
    stage.solveOperatingPoint(std::nan(""), N);
    EXPECT_TRUE(std::isnan(N.Vg1));
}

TEST(PentodeStage, InputLimitsAreWholeVoltsAndAboveTheSupplySolvesOnce)
{
    const PowerTube tube(1.025);
    const PushPullPentodeStage stage(tube.definition, kSide, 48000.0, false);
    // Each search gets its own copy, because findInputLimit changes the point it is given.
    PentodeOperatingPoint lower = stage.getQuiescentPoint(), upper = stage.getQuiescentPoint();
    const double low = stage.findInputLimit(-45.0, lower, -0.1);
    const double high = stage.findInputLimit(-45.0, upper, 0.1);
    // Compares with truncation toward zero, so a negative limit is rounded up: -60.3 would become
    // -60.
    EXPECT_EQ(low, std::trunc(low));
    EXPECT_EQ(high, std::trunc(high));
    EXPECT_LT(low, -45.0);
    EXPECT_GT(high, -45.0);

    PentodeOperatingPoint P = stage.getQuiescentPoint();
    // The drive is already above the 440 V supply: the search returns 450.55 cut to 450 and
    // doesn't walk further.
    EXPECT_EQ(stage.findInputLimit(450.55, P, 0.1), 450.0);
    PentodeOperatingPoint Q = stage.getQuiescentPoint();
    stage.solveLoadedOperatingPoint(450.55, Q);
    // Exact equality holds only if the search made the same single solve from the same start, at
    // 450.55 and not at the truncated 450.
    EXPECT_EQ(P.Vp, Q.Vp);
}

TEST(PentodeStage, TabulationCountsAndStartsTheGridCurveOneStepEarly)
{
    const PowerTube tube(1.025);
    PushPullPentodeStage stage(tube.definition, kSide, 48000.0, false);
    stage.tabulateTransferCurves(-208.0, 84.0, 0.1);
    ASSERT_NE(stage.getOutputCurve(), nullptr);
    // 292 V in steps of 0.1 V is 2920 intervals, hence 2921 knots.
    EXPECT_EQ(stage.getOutputCurve()->getNumKnots(), 2921);
    EXPECT_TRUE(stage.hasScreenCurrentCurve());
    const TabulatedCurve* grid = stage.getGridCurrentCurve();
    ASSERT_NE(grid, nullptr);
    // The first knot holds no current and the second is already above 1e-18, so the table opens
    // one step before grid current sets in.
    EXPECT_EQ(grid->getY()[0], 0.0);
    EXPECT_GT(grid->getY()[1], 1e-18);
    EXPECT_NEAR(grid->getX()[1] - grid->getX()[0], 0.1, 1e-9);
    // The plate voltage falls as the drive rises.
    EXPECT_GT(stage.getOutputCurve()->evaluate(-60.0), stage.getOutputCurve()->evaluate(-20.0));
}

TEST(PentodeStage, ComputedCurvesAgreeWithDirectSolvesAndInstallersCopy)
{
    const PowerTube tube(0.975);
    const PushPullPentodeStage computed(tube.definition, kSide, 48000.0, true);
    const TabulatedCurve* curve = computed.getOutputCurve();
    ASSERT_NE(curve, nullptr);
    for (double x : { -80.0, -45.0, -30.05, -10.0, 0.0 })
    {
        // Newton needs a warm start this far from the quiescent drive: walk there in small steps.
        PentodeOperatingPoint P = computed.getQuiescentPoint();
        // Keeps every step below 0.25 V: for -80 the 35 V distance takes 141 steps of about 0.248
        // V. The added 1 also gives the -45 case one solve. P carries each solution into the next.
        const int steps = int(std::abs(x + 45.0) / 0.25) + 1;
        for (int i = 1; i <= steps; ++i)
            computed.solveLoadedOperatingPoint(-45.0 + (x + 45.0) * i / steps, P);
        EXPECT_NEAR(curve->evaluate(x), P.Vp, 0.05) << x;
    }

    PushPullPentodeStage installed(tube.definition, kSide, 48000.0, false);
    double drives[3] = { -50.0, -49.9, -49.8 }, values[3] = { 430.0, 420.0, 400.0 };
    EXPECT_TRUE(installed.setOutputCurve(drives, values, 3));
    // One point can't make a curve, so the call is refused; the last check confirms that nothing
    // was installed.
    EXPECT_FALSE(installed.setScreenCurrentCurve(drives, values, 1));
    // Overwrites the caller's array after installation. Still reading 430 V at -50 shows that the
    // curve kept its own copy.
    values[0] = 0.0;
    EXPECT_NEAR(installed.getOutputCurve()->evaluate(-50.0), 430.0, 1e-9);
    EXPECT_FALSE(installed.hasScreenCurrentCurve());
}

TEST(PentodeStage, ResetRestoresTheFilterSeededAtTheQuiescentPlate)
{
    const PowerTube tube(1.025);
    PushPullPentodeStage stage(tube.definition, kSide, 48000.0, false);
    const double Vp = stage.getQuiescentPoint().Vp;
    EXPECT_NEAR(stage.getFilter().processSample(Vp), 0.0, 1e-12);
    // Pushes the filter 50 V off its rest state; without this, the zero after the reset would
    // prove nothing.
    stage.getFilter().processSample(Vp + 50.0);
    stage.reset();
    EXPECT_NEAR(stage.getFilter().processSample(Vp), 0.0, 1e-12);
}
