/*
 * Holds a triode stage with an unbypassed cathode resistor against figures reached by a separate
 * route. plateLaw and quiescentCurrent solve the bias by bisection, build makes a stage from one
 * of the records, and the tests compare its operating point, small-signal gain and impedances with
 * the results. Further tests cover silence, reset, block processing and a record that yields no
 * curve. Node 0 takes the output at the plate, which inverts, and node 1 at the cathode, which
 * does not.
 */
#include "amp/devices/TubeModelSets.h"
#include "amp/stages/UnbypassedCathodeTriodeStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Corvane;

namespace
{
// The first, third and fourth figures are the supply, the plate resistor and the cathode resistor:
// 330 - 0.9408697e-3 * 1e5 gives the plate's 235.913 V, and 0.9408697e-3 * 2200 the cathode's
// 2.0699 V.
const TriodeStageRecord kStage1 { 330, 1000, 1e5, 2200, 2.5e6, 1e12, 0, 2.2e-8, 0 };
const TriodeStageRecord kStage2 { 355, 40000, 2.2e5, 10000, 9.99e8, 1e12, 0, 1.15e-6, 2.2e-9 };
const TriodeStageRecord kStage3 { 355, 1000, 2.2e5, 2200, 1e6, 1e12, 0, 2.2e-8, 0 };

// The law's constants come from the product's own record, so these tests check how the stage
// solves its circuit and not the constants themselves.
const TriodePlateRecord& plate = TubeModelSets::scalarPlateRecord;

double plateLaw(double Vgk, double Vpk)
{
    const double D = plate.c1 * Vgk + plate.c5 + Vpk;
    // At cutoff D is zero or negative. A negative base raised to 1.5 would give NaN, so the
    // current is set to zero there.
    return D > 0 ? Vpk / (plate.c3 + Vpk) * (plate.c2 * Vgk + plate.c4) * std::pow(D, 1.5) : 0.0;
}

// Quiescent current of the grounded-grid bias by bisection: Ip = law(-Ip*Rk, Vb - Ip*(Rp + Rk)).
double quiescentCurrent(const TriodeStageRecord& r)
{
    // The upper bound is the current that would drop the whole supply across the plate resistor,
    // 3.3 mA for kStage1. 200 halvings shrink that bracket far below the resolution of a double,
    // so no stopping test is needed.
    double lo = 0.0, hi = r.Vb / r.Rp;
    for (int i = 0; i < 200; ++i)
    {
        // The conditional picks which bound to overwrite: where the law yields more than mid, the
        // balance lies higher and lo moves up.
        const double mid = 0.5 * (lo + hi);
        (plateLaw(-mid * r.Rk, r.Vb - mid * (r.Rp + r.Rk)) > mid ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

std::unique_ptr<UnbypassedCathodeTriodeStage> build(const TriodeStageRecord& r, int node, double fs = 96000.0)
{
    return std::make_unique<UnbypassedCathodeTriodeStage>(TubeModelSets::get().triode, r, node, fs);
}
} // namespace

TEST(TriodeStage, StageOneQuiescentPointAndCurveExtent)
{
    const auto s = build(kStage1, 0);
    const TriodeOperatingPoint& Q = s->getQuiescentPoint();
    const double Ip = quiescentCurrent(kStage1);
    EXPECT_NEAR(Q.Ip, Ip, 1e-11);
    EXPECT_NEAR(Q.Vk, Ip * kStage1.Rk, 1e-6);
    EXPECT_NEAR(Q.Vp, kStage1.Vb - Ip * kStage1.Rp, 1e-6);
    // The documented figures.
    EXPECT_NEAR(Q.Vk, 2.069913, 1e-6);
    EXPECT_NEAR(Q.Vp, 235.913034, 1e-6);
    EXPECT_NEAR(Q.Ip, 0.9408697e-3, 1e-10);
    EXPECT_EQ(Q.Vg, 0.0);

    ASSERT_TRUE(s->hasTransferCurve());
    EXPECT_NEAR(s->getLowerDriveLimit(), -4.4, 0.25);
    EXPECT_GT(s->getUpperDriveLimit(), kStage1.Vb);
    EXPECT_NEAR(s->getTransferCurve()->getNumKnots(), 3345, 3);
}

TEST(TriodeStage, SilenceGivesSilenceFromTheFirstSampleAndAfterReset)
{
    for (const auto& [record, node] : { std::pair { kStage1, 0 }, std::pair { kStage2, 1 }, std::pair { kStage3, 0 } })
    {
        auto s = build(record, node);
        for (int i = 0; i < 100; ++i)
            ASSERT_NEAR(s->processSample(0.0), 0.0, 1e-5);
        // A loud sine moves the stage away from rest, so the checks after reset would fail if any
        // of that state were left.
        for (int i = 0; i < 1000; ++i)
            s->processSample(std::sin(i * 0.1));
        s->reset();
        EXPECT_NEAR(s->processSample(0.0), 0.0, 1e-5);
        EXPECT_EQ(s->getOperatingPoint().Vp, s->getQuiescentPoint().Vp);
    }
}

TEST(TriodeStage, SmallSignalGainMatchesTheLinearisedCircuit)
{
    for (const auto& [record, node] : { std::pair { kStage1, 0 }, std::pair { kStage3, 0 }, std::pair { kStage2, 1 } })
    {
        SCOPED_TRACE(record.Rp);
        const double fs = 96000.0;
        auto s = build(record, node, fs);
        // Small-signal parameters of the model at the stage's own quiescent point.
        const double Ip = quiescentCurrent(record);
        const double Vk = Ip * record.Rk, Vpk = record.Vb - Ip * record.Rp - Vk;
        const double h = 1e-5;
        // Central differences around the bias give the slopes against grid and plate voltage;
        // their ratio is the amplification factor at this very point.
        const double gm = (plateLaw(-Vk + h, Vpk) - plateLaw(-Vk - h, Vpk)) / (2 * h);
        const double ga = (plateLaw(-Vk, Vpk + h) - plateLaw(-Vk, Vpk - h)) / (2 * h);
        const double mu = gm / ga, ra = 1.0 / ga;
        const double RL = record.Rp * record.RLp / (record.Rp + record.RLp);
        // Unbypassed cathode: -mu*RL/(RL + ra + (mu+1)Rk) at the plate, mu*Rk/(...) at the cathode.
        const double expected = node == 0 ? -mu * RL / (RL + ra + (mu + 1) * record.Rk) * s->getOutputScale()
                                          : mu * record.Rk / (RL + ra + (mu + 1) * record.Rk) * s->getOutputScale();
        const double f = 1000.0, amplitude = 1e-3;
        // The sum of x * y over the sum of x * x is the gain in phase with the input, sign
        // included, so a plate output that failed to invert would not pass. The first half second
        // is left out to let the stage settle.
        double num = 0.0, den = 0.0;
        for (int i = 0; i < int(fs); ++i)
        {
            const double x = amplitude * std::sin(2 * M_PI * f * i / fs);
            const double y = s->processSample(x);
            if (i > int(fs) / 2)
                num += x * y, den += x * x;
        }
        // Grid-plate coupling and the 10 Hz blocker are outside the linearised figure: 1 %.
        EXPECT_NEAR(num / den, expected, 0.01 * std::abs(expected));
    }
}

TEST(TriodeStage, CathodeOutputScaleIsUnityBehindTheHighLoad)
{
    const auto s = build(kStage2, 1);
    EXPECT_NEAR(s->getOutputScale(), 1.0, 1e-8);
    EXPECT_EQ(s->getOutputImpedance(), s->getOutputImpedance());
    const double mu = TubeModelSets::scalarPlateRecord.c1, rp = 62500.0;
    // Seen from the cathode, the resistances on the plate side are divided by mu + 1; seen from
    // the plate, the cathode resistor is multiplied by it.
    const double R2 = (rp + kStage2.Rp) / (mu + 1);
    EXPECT_NEAR(s->getOutputImpedance(), kStage2.Rk * R2 / (kStage2.Rk + R2), 1e-9);
    const auto p = build(kStage1, 0);
    const double R1 = kStage1.Rk * (mu + 1) + rp;
    EXPECT_NEAR(p->getOutputImpedance(), kStage1.Rp * R1 / (kStage1.Rp + R1), 1e-9);
    EXPECT_NEAR(p->getGain(), mu * kStage1.Rp / ((mu + 1) * kStage1.Rk + kStage1.Rp + rp), 1e-12);
    EXPECT_NEAR(p->getInputCapacitance(), (p->getGain() + 1) * 2.4e-12 + 2.3e-12, 1e-24);
}

TEST(TriodeStage, BlockInPlaceMatchesSampleBySample)
{
    auto a = build(kStage1, 0);
    auto b = build(kStage1, 0);
    double buffer[256], expected[256];
    for (int i = 0; i < 256; ++i)
        buffer[i] = 3.0 * std::sin(i * 0.07) - 1.0;
    // The expected values must be taken first, since the block call overwrites the buffer it reads
    // from.
    for (int i = 0; i < 256; ++i)
        expected[i] = a->processSample(buffer[i]);
    b->processBlock(buffer, buffer, 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(buffer[i], expected[i]) << i;
    // A count of zero or less asks for no samples, and the call has only to return.
    b->processBlock(buffer, buffer, 0);
    b->processBlock(buffer, buffer, -3);
}

TEST(TriodeStage, RecordWithoutAUsableCurveIsRefusedAndSilent)
{
    // A negative supply skips both sweeps: a single knot, which cannot make a curve.
    const TriodeStageRecord bad { -10, 1000, 1e5, 2200, 2.5e6, 1e12, 0, 0, 0 };
    auto s = build(bad, 0);
    EXPECT_FALSE(s->hasTransferCurve());
    for (double x : { 0.0, 1.0, -5.0, 100.0 })
        EXPECT_EQ(s->processSample(x), 0.0);
}
