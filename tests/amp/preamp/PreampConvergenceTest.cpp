#include "amp/preamp/BrelanzaTollanOverdrivePreampA.h"
#include "amp/preamp/BrelanzaTollanOverdrivePreampB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Corvane;

namespace
{
struct SweepCase
{
    double frequency;
    double dBFS; // 0 dBFS = 1 V at the grid of the first triode
    double taper;
    float rate;
};

// Sines from 80 Hz to 8 kHz up to +12 dBFS, with the pot low, centred and full.
const SweepCase kSweep[] = {
    { 80.0, 12.0, 1.0, 192000.f },   { 80.0, 0.0, 0.094, 176400.f }, { 250.0, 12.0, 0.5, 176400.f },
    { 1000.0, -20.0, 0.03, 192000.f }, { 1000.0, 12.0, 1.0, 176400.f }, { 3000.0, 6.0, 1.0, 192000.f },
    { 8000.0, 12.0, 1.0, 192000.f },  { 8000.0, 12.0, 0.0, 176400.f },  { 8000.0, -6.0, 0.094, 176400.f },
    { 80.0, -20.0, 0.094, 192000.f }, { 8000.0, -26.0, 0.094, 176400.f },
};

// A step that gives up has run 1151 iterations (seven restarts); one that converged has fewer.
constexpr int kGiveUp = 1151;

template <typename Solver>
void sweep(void (Solver::*setPot)(double))
{
    for (const SweepCase& c : kSweep)
    {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.dBFS << " dBFS, pot " << c.taper << ", " << c.rate);
        auto s = std::make_unique<Solver>(c.rate);
        s->configureCircuit();
        (s.get()->*setPot)(c.taper);
        const double amplitude = std::pow(10.0, c.dBFS / 20.0);
        const int n = int(c.rate / 20);
        long total = 0;
        for (int i = 0; i < n; ++i)
        {
            const double out = s->processSample(amplitude * std::sin(2.0 * M_PI * c.frequency * i / c.rate));
            total += s->lastIterations();
            ASSERT_LT(s->lastIterations(), kGiveUp) << "sample " << i;
            ASSERT_TRUE(std::isfinite(out)) << "sample " << i;
            ASSERT_FALSE(s->lastStepFailed()) << "sample " << i;
        }
        // A guitar's ordinary level and range at the grid: two or three iterations a step.
        // (Treble at the same level drives the high-gain channel into hard square waves, whose
        // edges cost restarts.)
        if (c.dBFS <= -20.0 && c.frequency <= 1000.0)
        {
            EXPECT_LE(double(total) / n, 3.0);
        }
    }
}
} // namespace

namespace Corvane
{
// Channel 1 as the amplifier drives it, with its bleed input held at 0.
class ChannelOneForTest : public BrelanzaTollanOverdrivePreampB
{
public:
    using BrelanzaTollanOverdrivePreampB::BrelanzaTollanOverdrivePreampB;
    double processSample(double x) noexcept
    {
        step(x);
        return handOver();
    }
};
} // namespace Corvane

TEST(PreampConvergence, ChannelZeroConvergesWithinItsBudgetOverTheDriveSweep)
{
    sweep<BrelanzaTollanOverdrivePreampA>(&BrelanzaTollanOverdrivePreampA::setDrive);
}

TEST(PreampConvergence, ChannelOneConvergesWithinItsBudgetOverTheDriveSweep)
{
    sweep<ChannelOneForTest>(&ChannelOneForTest::setOverdrive);
}

TEST(PreampConvergence, NonFiniteInputGivesUpAtOnceAndRestartsFromRest)
{
    const double poison[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() };
    for (double bad : poison)
    {
        SCOPED_TRACE(bad);
        BrelanzaTollanOverdrivePreampA a(192000.f);
        a.configureCircuit();
        for (int i = 0; i < 200; ++i)
            a.processSample(0.5 * std::sin(i * 0.03));
        EXPECT_EQ(a.processSample(bad), 0.0);
        EXPECT_TRUE(a.lastStepFailed());
        EXPECT_LE(a.lastIterations(), 1);
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(a.nodeValues[n][2], 0.0);

        // The next sample starts from the operating point: silence stays silence.
        EXPECT_NEAR(a.processSample(0.0), 0.0, 1e-8);
        EXPECT_FALSE(a.lastStepFailed());
        EXPECT_EQ(a.lastIterations(), 1);

        BrelanzaTollanOverdrivePreampB b(192000.f);
        b.configureCircuit();
        b.stageBleed(bad);
        b.step(0.1);
        EXPECT_TRUE(b.lastStepFailed());
        EXPECT_EQ(b.handOver(), 0.0);
    }
}

TEST(PreampConvergence, ADivergingSolveStopsAtOnceInsteadOfSpinning)
{
    // An absurd component value blows the update up; the step must not run to its limit.
    BrelanzaTollanOverdrivePreampA a(192000.f);
    a.configureCircuit();
    a.components[BrelanzaTollanOverdrivePreampA::Circuit::R2][0] = std::numeric_limits<double>::infinity();
    a.redesign();
    a.step(0.1);
    EXPECT_TRUE(a.lastStepFailed());
    EXPECT_LE(a.lastIterations(), 1);
}
