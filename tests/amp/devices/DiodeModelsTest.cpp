/*
 * Checks the diode current models against their equations, written out in the tests as functions
 * of u = V2 - V1. Slopes are compared with central differences where a table is used, and
 * expectEvaluateMatches ties the combined evaluate call to the separate current and slope calls.
 * Exact cases at zero volts, at a threshold and for a NaN input cover the edges.
 */
#include "amp/devices/QuadraticDiodeCurrentModel.h"
#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "amp/devices/ShockleyDiodeCurrentModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane;

namespace
{
const ShockleyDiodeRecord kPedalDiode { 2.228224e-8, 17.691988579516337, 1.92e-7 };
const QuadraticDiodeRecord kSoftDiode { 80000.0, 0.0, 0.0, 1.8 };

// Central difference of a current law, for checking the analytic slopes.
template <typename F>
double slope(F f, double u, double h = 1e-7)
{
    // Sampling on both sides cancels the even-order error terms, so the error shrinks with the
    // square of h until rounding takes over.
    return (f(u + h) - f(u - h)) / (2.0 * h);
}

void expectEvaluateMatches(const DiodeCurrentModel& m, double V1, double V2)
{
    double i, d1, d2;
    m.evaluate(V1, V2, i, d1, d2);
    EXPECT_NEAR(i, m.current(V1, V2), 1e-12 * (1.0 + std::abs(i)));
    EXPECT_NEAR(d1, m.dCurrentdV1(V1, V2), 1e-12 * (1.0 + std::abs(d1)));
    EXPECT_NEAR(d2, m.dCurrentdV2(V1, V2), 1e-12 * (1.0 + std::abs(d2)));
    // The current depends only on V2 - V1, so the two slopes must be exact opposites, not merely
    // close.
    EXPECT_EQ(d1, -d2);
}
} // namespace

TEST(DiodeModels, ShockleyFamilyFollowsItsEquationsOverATableOfVoltages)
{
    const double Is = kPedalDiode.Is, k = kPedalDiode.k, g = kPedalDiode.g;
    const ShockleyDiodeCurrentModel single(kPedalDiode);
    const ShockleySymmetricAntiparallelDiodesCurrentModel symmetric(kPedalDiode);
    const ShockleyAsymmetricAntiparallelDiodesCurrentModel asymmetric(kPedalDiode);

    const double pairs[][2] = { { 0.0, 0.0 }, { 0.0, 0.3 }, { 0.3, 0.0 }, { 1.0, 1.55 }, { -0.2, 0.45 }, { 0.7, -0.05 } };
    for (const auto& p : pairs)
    {
        const double u = p[1] - p[0];
        SCOPED_TRACE(u);
        // The allowance grows with the larger exponential, whichever way the pair conducts. At u =
        // -0.75 that term is about 0.0129, giving about 2.3e-12; near zero volts the 1e-12 floor
        // rules.
        const double tol = 1e-12 + 1e-10 * std::abs(Is * std::exp(k * std::abs(u)));
        EXPECT_NEAR(single.current(p[0], p[1]), Is * (std::exp(k * u) - 1.0) + g * u, tol);
        EXPECT_NEAR(symmetric.current(p[0], p[1]), 2.0 * (Is * std::sinh(k * u) + g * u), tol);
        // The reverse path has half the exponent, and the linear parts add up to 1.5 g. At u = 0
        // the exponentials cancel, so no current flows.
        EXPECT_NEAR(asymmetric.current(p[0], p[1]), Is * (std::exp(k * u) - std::exp(-0.5 * k * u)) + 1.5 * g * u, tol);

        for (const DiodeCurrentModel* m : { (const DiodeCurrentModel*) &single, (const DiodeCurrentModel*) &symmetric,
                                            (const DiodeCurrentModel*) &asymmetric })
        {
            // V1 stays fixed while V2 moves, so this is the slope by V2 and has the sign of
            // dCurrentdV2.
            const double numeric = slope([&](double w) { return m->current(p[0], p[0] + w); }, u);
            EXPECT_NEAR(m->dCurrentdV2(p[0], p[1]), numeric, 1e-6 * (1.0 + std::abs(numeric)));
            expectEvaluateMatches(*m, p[0], p[1]);
        }
    }
}

