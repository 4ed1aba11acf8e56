#include "effects/pedals/common/PedalLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace Corvane
{
namespace
{
// Four lanes at a time through every build this processor can run and every lane type it
// builds them with (eight lanes take two calls' worth: the other four repeat the first).
template <PedalIsa I, int W, typename Lanes = typename PedalVectors<W>::Lanes>
__attribute__((always_inline)) inline void expOf(const double* x, double* y)
{
    Lanes v;
    for (int l = 0; l < W; ++l)
        v[l] = x[l % 4];
    const auto e = expPedalLanes<I>(v);
    for (int l = 0; l < 4; ++l)
    {
        y[l] = e[l];
        if (W == 8 && !std::isnan(e[l]))
        {
            EXPECT_EQ(e[l + 4], e[l]);
        }
    }
}

void expBaseline(const double* x, double* y)
{
    expOf<PedalIsa::baseline, 4>(x, y);
}

void expBaselinePairs(const double* x, double* y)
{
    expOf<PedalIsa::baseline, 4, PedalPairOf2>(x, y);
}

void expBaselineQuad(const double* x, double* y)
{
    expOf<PedalIsa::baseline, 8, PedalQuadOf2>(x, y);
}

__attribute__((target("avx2,fma"))) void expAvx2(const double* x, double* y)
{
    expOf<PedalIsa::avx2, 4>(x, y);
}

__attribute__((target("avx512f,avx512dq,avx2,fma"))) void expAvx512(const double* x, double* y)
{
    expOf<PedalIsa::avx512, 8>(x, y);
}

using ExpFunction = void (*)(const double*, double*);

std::vector<ExpFunction> builds()
{
    std::vector<ExpFunction> f {expBaseline, expBaselinePairs, expBaselineQuad};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        f.push_back(expAvx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        f.push_back(expAvx512);
    return f;
}

// Within 1e-15 of std::exp, relative, wherever the result is a normal number: near 0, at
// every scale up to the largest result, and at the integers where the scale steps.
TEST(PedalLanes, ExpFollowsTheLibraryOverItsWholeRange)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-708.0, 709.78);
    std::uniform_real_distribution<double> narrow(-1.0, 1.0);
    for (ExpFunction f : builds())
    {
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            double x[4], y[4];
            for (int l = 0; l < 4; ++l)
                x[l] = l == 0 ? narrow(random) : l == 1 ? std::round(wide(random)) * std::log(2.0) : wide(random);
            f(x, y);
            for (int l = 0; l < 4; ++l)
                worst = std::max(worst, std::abs(y[l] - std::exp(x[l])) / std::exp(x[l]));
        }
        EXPECT_LT(worst, 1e-15);
    }
}

TEST(PedalLanes, ExpEdges)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x, expected;
    };
    // Above the largest result it overflows as the library does; below -708, where the
    // library gives subnormals under 3.4e-308, it gives 0.
    const Case cases[] = {{0.0, 1.0}, {710.0, inf}, {inf, inf}, {-708.5, 0.0}, {-inf, 0.0}, {-1000.0, 0.0}};
    for (ExpFunction f : builds())
    {
        for (const Case& c : cases)
        {
            const double x[4] = {c.x, 0.0, 0.0, 0.0};
            double y[4];
            f(x, y);
            EXPECT_EQ(y[0], c.expected) << c.x;
        }
        const double x[4] = {nan, 709.78, -707.9, 1.0};
        double y[4];
        f(x, y);
        EXPECT_TRUE(std::isnan(y[0]));
        EXPECT_NEAR(y[1], std::exp(709.78), std::exp(709.78) * 1e-15);
        EXPECT_NEAR(y[2], std::exp(-707.9), std::exp(-707.9) * 1e-15);
        EXPECT_NEAR(y[3], std::exp(1.0), std::exp(1.0) * 1e-15);
    }
}

// The pair function, four lanes at a time in every build and lane type as above.
template <PedalIsa I, int W, typename Lanes = typename PedalVectors<W>::Lanes>
__attribute__((always_inline)) inline void pairOf(const double* x, double* plus, double* minus)
{
    Lanes v;
    for (int l = 0; l < W; ++l)
        v[l] = x[l % 4];
    Lanes p, m;
    expPairPedalLanes<I>(v, p, m);
    for (int l = 0; l < 4; ++l)
    {
        plus[l] = p[l];
        minus[l] = m[l];
        if (W == 8 && !std::isnan(p[l]))
        {
            EXPECT_EQ(p[l + 4], p[l]);
            EXPECT_EQ(m[l + 4], m[l]);
        }
    }
}

void pairBaseline(const double* x, double* p, double* m)
{
    pairOf<PedalIsa::baseline, 4>(x, p, m);
}

void pairBaselinePairs(const double* x, double* p, double* m)
{
    pairOf<PedalIsa::baseline, 4, PedalPairOf2>(x, p, m);
}

void pairBaselineQuad(const double* x, double* p, double* m)
{
    pairOf<PedalIsa::baseline, 8, PedalQuadOf2>(x, p, m);
}

__attribute__((target("avx2,fma"))) void pairAvx2(const double* x, double* p, double* m)
{
    pairOf<PedalIsa::avx2, 4>(x, p, m);
}

