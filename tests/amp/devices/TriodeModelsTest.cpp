/*
 * Checks the triode plate and grid current models held by TubeModelSets, in their scalar and
 * four-lane forms, against laws written out here. The table kVoltages drives both forms, with
 * plateReference supplying the plate current and its numeric slopes and gridLaw the grid current.
 * Further tests pin exact values at zero bias, in cut-off and at the grid knee. The last one puts
 * the solved grid voltage back into the circuit equation.
 */
#include "amp/devices/TubeModelSets.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane;

namespace
{
struct PlateReference
{
    double Ip, dVg, dVk, dVp;
};

// The plate law written out directly, with central differences for its slopes.
double plateLaw(const TriodePlateRecord& r, double Vg, double Vk, double Vp)
{
    const double Vgk = Vg - Vk, Vpk = Vp - Vk;
    const double D = r.c1 * Vgk + r.c5 + Vpk;
    // Besides marking cut-off, this keeps a negative base away from the 1.5 power, which would
    // give NaN.
    if (D <= 0.0)
        return 0.0;
    return Vpk / (r.c3 + Vpk) * (r.c2 * Vgk + r.c4) * std::pow(D, 1.5);
}

PlateReference plateReference(const TriodePlateRecord& r, double Vg, double Vk, double Vp)
{
    const double h = 1e-6;
    return { plateLaw(r, Vg, Vk, Vp), (plateLaw(r, Vg + h, Vk, Vp) - plateLaw(r, Vg - h, Vk, Vp)) / (2 * h),
             (plateLaw(r, Vg, Vk + h, Vp) - plateLaw(r, Vg, Vk - h, Vp)) / (2 * h),
             (plateLaw(r, Vg, Vk, Vp + h) - plateLaw(r, Vg, Vk, Vp - h)) / (2 * h) };
}

double gridLaw(double v)
{
    const double a = 0.0002152147111422227;
    if (v <= 0.0)
        return 0.0;
    if (v < 5.0)
        return a * v * v;
    // The tangent to the square at v = 5, where the value is 25a and the slope 10a, so neither
    // jumps there. At v = 6 it gives 35a, about 0.00753.
    return a * 25.0 + 2.0 * a * 5.0 * (v - 5.0);
}

// (Vg, Vk, Vp) across cut-off, the normal region, positive grid and the grid-current knee.
const double kVoltages[][3] = { { 0.0, 1.5, 150.0 }, { -1.0, 1.2, 240.0 }, { 2.0, 1.0, 80.0 },  { -3.0, 0.0, 20.0 },
                                { 0.0, 0.0, 2.0 },   { 6.5, 0.5, 60.0 },   { 4.0, 1.0, 300.0 }, { -4.4, 0.0, 330.0 } };
} // namespace

TEST(TriodeModels, StartUpPlateModelAtZeroBiasAndOneHundredFiftyVolts)
{
    const auto& m = TubeModelSets::get().plateModel;
    // Grid and cathode are both at 1 V, so the terms in c1 and c2 vanish. What remains is 150 /
    // (150 + 0.42), the constant c4 and a drive of 150 + 14.645.
    const double expected = 150.0 / 150.42 * 1.6743249e-6 * std::pow(164.645, 1.5);
    EXPECT_NEAR(m.current(1.0, 1.0, 151.0), expected, 1e-15);
    EXPECT_NEAR(expected, 3.5273e-3, 1e-6);
}

TEST(TriodeModels, PlateModelsFollowTheirLawOverATableOfVoltages)
{
    const auto& sets = TubeModelSets::get();
    const TriodePlateCurrentModel& scalar = sets.plateModel;
    for (const auto& v : kVoltages)
    {
        SCOPED_TRACE(testing::Message() << v[0] << " " << v[1] << " " << v[2]);
        const PlateReference r = plateReference(TubeModelSets::scalarPlateRecord, v[0], v[1], v[2]);
        // Rounding in the numeric slopes grows with the current they subtract, so the allowance
        // does too: at 3.5e-3 it is about 4.5e-9.
        const double tol = 1e-9 * (1.0 + std::abs(r.Ip) * 1e3);
        EXPECT_NEAR(scalar.current(v[0], v[1], v[2]), r.Ip, 1e-12);
        EXPECT_NEAR(scalar.dCurrentdVg(v[0], v[1], v[2]), r.dVg, tol);
        EXPECT_NEAR(scalar.dCurrentdVk(v[0], v[1], v[2]), r.dVk, tol);
        EXPECT_NEAR(scalar.dCurrentdVp(v[0], v[1], v[2]), r.dVp, tol);
        double Ip, g, k, p;
        scalar.evaluate(v[0], v[1], v[2], Ip, g, k, p);
        // Exact equality holds only if evaluate and the separate calls do the same arithmetic in
        // the same order; a change to one must be made in the other.
        EXPECT_EQ(Ip, scalar.current(v[0], v[1], v[2]));
        EXPECT_EQ(g, scalar.dCurrentdVg(v[0], v[1], v[2]));
        EXPECT_EQ(k, scalar.dCurrentdVk(v[0], v[1], v[2]));
        EXPECT_EQ(p, scalar.dCurrentdVp(v[0], v[1], v[2]));
    }
}

