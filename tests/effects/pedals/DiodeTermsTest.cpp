#include "amp/devices/DiodeTerms.h"

#include "amp/devices/QuadraticDiodeCurrentModel.h"
#include "amp/devices/ShockleyDiodeCurrentModel.h"
#include "amp/devices/ShockleySymmetricAntiparallelDiodesCurrentModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
// The inline laws must give the device models' values bit for bit, so a circuit
// that switches to them computes exactly what it did through the models.
const double voltages[] = {-3.0, -2.26, -1.0, -0.3, -1e-9, 0.0, 1e-9, 0.05, 0.6, 1.9, 2.5, 40.0};

TEST(DiodeTerms, MatchTheDeviceModelsExactly)
{
    const ShockleyDiodeRecord shockley {2.2282239999999998e-8, 17.691988579516337, 1.92e-7};
    const ShockleyDiodeCurrentModel single(shockley);
    const ShockleySymmetricAntiparallelDiodesCurrentModel pair(shockley);
    const QuadraticDiodeCurrentModel knee({80000.0, 0.5, 1e-6, 1.8});
    for (const double V1 : {0.0, 1.4, -1.0})
        for (const double V2 : voltages)
        {
            const double u = V2 - V1;
            double i, d1, d2, ti, td;
            single.evaluate(V1, V2, i, d1, d2);
            DiodeTerms::shockley(single.getParameters(), u, ti, td);
            EXPECT_EQ(ti, i) << V1 << " " << V2;
            EXPECT_EQ(td, d2) << V1 << " " << V2;
            pair.evaluate(V1, V2, i, d1, d2);
            DiodeTerms::shockleyPair(pair.getParameters(), u, ti, td);
            EXPECT_EQ(ti, i) << V1 << " " << V2;
            EXPECT_EQ(td, d2) << V1 << " " << V2;
            knee.evaluate(V1, V2, i, d1, d2);
            DiodeTerms::quadratic(knee.getParameters(), u, ti, td);
            EXPECT_EQ(ti, i) << V1 << " " << V2;
            EXPECT_EQ(td, d2) << V1 << " " << V2;
        }
}
TEST(DiodeTerms, PairByTwoExponentialsDiffersFromTheModelOnlyByRounding)
{
    // exp(-k u) and 1/exp(k u) each lie within about an ulp of e^-ku, so the two
    // forms differ by a few ulps of Is e^k|u| (which also bounds the cancellation
    // in the sinh near 0) plus a few ulps of the result.
    const ShockleyDiodeRecord shockley {2.2282239999999998e-8, 17.691988579516337, 1.92e-7};
    const ShockleySymmetricAntiparallelDiodesCurrentModel pair(shockley);
    const double eps = std::numeric_limits<double>::epsilon();
    for (const double u : voltages)
        for (const double v : {u, -u, u * 0.37})
        {
            double i, d1, d2, ti, td;
            pair.evaluate(0.0, v, i, d1, d2);
            DiodeTerms::shockleyPairByTwoExps(pair.getParameters(), v, ti, td);
            const double scale = shockley.Is * std::exp(shockley.k * std::abs(v));
            EXPECT_NEAR(ti, i, 8 * eps * (scale + std::abs(i))) << v;
            EXPECT_NEAR(td, d2, 8 * eps * (scale * shockley.k + std::abs(d2))) << v;
        }
}

TEST(DiodeTerms, JunctionExpWithinItsBoundOfStdExp)
{
    // Stated bound: relative error at most 1e-15 for |x| <= 708, std::exp itself
    // beyond. Swept densely over the whole reduced range, finely around 0 (where
    // the junctions sit) and at the table's steps, where the reduction switches.
    double worst = 0.0, worstAt = 0.0;
    auto record = [&](double value, double expected, double x) {
        if (expected < std::numeric_limits<double>::min())
            return;
        const double error = std::abs(value - expected) / expected;
        if (!(error <= worst))
        {
            worst = error;
            worstAt = x;
        }
    };
    // The pair, with a saturation current as its factor, is held to the same
    // bound wherever its results are normal numbers.
    const double Is = 2.2282239999999998e-8;
    // The two-lane form must give junctionExp's values exactly, so a block that
    // takes two exponentials together computes what single samples do.
    int twoLaneMismatches = 0;
    auto check = [&](double x) {
        record(junctionExp(x), std::exp(x), x);
        double a, b;
        junctionExp2(x, -0.37 * x, a, b);
        if (a != junctionExp(x) || b != junctionExp(-0.37 * x))
            ++twoLaneMismatches;
        double plus, minus;
        junctionExpPair(x, Is, plus, minus);
        record(plus, Is * std::exp(x), x);
        record(minus, Is * std::exp(-x), -x);
    };
    for (int i = 0; i <= 4000000; ++i)
        check(-708.0 + 1416.0 * i / 4000000.0);
    for (int i = -200000; i <= 200000; ++i)
        check(i * 1e-5);
    const double step = std::log(2.0) / 64.0;
    for (int n = -65000; n <= 65000; n += 7)
        for (const double offset : {-0.5, -0.4999999, 0.0, 0.4999999, 0.5})
            check((n + offset) * step);
    check(708.0);
    check(-708.0);
    EXPECT_LE(worst, 1e-15) << "at " << worstAt;
    EXPECT_EQ(twoLaneMismatches, 0);

    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {708.5, 709.7, 709.8, 710.0, 1e300, inf, -708.5, -720.0, -745.0, -746.0, -1e300, -inf})
    {
        EXPECT_EQ(junctionExp(x), std::exp(x)) << x;
        double a, b;
        junctionExp2(0.5, x, a, b);
        EXPECT_EQ(a, junctionExp(0.5)) << x;
        EXPECT_EQ(b, std::exp(x)) << x;
        double plus, minus;
        junctionExpPair(x, Is, plus, minus);
        EXPECT_EQ(plus, Is * std::exp(x)) << x;
        EXPECT_EQ(minus, Is * std::exp(-x)) << x;
    }
    EXPECT_TRUE(std::isnan(junctionExp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(DiodeTerms, SmallExpPairWithinTwoUlpsOfStdExp)
{
    // Truncation is below 2.5e-20, so only the rounding of its few operations
    // is left: within two ulps of 1 over the whole range |z| <= 1/64.
    const double bound = 2 * std::numeric_limits<double>::epsilon();
    for (int i = -100000; i <= 100000; ++i)
    {
        const double z = i / (64.0 * 100000.0);
        double plus, minus;
        smallExpPair(z, plus, minus);
        ASSERT_NEAR(plus / std::exp(z), 1.0, bound) << z;
        ASSERT_NEAR(minus / std::exp(-z), 1.0, bound) << z;
    }
}

TEST(DiodeTerms, ReverseBiasedClampLeavesOutOnlyWhatRoundsAway)
{
    // The clamp diode of the overdrive channels; k u = -40 falls at u = -2.2609 V.
    const ShockleyDiodeCurrentModel clamp({2.2282239999999998e-8, 17.691988579516337, 1.92e-7});
    for (double u = -6.0; u <= 1.0; u += 0.0137)
        for (const double v : {u, -40.0 / 17.691988579516337 + u * 1e-9})
        {
            double i, d1, d2, ti, td;
            clamp.evaluate(0.0, v, i, d1, d2);
            DiodeTerms::reverseBiasedShockley(clamp.getParameters(), v, ti, td);
            ASSERT_EQ(ti, i) << v;
            ASSERT_EQ(td, d2) << v;
        }
}
} // namespace
} // namespace Corvane