TEST(DiodeModels, ShockleyAtZeroVoltsHasOnlyItsSmallSignalConductance)
{
    const ShockleyDiodeCurrentModel single(kPedalDiode);
    const ShockleyAntiparallelDiodesCurrentModel pair(kPedalDiode);
    // The derivative of the single-diode law at u = 0: about 3.94e-7 + 1.92e-7 = 5.86e-7. The
    // symmetric pair has twice that, as both diodes add their slope.
    const double g0 = kPedalDiode.Is * kPedalDiode.k + kPedalDiode.g;

    EXPECT_EQ(single.current(0.25, 0.25), 0.0);
    EXPECT_DOUBLE_EQ(single.dCurrentdV2(0.25, 0.25), g0);

    double i, d1, d2;
    pair.evaluateSymmetric(0.25, 0.25, i, d1, d2);
    EXPECT_EQ(i, 0.0);
    EXPECT_DOUBLE_EQ(d2, 2.0 * g0);
    EXPECT_EQ(d1, -d2);
}

TEST(DiodeModels, AntiparallelPairDispatchesToBothForms)
{
    const ShockleyAntiparallelDiodesCurrentModel pair(kPedalDiode);
    const ShockleySymmetricAntiparallelDiodesCurrentModel symmetric(kPedalDiode);
    const ShockleyAsymmetricAntiparallelDiodesCurrentModel asymmetric(kPedalDiode);
    double i, d1, d2;
    pair.evaluateSymmetric(0.1, 0.5, i, d1, d2);
    EXPECT_DOUBLE_EQ(i, symmetric.current(0.1, 0.5));
    pair.evaluateAsymmetric(0.5, 0.1, i, d1, d2);
    EXPECT_DOUBLE_EQ(i, asymmetric.current(0.5, 0.1));
    EXPECT_DOUBLE_EQ(d2, asymmetric.dCurrentdV2(0.5, 0.1));
    // The even-harmonic pair conducts less in reverse.
    EXPECT_LT(std::abs(asymmetric.current(0.0, -0.6)), asymmetric.current(0.0, 0.6));
}

TEST(DiodeModels, QuadraticDiodeIsFlatUpToItsThresholdAndAParabolaAbove)
{
    const QuadraticDiodeCurrentModel m(kSoftDiode);
    // Above 1.8 V the current is 80000 times the square of the excess: at 1.9 V that is 800, with
    // a slope of 16000. At 1.8 V itself both are 0, so the branches join without a step.
    struct Case
    {
        double u, i, di;
    } cases[] = {
        { -3.0, 0.0, 0.0 }, { 0.0, 0.0, 0.0 }, { 1.8, 0.0, 0.0 }, { 1.9, 80000.0 * 0.01, 2.0 * 80000.0 * 0.1 },
        { 2.3, 80000.0 * 0.25, 2.0 * 80000.0 * 0.5 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.u);
        EXPECT_NEAR(m.current(1.0, 1.0 + c.u), c.i, 1e-6);
        EXPECT_NEAR(m.dCurrentdV2(1.0, 1.0 + c.u), c.di, 1e-6);
        expectEvaluateMatches(m, 1.0, 1.0 + c.u);
    }
    double i, d1, d2;
    // Ordered comparisons with NaN are false, so the parabola must be the branch that needs a true
    // comparison; turning the test round would let the NaN into the results.
    m.evaluate(0.0, std::nan(""), i, d1, d2);
    EXPECT_EQ(i, 0.0);
    EXPECT_EQ(d2, 0.0);
}
