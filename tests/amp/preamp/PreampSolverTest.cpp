/*
 * Checks two vectorised preamp solvers, which advance four sub-circuits of ten nodes side by side,
 * against their documented rest voltages and against a plain dense solver. Each sample takes a
 * step, which solves the node voltages, followed by a handover that feeds results to the next
 * sub-circuit, so a chain of sub-circuits lags the input by one sample per link. The comparison
 * helper copies that staging by hand for the reference solvers. Other cases cover component
 * conversion, reset, and agreement between the baseline and AVX2 forms of the step.
 */
#include "ReferencePreamp.h"

#include "amp/preamp/BrelanzaTollanOverdrivePreampA.h"
#include "amp/preamp/BrelanzaTollanOverdrivePreampB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Corvane;

namespace
{
// The documented quiescent voltages are given to about a nanovolt; a solve started on them
// settles within a few nanovolts.
constexpr double kRestTolerance = 5e-9;

template <typename Solver>
std::unique_ptr<Solver> makeSolver(float rate)
{
    auto s = std::make_unique<Solver>(rate);
    s->configureCircuit();
    return s;
}

template <typename Solver>
void expectAtRest(const Solver& s, double tolerance)
{
    for (int n = 0; n < 10; ++n)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(s.nodeValues[n][k], s.operatingPoint[n][k], tolerance) << "node " << n << " sub-circuit " << k;
}
} // namespace

TEST(PreampSolver, ResistancesBecomeConductancesAndOpenPositionsZero)
{
    // Built directly rather than through makeSolver: configureCircuit must not have run, because
    // the last check expects sub-circuit 0 to hold zeros.
    BrelanzaTollanOverdrivePreampA s(192000.f);
    double values[24];
    for (int p = 0; p < 24; ++p)
        values[p] = BrelanzaTollanOverdrivePreampA::componentValues[0][p];
    // The two values bracket the open-circuit cutoff: 1e8 ohm still conducts and becomes 1e-8,
    // while 9.99e8 ohm counts as open and becomes exactly zero. Supplies and capacitors are stored
    // unconverted.
    values[BrelanzaTollanOverdrivePreampA::Circuit::R8] = 1e8;
    values[BrelanzaTollanOverdrivePreampA::Circuit::R7] = 9.99e8;
    values[BrelanzaTollanOverdrivePreampA::Circuit::R9] = 1.0;
    s.setSubCircuit(1, values);
    using C = BrelanzaTollanOverdrivePreampA::Circuit;
    EXPECT_DOUBLE_EQ(s.components[C::R8][1], 1e-8);
    EXPECT_EQ(s.components[C::R7][1], 0.0);
    EXPECT_EQ(s.components[C::R9][1], 1.0);
    EXPECT_DOUBLE_EQ(s.components[C::R1][1], 1.0 / 220000.0);
    EXPECT_EQ(s.components[C::VS1][1], 330.0);
    EXPECT_EQ(s.components[C::C14][1], 4.7e-10);
    EXPECT_EQ(s.components[C::R1][0], 0.0); // other sub-circuits untouched
}

TEST(PreampSolver, BothChannelsStayAtTheirOperatingPointsWithOneIterationPerStep)
{
    for (float rate : { 176400.f, 192000.f })
    {
        SCOPED_TRACE(rate);
        auto a = makeSolver<BrelanzaTollanOverdrivePreampA>(rate);
        auto b = makeSolver<BrelanzaTollanOverdrivePreampB>(rate);
        for (int i = 0; i < 2000; ++i)
        {
            a->processSample(0.0);
            b->step(0.0);
            b->handOver();
            // One iteration means the starting voltages already satisfied the stop test. A second
            // one at any sample would show the rest state drifting, even if the final voltages
            // still passed.
            ASSERT_EQ(a->lastIterations(), 1);
            ASSERT_EQ(b->lastIterations(), 1);
        }
        expectAtRest(*a, kRestTolerance);
        expectAtRest(*b, kRestTolerance);
    }
}

TEST(PreampSolver, ResetReturnsToRestAndClearsTheNodeTable)
{
    auto a = makeSolver<BrelanzaTollanOverdrivePreampA>(192000.f);
    for (int i = 0; i < 500; ++i)
        a->processSample(2.0 * std::sin(i * 0.05));
    // Plants a value in a staged input, so the zero seen after the reset must come from the reset
    // itself.
    a->inputStaging[1] = 3.0;
    a->reset();
    for (int n = 0; n < 10; ++n)
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(a->nodeValues[n][k], 0.0);
    EXPECT_EQ(a->inputStaging[1], 0.0);
    // The reset leaves the node table at zero, not at the operating point, so one step has to run
    // before the rest voltages can be read back from it.
    a->step(0.0);
    EXPECT_EQ(a->lastIterations(), 1);
    expectAtRest(*a, kRestTolerance);
}