__attribute__((target("avx512f,avx512dq,avx2,fma"))) void pairAvx512(const double* x, double* p, double* m)
{
    pairOf<PedalIsa::avx512, 8>(x, p, m);
}

using PairFunction = void (*)(const double*, double*, double*);

std::vector<PairFunction> pairBuilds()
{
    std::vector<PairFunction> f {pairBaseline, pairBaselinePairs, pairBaselineQuad};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        f.push_back(pairAvx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        f.push_back(pairAvx512);
    return f;
}

double relativeError(double y, double reference)
{
    return std::abs(y - reference) / reference;
}

// Both within 1e-15 of std::exp, relative, over the whole range where both are normal
// numbers: near 0, at every scale, and at the multiples of ln 2 where the scales step.
TEST(PedalLanes, ExpPairFollowsTheLibraryOverItsWholeRange)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> wide(-708.0, 708.0);
    std::uniform_real_distribution<double> narrow(-1.0, 1.0);
    for (PairFunction f : pairBuilds())
    {
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            double x[4], p[4], m[4];
            for (int l = 0; l < 4; ++l)
                x[l] = l == 0 ? narrow(random) : l == 1 ? std::round(wide(random) / std::log(2.0)) * std::log(2.0) : wide(random);
            f(x, p, m);
            for (int l = 0; l < 4; ++l)
                worst = std::max({worst, relativeError(p[l], std::exp(x[l])), relativeError(m[l], std::exp(-x[l]))});
        }
        EXPECT_LT(worst, 1e-15);
    }
}

// At and beyond the ends each result is what expPedalLanes gives: std::exp's within 1e-15
// up to 709.78 and down to -708, +inf above, 0 below, NaN for NaN; and a lane's results
// never depend on what the other lanes hold.
TEST(PedalLanes, ExpPairEdgesLaneByLane)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double edges[] = {707.9, 708.0, 708.2, 709.0, 709.78, 709.8, 710.0, 744.4, 745.2, 800.0, inf, nan};
    const auto check = [&](double y, double x) {
        if (std::isnan(x))
        {
            EXPECT_TRUE(std::isnan(y));
        }
        else if (x > 709.782712893384)
        {
            EXPECT_EQ(y, inf) << x;
        }
        else if (x < -708.0)
        {
            EXPECT_EQ(y, 0.0) << x;
        }
        else
        {
            EXPECT_LT(relativeError(y, std::exp(x)), 1e-15) << x;
        }
    };
    for (PairFunction f : pairBuilds())
    {
        const double inRange[4] = {0.5, -3.25, 700.0, -1.0};
        double cleanP[4], cleanM[4];
        f(inRange, cleanP, cleanM);
        for (double edge : edges)
        {
            for (double sign : {1.0, -1.0})
            {
                const double e = sign * edge;
                double x[4] = {inRange[0], e, inRange[2], inRange[3]}, p[4], m[4];
                f(x, p, m);
                check(p[1], e);
                check(m[1], -e);
                for (int l : {0, 2, 3})
                {
                    EXPECT_EQ(p[l], cleanP[l]) << e;
                    EXPECT_EQ(m[l], cleanM[l]) << e;
                }
            }
        }
        EXPECT_GE(cleanM[2], std::numeric_limits<double>::min());
    }
}
// Whether every lane holds a <= b, in every build: one lane above, or NaN on either side,
// in any position makes it false; equal lanes count as within.
template <PedalIsa I, int W, typename Lanes = typename PedalVectors<W>::Lanes>
__attribute__((always_inline)) inline bool allAtMostOf(const double* a, const double* b)
{
    Lanes x, y;
    for (int l = 0; l < W; ++l)
    {
        x[l] = a[l];
        y[l] = b[l];
    }
    return pedalAllAtMost<I>(x, y);
}

bool allAtMostBaselineQuad(const double* a, const double* b)
{
    return allAtMostOf<PedalIsa::baseline, 8, PedalQuadOf2>(a, b);
}

__attribute__((target("avx2,fma"))) bool allAtMostAvx2(const double* a, const double* b)
{
    return allAtMostOf<PedalIsa::avx2, 8>(a, b);
}

__attribute__((target("avx512f,avx512dq,avx2,fma"))) bool allAtMostAvx512(const double* a, const double* b)
{
    return allAtMostOf<PedalIsa::avx512, 8>(a, b);
}

TEST(PedalLanes, AllAtMostLaneByLane)
{
    using Function = bool (*)(const double*, const double*);
    std::vector<Function> functions {allAtMostBaselineQuad};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        functions.push_back(allAtMostAvx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        functions.push_back(allAtMostAvx512);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double a, b;
        bool within;
    };
    const Case cases[] = {{1.0, 2.0, true}, {2.0, 2.0, true}, {2.0, 1.0, false}, {nan, 1.0, false}, {1.0, nan, false}};
    for (Function f : functions)
        for (const Case& c : cases)
            for (int lane = 0; lane < 8; ++lane)
            {
                double a[8], b[8];
                for (int l = 0; l < 8; ++l)
                {
                    a[l] = l == lane ? c.a : -1.0;
                    b[l] = l == lane ? c.b : 0.0;
                }
                EXPECT_EQ(f(a, b), c.within) << c.a << " " << c.b << " lane " << lane;
            }
}
} // namespace
} // namespace Corvane
