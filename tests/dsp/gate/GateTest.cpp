/*
 * Checks the gate core and its envelope detector against closed-form one-pole curves. After n
 * samples above the threshold the gain must be 1 - (1 - c)^n, and on silence it must shrink by (1
 * - c) per sample, where c follows from the sample rate and the time in milliseconds. The tests
 * drive the gate with a constant-magnitude signal and read the gain back as output divided by
 * input. Gain carries over between calls until reset() clears it, so several tests build on the
 * state left by an earlier feed.
 */
#include "dsp/gate/Gate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvane
{
namespace
{
// The law's coefficient, computed here from its definition.
double coefficient(double fs, double ms)
{
    return 1.0 - std::exp(-1000.0 / (fs * ms));
}

// Feeds n samples of magnitude a with alternating sign; returns the last output / input.
double feed(Gate<double>& gate, double a, int n)
{
    // The division yields the gain directly, whatever the sign of the sample, and needs a nonzero
    // a. The gate is not reset here, so successive calls continue one envelope.
    double ratio = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = (i % 2 == 0) ? a : -a;
        ratio = gate.processSample(x) / x;
    }
    return ratio;
}

TEST(EnvelopeDetector, CoversSixtyThreePercentOfAStepInOneTimeConstant)
{
    // 10 ms at 44100 Hz is 441 samples, so the loop below runs for one time constant and ends near
    // 1 - 1/e = 0.632. The input of -1 shows that the detector follows the magnitude.
    EnvelopeDetector<double> detector(44100.0f, 10.0);
    EXPECT_NEAR(detector.getCoefficient(), 0.002265004693079553, 1e-15);
    double y = 0.0;
    for (int i = 0; i < 441; ++i)
        y = detector.processSampleAbs(-1.0);
    EXPECT_NEAR(y, 1.0 - std::pow(1.0 - coefficient(44100.0, 10.0), 441), 1e-12);
    EXPECT_NEAR(y, 1.0 - std::exp(-1.0), 1e-3);

    double external = 0.0;
    // This form advances the caller's state: from 0 towards 1 it moves by the coefficient. The
    // detector's own state has to stay at y.
    detector.processStep(1.0, external);
    EXPECT_DOUBLE_EQ(external, detector.getCoefficient());
    EXPECT_DOUBLE_EQ(detector.getState(), y);

    // A zero time means the output follows at once, so the coefficient is exactly 1.
    detector.setTime(0.0);
    EXPECT_EQ(detector.getCoefficient(), 1.0);
    detector.setSampleRate(48000.0f);
    detector.setTime(10.0);
    EXPECT_NEAR(detector.getCoefficient(), coefficient(48000.0, 10.0), 1e-15);
}

struct LevelCase
{
    const char* name;
    double levelDb;
    bool opens;
};

class GateAttenuation : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(GateAttenuation, FollowsTheAttackCurveAboveTheThresholdOnly)
{
    const LevelCase& c = GetParam();
    constexpr double fs = 44100.0;
    Gate<double> gate;
    gate.setSampleRate(static_cast<float>(fs));
    gate.setThreshold(-40.0);
    gate.setTimes(5.0, 50.0);
    const double a = std::pow(10.0, c.levelDb / 20.0);
    const double ca = coefficient(fs, 5.0);

    // 5 ms is 220.5 samples, so the counts run from the first sample past one time constant, at
    // 221, to a gate that is almost fully open.
    for (int n : { 1, 100, 221, 1000, 5000 })
    {
        // Without the reset each run would start from the previous gain, and n would no longer be
        // the exponent.
        gate.reset();
        const double expected = c.opens ? 1.0 - std::pow(1.0 - ca, n) : 0.0;
        EXPECT_NEAR(feed(gate, a, n), expected, 1e-12) << n << " samples";
    }
}

INSTANTIATE_TEST_SUITE_P(Gate, GateAttenuation,
                         ::testing::Values(LevelCase { "WellBelow", -60.0, false },
                                           LevelCase { "JustBelow", -40.1, false },
                                           LevelCase { "ExactlyAtClosed", -40.0, false },
                                           LevelCase { "JustAbove", -39.9, true },
                                           LevelCase { "Loud", -6.0, true },
                                           LevelCase { "FullScale", 0.0, true }),
                         [](const auto& info) { return info.param.name; });

TEST(Gate, ReleasesAlongTheDecayCurveOnSilence)
{
    constexpr double fs = 48000.0;
    Gate<double> gate;
    gate.setSampleRate(static_cast<float>(fs));
    gate.setThreshold(-90.0);
    gate.setTimes(1.0, 20.0);
    // The attack of 1 ms is 48 samples, so 4800 samples are a hundred time constants and the gate
    // is open before the release begins.
    const double open = feed(gate, 0.5, 4800);
    const double cr = coefficient(fs, 20.0);
    for (int n = 1; n <= 2000; ++n)
        gate.processSample(0.0);
    // 20 ms is 960 samples, so 2000 samples of silence leave about e^-2.08, or 12 percent, of the
    // gain.
    EXPECT_NEAR(gate.getGain(), open * std::pow(1.0 - cr, 2000), 1e-12);
    EXPECT_DOUBLE_EQ(gate.getLastGain(), gate.getGain());
}

TEST(Gate, NeverOpensAtExactlyTheThreshold)
{
    // Threshold 0 dB is linear 1.0 and the comparison is strict.
    Gate<double> gate;
    gate.setThreshold(0.0);
    EXPECT_EQ(feed(gate, 1.0, 10000), 0.0);
    EXPECT_GT(feed(gate, 1.0001, 10), 0.0);
}

TEST(Gate, OpensAtTheNinetyDecibelSettingOnTheSmallestSignal)
{
    Gate<double> gate;
    gate.setThreshold(-90.0);
    // 10^(-90/20) is about 3.162e-5; the two amplitudes below lie just under and just over it.
    EXPECT_NEAR(gate.getThresholdLinear(), 3.1622776601683795e-5, 1e-18);
    EXPECT_EQ(feed(gate, 3.16e-5, 100), 0.0);
    EXPECT_GT(feed(gate, 3.17e-5, 100), 0.0);
}

TEST(Gate, AttackOfFiveMillisecondsPassesOneTimeConstantBetween220And221Samples)
{
    Gate<double> gate;
    gate.setAttackTime(5.0);
    EXPECT_NEAR(gate.getAttackDetector().getCoefficient(), 0.004524879, 1e-9);
    gate.setThreshold(-20.0);
    // One time constant is 220.5 samples, where the gain is 0.63212. The second feed adds the
    // 221st sample to the same envelope, so the two readings enclose that value.
    EXPECT_NEAR(feed(gate, 0.5, 220), 0.63129, 1e-5);
    EXPECT_NEAR(feed(gate, 0.5, 1), 0.63295, 1e-5);
}

TEST(Gate, ResetMidNoteSilencesAtOnceThenReopens)
{
    Gate<double> gate;
    gate.setThreshold(-40.0);
    feed(gate, 0.5, 5000);
    const double lastGain = gate.getLastGain();
    gate.reset();
    EXPECT_EQ(gate.getGain(), 0.0);
    // reset() clears the gain in use but not the last reported one.
    EXPECT_EQ(gate.getLastGain(), lastGain);
    EXPECT_NEAR(gate.processSample(0.5), 0.5 * gate.getAttackDetector().getCoefficient(), 1e-15);
}

TEST(Gate, KeySignalDecidesWhileTheOtherSignalIsScaled)
{
    Gate<double> gate;
    gate.setThreshold(-40.0);
    const double ca = gate.getAttackDetector().getCoefficient();
    const double cr = gate.getReleaseDetector().getCoefficient();
    // The first argument is compared with the threshold and the second is scaled. The gain moves
    // before it is applied, so the first output already has one attack step.
    EXPECT_NEAR(gate.processSample(1.0, 0.25), 0.25 * ca, 1e-15);
    // Two attack steps from zero: ca, then ca of the remaining 1 - ca.
    const double g1 = ca + (1.0 - ca) * ca;
    EXPECT_NEAR(gate.processSample(1.0, 0.25), 0.25 * g1, 1e-15);
    EXPECT_NEAR(gate.processSample(0.0, 0.25), 0.25 * g1 * (1.0 - cr), 1e-15);
}

TEST(Gate, RateChangeKeepsTheGainAndRecomputesBothCoefficients)
{
    Gate<double> gate;
    gate.setThreshold(-40.0);
    feed(gate, 0.5, 300);
    const double g = gate.getGain();
    gate.setSampleRate(96000.0f);
    EXPECT_EQ(gate.getGain(), g);
    // The times were never set, so the core's initial 10 ms attack and 100 ms release apply at the
    // new rate.
    EXPECT_NEAR(gate.getAttackDetector().getCoefficient(), coefficient(96000.0, 10.0), 1e-15);
    EXPECT_NEAR(gate.getReleaseDetector().getCoefficient(), coefficient(96000.0, 100.0), 1e-15);
}
} // namespace
} // namespace Corvane