// The fast solver against the plain one, sample by sample through the whole pipeline.
template <typename Solver>
void compareWithReference(double amplitude, double frequency, float rate, bool withBleed)
{
    using Circuit = typename Solver::Circuit;
    auto fast = makeSolver<Solver>(rate);
    // Each sub-circuit gets its own scalar solver; nothing links them except the staged array
    // below.
    std::unique_ptr<ReferenceSubCircuit<Circuit>> ref[4];
    for (int k = 0; k < 4; ++k)
        ref[k] = std::make_unique<ReferenceSubCircuit<Circuit>>(Solver::componentValues[k], Solver::operatingPoints[k], rate);

    // Without a bleed, staged[3] is never written and stays 0, so sub-circuit 3 runs on silence;
    // with one, sub-circuit 3 follows sub-circuit 2.
    const int pipeline = Circuit::hasBleed ? 3 : 2; // sub-circuits fed by their predecessor
    double staged[4] = { 0, 0, 0, 0 };
    double worst = 0.0;
    for (int i = 0; i < 3000; ++i)
    {
        const double x = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        const double bleed = withBleed ? 0.3 * std::sin(2.0 * M_PI * 700.0 * i / rate) : 0.0;
        // The bleed has to be staged before the step that uses it. Being discarded at compile
        // time, the call also lets solvers without a bleed omit the method.
        if constexpr (Circuit::hasBleed)
            fast->stageBleed(bleed);
        fast->step(x);
        fast->handOver();
        staged[0] = x;
        for (int k = 0; k < 4; ++k)
            ref[k]->step(staged[k], k == 2 ? bleed : 0.0);
        // Node 5 is staged only after all four references have stepped, so each link delays by one
        // sample: input from sample i reaches sub-circuit 1 at i + 1 and sub-circuit 2 at i + 2.
        // Staging inside the loop above would remove that delay.
        for (int k = 1; k <= pipeline; ++k)
            staged[k] = ref[k - 1]->node(5);
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 10; ++n)
            {
                const double e = std::abs(fast->nodeValues[n][k] - ref[k]->node(n));
                worst = std::max(worst, e);
                // A NaN fails this check too, although std::max would skip it. The assertion
                // leaves only this helper, so a later comparison in the same test still runs.
                ASSERT_LT(e, 2e-3) << "sample " << i << " node " << n << " sub-circuit " << k;
            }
    }
    testing::Test::RecordProperty("worst", std::to_string(worst));
}

TEST(PreampSolver, ChannelZeroMatchesAPlainDenseSolve)
{
    compareWithReference<BrelanzaTollanOverdrivePreampA>(0.05, 1000.0, 192000.f, false);
    compareWithReference<BrelanzaTollanOverdrivePreampA>(1.5, 220.0, 176400.f, false);
}

TEST(PreampSolver, ChannelOneMatchesAPlainDenseSolveWithAndWithoutBleed)
{
    compareWithReference<BrelanzaTollanOverdrivePreampB>(0.05, 1000.0, 192000.f, false);
    compareWithReference<BrelanzaTollanOverdrivePreampB>(1.5, 220.0, 176400.f, true);
}

TEST(PreampSolver, BaselineAndVectorBuildsOfTheStepAgree)
{
    if (!hasAvx2AndFma)
        GTEST_SKIP() << "no AVX2 on this processor";
    auto a = makeSolver<BrelanzaTollanOverdrivePreampB>(192000.f);
    auto b = makeSolver<BrelanzaTollanOverdrivePreampB>(192000.f);
    for (int i = 0; i < 4000; ++i)
    {
        const double x = 2.0 * std::sin(2.0 * M_PI * 440.0 * i / 192000.0);
        // Each solver hands over its own results, so rounding differences travel down the chain
        // and are part of what the bound must cover.
        a->stepBaseline(x);
        b->stepAvx2(x);
        a->handOver();
        b->handOver();
        // Fused multiply-adds round differently; both stop within the 1 mV tolerance.
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 10; ++n)
                ASSERT_NEAR(a->nodeValues[n][k], b->nodeValues[n][k], 2e-3) << i << " " << n << " " << k;
    }
}
