/*
 * Checks a push-pull output stage against fixed numbers: the plate curves of both sides, the
 * signal path through them, the controls and the solved rest points. An input x drives side A at
 * bias + x and side B at bias - 1.06x; the output is side A's plate voltage minus side B's, less
 * that same difference at rest, then filtered. Tests that run samples build their own Stages, so
 * filter state and control settings don't carry over between them.
 */
#include "amp/power/OutputPentodeCurveData.h"
#include "amp/power/ParametricPushPullPentodeCoupledStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Corvane;

namespace
{
struct Stages
{
    // Both sides receive this same record, so the mismatch between their solved rest points has to
    // arise inside the stage.
    static constexpr PentodeStageRecord side { 440.0, 438.0, 2200.0, 1000.0, 2500.0, 1.0, 1e50, 1e50, 0.0, 0.0, 0.0 };
    // -36.0 is the starting bias and -1.06 scales side B's drive: an input of 2.0 puts side A at
    // -34.0 and side B at -38.12.
    ParametricPushPullPentodeCoupledStages p { PushPullPentodeStageRecord { side, side }, 0, -36.0, -1.06, 48000.0, false };
    Stages() { p.installReferenceCurves(); }
};
} // namespace

TEST(PushPullPentodeStages, PlateCurvesPassThroughTheReferenceRows)
{
    Stages s;
    auto& a = s.p.getVariant(0).getSideA();
    auto& b = s.p.getVariant(0).getSideB();
    // Each row holds a drive, then the plate voltage of side A and of side B at that drive.
    const double rows[][3] = {
        { -100, 439.9987, 439.9947 }, { -60, 438.0126, 435.9831 }, { -45, 413.0017, 399.3188 },
        { -36, 341.5543, 318.8086 },  { -30, 251.4178, 229.5578 }, { -20, 79.7274, 77.4858 },
        { -10, 32.3615, 33.5627 },    { 0, 20.7823, 21.9174 },     { 10, 17.7243, 18.6346 },
        { 40, 13.3104, 13.7609 },     { 79, 10.5553, 10.7757 },
    };
    for (const auto& r : rows)
    {
        EXPECT_NEAR(a.getOutputCurve()->evaluate(r[0]), r[1], 1e-3) << r[0];
        EXPECT_NEAR(b.getOutputCurve()->evaluate(r[0]), r[2], 1e-3) << r[0];
    }
    // These two drives are table ends. Side B has 3061 points in 0.1 steps up to 79.0, so it
    // starts at 79.0 - 306.0 = -227.0.
    EXPECT_NEAR(a.getOutputCurve()->evaluate(84.0), 10.30897, 1e-4);
    EXPECT_NEAR(b.getOutputCurve()->evaluate(-227.0), 440.0, 1e-9);
}

TEST(PushPullPentodeStages, TablesHaveTheirSizesStepsAndMonotonicity)
{
    for (int side = 0; side < 2; ++side)
    {
        const OutputPentodeCurveData::Table tables[3] = { OutputPentodeCurveData::gridCurrent(side),
                                                          OutputPentodeCurveData::screenCurrent(side),
                                                          OutputPentodeCurveData::plateVoltage(side) };
        EXPECT_EQ(tables[0].points, side == 0 ? 859 : 812);
        EXPECT_EQ(tables[1].points, side == 0 ? 2921 : 3061);
        EXPECT_EQ(tables[2].points, side == 0 ? 2921 : 3061);
        for (int t = 0; t < 3; ++t)
            for (int i = 1; i < tables[t].points; ++i)
            {
                ASSERT_NEAR(tables[t].drives[i] - tables[t].drives[i - 1], 0.1, 1e-9);
                // As the drive rises, the two currents may not fall and the plate voltage may not
                // rise; the 1e-12 slack tolerates rounding on flat stretches.
                if (t < 2)
                    ASSERT_GE(tables[t].values[i], tables[t].values[i - 1] - 1e-12);
                else
                    ASSERT_LE(tables[t].values[i], tables[t].values[i - 1] + 1e-12);
            }
        EXPECT_NEAR(tables[2].drives[tables[2].points - 1], side == 0 ? 84.0 : 79.0, 1e-9);
    }
}

