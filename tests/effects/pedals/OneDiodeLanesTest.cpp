/*
 * Runs several one-diode circuits side by side in vector lanes and compares each lane with a plain
 * scalar solve of the same clipper. clipper() describes the circuit for the lanes, while
 * reference() solves its node equation from the device laws, so the two share component values but
 * no solver. runLanes() is built for several vector widths and instruction sets, and builds()
 * picks those this CPU can run. A NaN put into one lane tests that a failure stays there.
 */
#include "effects/pedals/common/OneDiodeLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace Corvane
{
namespace
{
// A diode clipper: 1 kOhm from the input to node 0, 10 nF from it to ground, a diode law
// from it to ground.
constexpr double fs = 48000.0;
constexpr double seriesG = 1e-3;
constexpr double capacitance = 1e-8;
constexpr double Is = 2.52e-9, k = 1.0 / (1.752 * 0.02585), G = 1e-7;

enum class Diodes { pair, clamps, none };

OneDiodeCircuit clipper(Diodes d)
{
    OneDiodeCircuit c(1);
    c.conductance(OneDiodeCircuit::input, 0, seriesG);
    // A trapezoidal capacitor acts as a conductance of 2 C fs, here 2 * 1e-8 * 48000 = 9.6e-4 S,
    // plus a history current.
    c.addCapacitor(0, OneDiodeCircuit::ground, 2.0 * capacitance * fs);
    // Both laws come to Is (exp(k v - c) - exp(-k v - c)) + 2 G v, as the two diodes' constant
    // terms cancel. The third entry is c: 0 for the pair, k * 2 V for the clamps. Without diodes
    // the law keeps its default.
    if (d == Diodes::pair)
        c.law = {Is, k, 0.0, 2.0 * G};
    else if (d == Diodes::clamps)
        c.law = {Is, k, 2.0 * k, 2.0 * G};
    // The law's current leaves node 0, hence -1 in its row, and that node's voltage drives it.
    c.lawRows[0] = -1.0;
    c.lawControl[0] = 1.0;
    return c;
}

// Current leaving node 0 through the diodes, and its slope, from the device laws directly.
void diodeCurrent(Diodes d, double v, double& i, double& di)
{
    i = di = 0.0;
    if (d == Diodes::pair)
    {
        i = 2.0 * (Is * std::sinh(k * v) + G * v);
        di = 2.0 * (Is * k * std::cosh(k * v) + G);
    }
    else if (d == Diodes::clamps)
    {
        // Towards +2 V and from -2 V.
        i = Is * (std::exp(k * (v - 2.0)) - 1.0) + G * (v - 2.0) - (Is * (std::exp(k * (-2.0 - v)) - 1.0) + G * (-2.0 - v));
        di = Is * k * (std::exp(k * (v - 2.0)) + std::exp(k * (-2.0 - v))) + 2.0 * G;
    }
}

// The clipper solved directly: one node, trapezoidal capacitor, Newton from 2 v[n-1] - v[n-2].
std::vector<double> reference(Diodes d, const std::vector<double>& x)
{
    const double gC = 2.0 * capacitance * fs;
    double v1 = 0.0, v2 = 0.0, h = 0.0;
    std::vector<double> y;
    for (double vin : x)
    {
        double v = 2.0 * v1 - v2;
        for (int it = 0; it < 199; ++it)
        {
            double i, di;
            diodeCurrent(d, v, i, di);
            // Current balance at node 0: in through the resistor, less the capacitor's and the
            // diodes' share. The divisor below is its slope in v.
            const double F = seriesG * (vin - v) - (gC * (v - v1) - h) - i;
            const double delta = F / (-seriesG - gC - di);
            v -= delta;
            if (std::abs(delta) <= 1e-4)
                break;
        }
        // h becomes this sample's capacitor current, so it has to be updated while v1 still holds
        // the previous voltage.
        h = gC * (v - v1) - h;
        v2 = v1;
        v1 = v;
        y.push_back(v);
    }
    return y;
}

struct LaneRun
{
    std::vector<double> out[4];
    double finalState[4];
};

// Forced inlining puts this body into each wrapper, where it is compiled for that wrapper's target
// instructions.
template <PedalIsa I, int W, typename Lanes = typename PedalVectors<W>::Lanes>
__attribute__((always_inline)) inline LaneRun runLanes(const std::vector<double>& x, int nanAt)
{
    OneDiodeLanes<W, Lanes> lanes;
    const Diodes kinds[3] = {Diodes::pair, Diodes::clamps, Diodes::none};
    for (int l = 0; l < 3; ++l)
    {
        OneDiodeDesign d;
        EXPECT_TRUE(OneDiodeDesign::design(clipper(kinds[l]), d));
        lanes.setLane(l, d);
    }
    LaneRun r;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        auto in = splatPedalLanes<Lanes>(x[i]);
        // The NaN goes to lane 1 alone; nanAt = -1 matches no sample.
        if (static_cast<int>(i) == nanAt)
            in[1] = std::numeric_limits<double>::quiet_NaN();
        const auto out = lanes.template step<I, false>(in, typename OneDiodeLanes<W, Lanes>::Mask {});
        for (int l = 0; l < 4; ++l)
            r.out[l].push_back(out[l]);
        for (int l = 4; l < W; ++l)
            EXPECT_EQ(out[l], 0.0);
        // Taken right after the failed step, before the next sample fills the state again. With
        // nanAt = -1 it stays unset, so callers must not read it then.
        if (static_cast<int>(i) == nanAt)
            for (int l = 0; l < 4; ++l)
                r.finalState[l] = lanes.state.previous[0][l] + lanes.state.history[0][l] + lanes.state.control[l];
    }
    return r;
}

LaneRun runBaseline(const std::vector<double>& x, int nanAt)
{
    return runLanes<PedalIsa::baseline, 4>(x, nanAt);
}

LaneRun runBaselinePairs(const std::vector<double>& x, int nanAt)
{
    return runLanes<PedalIsa::baseline, 4, PedalPairOf2>(x, nanAt);
}

LaneRun runBaselineQuad(const std::vector<double>& x, int nanAt)
{
    return runLanes<PedalIsa::baseline, 8, PedalQuadOf2>(x, nanAt);
}

__attribute__((target("avx2,fma"))) LaneRun runAvx2(const std::vector<double>& x, int nanAt)
{
    return runLanes<PedalIsa::avx2, 4>(x, nanAt);
}

__attribute__((target("avx512f,avx512dq,avx2,fma"))) LaneRun runAvx512(const std::vector<double>& x, int nanAt)
{
    return runLanes<PedalIsa::avx512, 8>(x, nanAt);
}

std::vector<std::function<LaneRun(const std::vector<double>&, int)>> builds()
{
    std::vector<std::function<LaneRun(const std::vector<double>&, int)>> b {runBaseline, runBaselinePairs,
                                                                           runBaselineQuad};
    // Asked at run time, since a function built for instructions the CPU lacks would stop the
    // program.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        b.push_back(runAvx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        b.push_back(runAvx512);
    return b;
}

std::vector<double> drive(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    // Peaks fall from 4 V to about 1.8 V over 9600 samples (exp(-0.8) = 0.45), so the 2 V clamps
    // are driven hard at first and hardly at the end.
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = 4.0 * std::sin(2.0 * std::numbers::pi * 700.0 * i / fs) * std::exp(-4.0 * i / fs);
    return x;
}

// Each lane holds its own circuit (pair, clamps, none, the other lanes empty) and must
// give what that circuit's own Newton solve gives, to rounding.
TEST(OneDiodeLanes, EachLaneFollowsItsCircuitsDirectSolve)
{
    const auto x = drive(9600);
    const Diodes kinds[3] = {Diodes::pair, Diodes::clamps, Diodes::none};
    for (const auto& run : builds())
    {
        const LaneRun r = run(x, -1);
        for (int l = 0; l < 3; ++l)
        {
            const auto expected = reference(kinds[l], x);
            double worst = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i)
                worst = std::max(worst, std::abs(r.out[l][i] - expected[i]));
            EXPECT_LT(worst, 1e-9) << "lane " << l;
        }
        for (double v : r.out[3])
            ASSERT_EQ(v, 0.0);
    }
}

// A lane whose solve gives up outputs 0, returns to rest and runs on from there; the other
// lanes never notice.
TEST(OneDiodeLanes, AFailedLaneRestartsFromRestAlone)
{
    const auto x = drive(2000);
    for (const auto& run : builds())
    {
        const LaneRun clean = run(x, -1);
        const LaneRun r = run(x, 500);
        EXPECT_EQ(r.out[1][500], 0.0);
        EXPECT_EQ(r.finalState[1], 0.0);
        // The drive is not zero at sample 501, so a lane stuck at 0 would fail here.
        EXPECT_NE(r.out[1][501], 0.0);
        EXPECT_TRUE(std::isfinite(r.out[1][501]));
        // Whole runs are compared bit for bit with the same build's clean run, including the
        // samples after the failure.
        for (int l : {0, 2})
            EXPECT_EQ(r.out[l], clean.out[l]) << l;
    }
}
} // namespace
} // namespace Corvane
