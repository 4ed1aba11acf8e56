#include "effects/pedals/common/PedalLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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
} // namespace
} // namespace Corvane