TEST(PushPullPentodeStages, SilenceAtTheSeededBiasGivesSilence)
{
    Stages s;
    std::vector<double> x(256, 0.0);
    // At -36.0 the plates rest at 341.5543 and 318.8086, so the raw difference is about 22.75;
    // zero comes out only if that is subtracted from the first sample on.
    s.p.process(x.data(), x.data(), 256);
    for (double v : x)
        EXPECT_NEAR(v, 0.0, 1e-12);
}

TEST(PushPullPentodeStages, PositiveDriveSwingsTheOutputNegative)
{
    Stages s;
    double x = 2.0;
    s.p.process(&x, &x, 1);
    auto& v = s.p.getVariant(0);
    const double expected = (v.getSideA().getOutputCurve()->evaluate(-34.0) - v.getSideB().getOutputCurve()->evaluate(-36.0 - 2.12))
                          - (v.getSideA().getOutputCurve()->evaluate(-36.0) - v.getSideB().getOutputCurve()->evaluate(-36.0));
    EXPECT_LT(x, 0.0);
    // One sample into a fresh filter is simply scaled by the coefficient; a second would also
    // carry filter state.
    EXPECT_NEAR(x, expected * v.getOutputFilter().getCoefficient(), 1e-9);
}

TEST(PushPullPentodeStages, ControlsMapTheirValues)
{
    Stages s;
    s.p.setControl(0, 0.0f);
    EXPECT_DOUBLE_EQ(s.p.getBias(), -60.0);
    s.p.setControl(0, 1.0f);
    EXPECT_DOUBLE_EQ(s.p.getBias(), -30.0);
    s.p.setControl(0, 0.8f);
    // The map is -60 + 30 * value, and 0.8f is slightly above 0.8, hence a result just short of
    // -36.
    EXPECT_NEAR(s.p.getBias(), -35.99999964, 1e-8);
    // Only variant 0 has curves: selecting another would read missing curves.
    s.p.setControl(3, 1.0f);
    EXPECT_EQ(s.p.getSelectedVariant(), 0);
    s.p.setControl(3, -0.5f);
    EXPECT_EQ(s.p.getSelectedVariant(), 0);
    double x = 1.0;
    s.p.process(&x, &x, 1);
    EXPECT_TRUE(std::isfinite(x));
}

TEST(PushPullPentodeStages, ResetAfterABiasChangeStartsFromSilence)
{
    Stages s;
    s.p.setControl(0, 0.5f);
    // At the new bias of -45 the rest difference is about 13.68 instead of 22.75, so reset() must
    // take the new one as its reference or an offset would remain.
    s.p.reset();
    double x[16] = {};
    s.p.process(x, x, 16);
    for (double v : x)
        EXPECT_NEAR(v, 0.0, 1e-12);
}

TEST(PushPullPentodeStages, InPlaceEqualsSeparateBuffersAndEmptyBlocksTouchNothing)
{
    Stages a, b;
    std::vector<double> in(512), out(512), inPlace(512);
    for (int i = 0; i < 512; ++i)
        in[i] = inPlace[i] = 30.0 * std::sin(0.05 * i);
    // Two identical stages are needed, because a second run through the same one would start from
    // the filter state left by the first.
    a.p.process(in.data(), out.data(), 512);
    b.p.process(inPlace.data(), inPlace.data(), 512);
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(out[i], inPlace[i]);
    double untouched = 7.0;
    a.p.process(&untouched, &untouched, 0);
    EXPECT_EQ(untouched, 7.0);
}

TEST(PushPullPentodeStages, EveryVariantSolvesItsQuiescentPointsOnBothMismatchedSides)
{
    Stages s;
    for (int v = 0; v < ParametricPushPullPentodeCoupledStages::numVariants; ++v)
    {
        const auto& a = s.p.getVariant(v).getSideA().getQuiescentPoint();
        const auto& b = s.p.getVariant(v).getSideB().getQuiescentPoint();
        EXPECT_TRUE(a.Vp > 0.0 && a.Vp < 440.0) << v << " " << a.Vp;
        EXPECT_TRUE(b.Vp > 0.0 && b.Vp < 440.0) << v << " " << b.Vp;
        // The sides differ by their +-2.5 % parameter mismatch.
        EXPECT_NE(a.Vp, b.Vp) << v;
        // Rest points are solved for every variant, but only variant 0 has curves to process with.
        EXPECT_EQ(s.p.getVariant(v).hasCurves(), v == 0);
    }
}