TEST(TriodeModels, PlateModelInCutOffGivesExactZeros)
{
    const auto& m = TubeModelSets::get().plateModel;
    double Ip = 1, g = 1, k = 1, p = 1;
    m.evaluate(-5.0, 0.0, 10.0, Ip, g, k, p); // D = -5 * 79.3 + 14.6 + 10 < 0
    EXPECT_EQ(Ip, 0.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(k, 0.0);
    EXPECT_EQ(p, 0.0);
}

TEST(TriodeModels, FourLaneModelsEvaluateEachLaneIndependently)
{
    const auto& sets = TubeModelSets::get();
    // The eight table rows go through as two groups of four, so a change in the number of rows
    // needs a matching change here.
    for (int start = 0; start < 8; start += 4)
    {
        LaneRow<double> Vg, Vk, Vp, I, g, k, p, Ig, gg, gk, gp;
        for (int l = 0; l < 4; ++l)
            Vg[l] = kVoltages[start + l][0], Vk[l] = kVoltages[start + l][1], Vp[l] = kVoltages[start + l][2];
        sets.lanePlateModel.evaluate(Vg, Vk, Vp, I, g, k, p);
        // In the second group the grid-to-cathode voltages are 0, 6, 3 and -4.4, so the zero,
        // linear and square branches run side by side and a branch chosen for the whole row would
        // show.
        sets.laneGridModel.evaluate(Vg, Vk, Vp, Ig, gg, gk, gp);
        for (int l = 0; l < 4; ++l)
        {
            SCOPED_TRACE(start + l);
            const PlateReference r = plateReference(TubeModelSets::lanePlateRecord, Vg[l], Vk[l], Vp[l]);
            const double tol = 1e-9 * (1.0 + std::abs(r.Ip) * 1e3);
            EXPECT_NEAR(I[l], r.Ip, 1e-12);
            EXPECT_NEAR(g[l], r.dVg, tol);
            EXPECT_NEAR(k[l], r.dVk, tol);
            EXPECT_NEAR(p[l], r.dVp, tol);
            EXPECT_NEAR(Ig[l], gridLaw(Vg[l] - Vk[l]), 1e-15);
            const double h = 1e-6;
            // At v = 0 the samples straddle the join and give a * h / 2, about 1.1e-10 instead of
            // 0, still within the 1e-9 allowed below.
            const double slope = (gridLaw(Vg[l] - Vk[l] + h) - gridLaw(Vg[l] - Vk[l] - h)) / (2 * h);
            EXPECT_NEAR(gg[l], slope, 1e-9);
            EXPECT_EQ(gk[l], -gg[l]);
            EXPECT_EQ(gp[l], 0.0);
        }
        EXPECT_EQ(sets.lanePlateModel.parameters(3)[0], 95.2019808);
    }
}

TEST(TriodeModels, GridModelMeetsItsKneeOnTheLinearBranch)
{
    const auto& m = TubeModelSets::get().gridModel;
    double Ig, g, k, p;
    // Vg - Vk is exactly 5 here, so the expected values are 25a and 10a.
    m.evaluate(6.0, 1.0, 100.0, Ig, g, k, p);
    EXPECT_DOUBLE_EQ(Ig, 0.005380367778555568);
    EXPECT_DOUBLE_EQ(g, 0.002152147111422227);
    EXPECT_EQ(k, -g);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(m.current(-2.0, 0.0), 0.0);
    EXPECT_EQ(m.dCurrentdVp(3.0, 0.0), 0.0);
    for (const auto& v : kVoltages)
        EXPECT_NEAR(m.current(v[0], v[1]), gridLaw(v[0] - v[1]), 1e-15);
}

TEST(TriodeModels, GridVoltageSolveSatisfiesTheBranchChosenByTheUnloadedDrive)
{
    const auto& m = TubeModelSets::get().gridModel;
    const double a = 0.0002152147111422227, s = 2.0 * a * 5.0, It = a * 25.0;
    const double R = 1e5, Vk = 1.0;
    for (double Vs : { -3.0, 0.5, 1.0, 2.5, 4.0, 5.9, 6.1, 20.0, 200.0 })
    {
        SCOPED_TRACE(Vs);
        double V = Vs;
        // V goes in as the unloaded drive and comes back as the solved voltage, so Vs keeps the
        // original. The return value is the drop across R times the last argument.
        const double returned = m.solveGridVoltage(V, Vk, R, 2.0);
        const double x = Vs - Vk, u = V - Vk;
        // The branch follows x, the drive before loading, not the solved u. For Vs = 6.1, x is 5.1
        // and picks the line, although the load pulls u down to about 2.51, below the knee.
        // Choosing by u would test a different equation.
        const double law = x <= 0.0 ? 0.0 : x >= 5.0 ? (u - 5.0) * s + It : a * u * u;
        EXPECT_NEAR((Vs - V) / R, law, 1e-12);
        EXPECT_NEAR(returned, (Vs - V) * 2.0, 1e-12);
    }
}
