/*
 * Tests the whole pedal: the clipping circuit followed by an output filter whose volume glides to
 * its target. Small-signal behaviour is compared with a linear nodal model solved at single
 * frequencies, while clipping, knob laws, glide timing, rate changes and bad input are checked
 * from the samples or from the circuit and stage the pedal exposes. Several tests first run
 * silence and then reset, in that order, because a reset clears the circuit's past but leaves a
 * glide in progress running.
 */
#include "effects/pedals/rattus/RattusDistortion.h"

#include "effects/PedalTestSupport.h"
#include "effects/pedals/NodalReference.h"

#include <gtest/gtest.h>

#include <limits>

namespace Corvane
{
namespace
{
using Complex = std::complex<double>;

// Two straight lines that meet at 0.1 for x = 0.5 and reach 1.0 at x = 1. For x = 0.75 the result
// is 0.25 * 1.8 + 0.1 = 0.55.
double taper(double x)
{
    return x <= 0.5 ? 0.2 * x : (x - 0.5) * 1.8 + 0.1;
}

// The circuit linearised about rest (the rail limits do not conduct there),
// then the output high-pass of a 100 kOhm volume potentiometer.
Complex referenceResponse(double distortion, double filter, double volume, double hz, double fs)
{
    const Complex s = test::bilinearPoint(hz, fs);
    // Slope at c = 0 of the pair current 2 (Is sinh(k c) + gp c), where cosh is 1. It comes to
    // about 1.2e-6 S, or some 836 kOhm.
    const double pairG = 2.0 * (2.2727884799999996e-8 * 17.868908465311502 + 1.92e-7);
    // 0 vin, 1 n, 2 A, 3 B, 4 o, 5 c, 6 f
    test::NodalReference r(7, s);
    // Feedback parts run from the output 4 to the inverting input 1, and two series branches lead
    // from there to ground, written as -1. The gain and output conductance are those of the node
    // equations in the circuit test.
    r.opAmp(0, 1, 4, 1e6, 0.01);
    // The extra 1 ohm keeps the conductance finite when the taper gives 0.
    r.conductance(4, 1, 1.0 / (100000.0 * taper(distortion) + 1.0));
    r.capacitor(4, 1, 5e-9);
    r.conductance(1, 2, 1.0 / 560.0);
    r.capacitor(2, -1, 4.7e-6);
    r.conductance(1, 3, 1.0 / 47.0);
    r.capacitor(3, -1, 2.2e-6);
    r.conductance(4, 5, 1.0 / 1000.0);
    r.conductance(5, -1, pairG);
    r.conductance(5, 6, 1.0 / (100000.0 * taper(filter) + 1500.0));
    r.capacitor(6, -1, 3.3e-9);
    const double inputGain = distortion >= 0.5 ? 2.0 * distortion : 1.0;

    // Stopping short of both ends keeps either part of the potentiometer above zero: at volume 0,
    // w is 500 ohm and u is 99500 ohm.
    const double t = std::clamp(taper(volume), 0.005, 0.995);
    const double u = (1.0 - t) * 1e5, w = t * 1e5;
    const Complex den = 201.2002002 + s * (u * 0.0002012002002 + w * 0.0002012002002 + 4.43640445866404) +
                        s * s * (u * 4.42640444866404e-6 + w * 4.42640444866404e-6 + 0.000220000222200002);
    const Complex num = s * s * (4.40000444400004e-6 * w * 0.82);
    return inputGain * r.solve(6) * num / den;
}

// The 16384 samples outlast a volume move from 0.5 to 1, which takes 2476 samples at 192 kHz. With
// the reset coming last, a test starts with the volume at its target and the circuit at rest. A
// failed assertion leaves this helper, not the calling test.
void settle(RattusDistortion& p)
{
    test::run(p, std::vector<double>(1 << 14, 0.0));
    ASSERT_FALSE(p.getOutputStage().isGliding());
    p.reset();
}

TEST(RattusDistortion, LowLevelResponseFollowsTheLinearisedCircuit)
{
    struct Case
    {
        float distortion, filter, volume;
    };
    const Case cases[] = {{0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.25f}, {0.75f, 0.2f, 0.0f}};
    for (double fs : {176400.0, 192000.0})
        for (const Case& c : cases)
        {
            RattusDistortion p("Rattus", static_cast<float>(fs));
            p.setParameterValue(RattusDistortion::distortionParameter, c.distortion);
            p.setParameterValue(RattusDistortion::filterParameter, c.filter);
            p.setParameterValue(RattusDistortion::volumeParameter, c.volume);
            settle(p);
            // Small enough to keep the circuit linear: at full distortion the resistors allow a
            // gain of about 2300, and with the input gain of 2 that makes less than 0.5 mV, far
            // below the 56 mV (1 / k) over which the diode curve bends.
            const double amplitude = 1e-7;
            std::vector<double> x(1 << 18, 0.0);
            x[0] = amplitude;
            auto h = test::run(p, x);
            // Dividing by the impulse height gives the unit impulse response, whose transform can
            // be set directly against the transfer function.
            for (double& v : h)
                v /= amplitude;
            for (double hz : {30.0, 100.0, 1000.0, 4000.0, 12000.0})
            {
                const double measured = test::dB(std::abs(test::responseAt(h, hz, fs)));
                const double expected = test::dB(std::abs(referenceResponse(c.distortion, c.filter, c.volume, hz, fs)));
                EXPECT_NEAR(measured, expected, 0.1) << fs << " " << hz << " dist " << c.distortion;
            }
        }
}

TEST(RattusDistortion, SilenceFromRestIsExactlyZero)
{
    RattusDistortion p("Rattus", 176400.0f);
    // Zero voltages solve the node equations exactly, so no tolerance is needed and any start-up
    // offset would show.
    for (double y : test::run(p, std::vector<double>(2048, 0.0)))
        ASSERT_EQ(y, 0.0);
}

TEST(RattusDistortion, HighGainClipsAndHoldsItsPeak)
{
    const double fs = 176400.0;
    RattusDistortion p("Rattus", static_cast<float>(fs));
    p.setParameterValue(RattusDistortion::distortionParameter, 1.0f);
    p.setParameterValue(RattusDistortion::volumeParameter, 1.0f);
    settle(p);
    // The reset keeps charge left by one level from affecting the next, while the volume stays
    // settled. The peak is read from 0.25 s on, which leaves out the onset.
    auto peakOf = [&](double amplitude) {
        p.reset();
        const auto y = test::run(p, test::sine(amplitude, 440.0, fs, 88200));
        double peak = 0.0;
        for (std::size_t i = 44100; i < y.size(); ++i)
            peak = std::max(peak, std::abs(y[i]));
        return peak;
    };
    const double quietPeak = peakOf(1e-4);
    const double loudPeak = peakOf(0.5);
    // The input grows 5000 times, yet the output per volt must fall by more than 30 times; without
    // clipping both ratios would be equal.
    EXPECT_LT(loudPeak / 0.5, quietPeak / 1e-4 / 30.0);
    EXPECT_LT(peakOf(2.0), 1.2 * loudPeak);
}

// Below the op-amp's swing limits only the symmetric diode pair clips: odd
// harmonics, hardly any even ones.
TEST(RattusDistortion, DiodePairClipsSymmetrically)
{
    const double fs = 176400.0;
    RattusDistortion p("Rattus", static_cast<float>(fs));
    p.setParameterValue(RattusDistortion::volumeParameter, 1.0f);
    settle(p);
    const auto y = test::run(p, test::sine(2e-2, 440.0, fs, 88200));
    const double fundamental = test::amplitudeAt(y, 44100, 440.0, fs);
    // A curve with f(-v) = -f(v) makes no second harmonic, so 880 Hz has to stay under 0.5 % of
    // the fundamental. The third harmonic at 1320 Hz must pass 5 %, which proves that clipping
    // took place at all.
    EXPECT_LT(test::amplitudeAt(y, 44100, 880.0, fs), 0.005 * fundamental);
    EXPECT_GT(test::amplitudeAt(y, 44100, 1320.0, fs), 0.05 * fundamental);
}

// The swing limits begin to conduct at +3.2 V and -2.8 V and hold the op-amp
// output close to them.
TEST(RattusDistortion, OpAmpOutputStaysNearItsSwingLimits)
{
    const double fs = 176400.0;
    RattusDistortion p("Rattus", static_cast<float>(fs));
    p.setParameterValue(RattusDistortion::distortionParameter, 1.0f);
    const auto x = test::sine(1.0, 220.0, fs, 8000);
    double hi = -1e9, lo = 1e9;
    for (double v : x)
    {
        // One-sample blocks let the solver state be read after each sample. Entry 3 is the op-amp
        // output node, ahead of the output stage, so the volume has no part in the result.
        test::run(p, std::vector<double>(1, v));
        hi = std::max(hi, p.getCircuit().previous[3]);
        lo = std::min(lo, p.getCircuit().previous[3]);
    }
    EXPECT_GT(hi, 3.2);
    // At 3.8 V the limit is 0.6 V past its threshold, where the model draws 80000 * 0.36 = 28800
    // A.
    EXPECT_LT(hi, 3.8);
    EXPECT_LT(lo, -2.8);
    EXPECT_GT(lo, -3.4);
}

TEST(RattusDistortion, KnobsSetComponentValues)
{
    struct Case
    {
        float v;
        double feedback, inputGain;
    };
    // Feedback is 100000 times the taper plus 1, so 0.75 gives 55001. The input gain stays at 1 up
    // to halfway and is twice the knob value from there, 1.5 at 0.75.
    const Case cases[] = {{0.0f, 1.0, 1.0}, {0.25f, 5001.0, 1.0}, {0.5f, 10001.0, 1.0}, {0.75f, 55001.0, 1.5},
                          {1.0f, 100001.0, 2.0}};
    RattusDistortion p("Rattus", 44100.0f);
    for (const Case& c : cases)
    {
        p.setParameterValue(RattusDistortion::distortionParameter, c.v);
        EXPECT_NEAR(1.0 / p.getCircuit().feedbackConductance, c.feedback, 1e-3) << c.v;
        EXPECT_EQ(p.getCircuit().inputGain, c.inputGain) << c.v;
    }
    // The same taper with 1500 ohm in series: 0.5 gives 10000 + 1500.
    const std::pair<float, double> filter[] = {{0.0f, 1500.0}, {0.5f, 11500.0}, {1.0f, 101500.0}};
    for (auto [v, ohms] : filter)
    {
        p.setParameterValue(RattusDistortion::filterParameter, v);
        EXPECT_NEAR(1.0 / p.getCircuit().filterConductance, ohms, 1e-3);
    }
}

TEST(RattusDistortion, VolumeEndsKeepAFiniteHighFrequencyGain)
{
    const std::pair<float, double> cases[] = {{0.0f, 0.004074}, {0.5f, 0.08147}, {1.0f, 0.8106}};
    for (auto [v, gain] : cases)
    {
        RattusDistortionOutputFilter f(44100.0f);
        f.setParameter(0, v, true);
        // Towards high frequencies the s squared terms outweigh the others, so their ratio is the
        // limiting gain. At volume 0 that is 4.4e-6 * 500 * 0.82 over about 0.443, or 0.00407.
        const double ratio = f.getAnalogNumerator()[2] / f.getAnalogDenominator()[2];
        EXPECT_NEAR(ratio, gain, gain * 1e-3) << v;
    }
}

TEST(RattusDistortion, VolumeGlidesOnePercentPerUpdate)
{
    for (float fs : {44100.0f, 96000.0f})
    {
        RattusDistortion p("Rattus", fs);
        test::run(p, std::vector<double>(16, 0.0));
        p.setParameterValue(RattusDistortion::volumeParameter, 1.0f);
        const int interval = p.getOutputStage().getUpdateInterval();
        // With an update every second sample, the glide takes 1238 samples at 96 kHz against 619
        // at 44.1 kHz.
        EXPECT_EQ(interval, fs > 50000.0f ? 2 : 1);
        int samples = 0;
        // Single-sample runs show at which sample the glide ends; the cap stops the loop if it
        // does not end.
        while (p.getOutputStage().isGliding() && samples < 100000)
        {
            test::run(p, std::vector<double>(1, 0.0));
            ++samples;
        }
        // 619 updates of 1 % of the remaining distance bring 0.5 within 0.001 of 1.
        EXPECT_NEAR(samples, 619 * interval, interval) << fs;
        EXPECT_NEAR(p.getOutputStage().getFilter().getParameter(0), 1.0f, 0.001f);
    }
}

TEST(RattusDistortion, ResetLeavesAPendingGlideRunning)
{
    RattusDistortion p("Rattus", 44100.0f);
    test::run(p, std::vector<double>(16, 0.0));
    p.setParameterValue(RattusDistortion::volumeParameter, 1.0f);
    // About 100 updates bring the volume to roughly 0.82, so the reset falls inside the glide.
    test::run(p, std::vector<double>(100, 0.0));
    const float midway = p.getOutputStage().getFilter().getParameter(0);
    p.reset();
    EXPECT_TRUE(p.getOutputStage().isGliding());
    EXPECT_EQ(p.getOutputStage().getFilter().getParameter(0), midway);
    // At 44.1 kHz the update interval is one sample, so a single sample must already move the
    // value.
    test::run(p, std::vector<double>(1, 0.0));
    EXPECT_GT(p.getOutputStage().getFilter().getParameter(0), midway);
}

TEST(RattusDistortion, NonFiniteInputGivesFiniteOutputAndProcessingContinues)
{
    const double fs = 176400.0;
    RattusDistortion p("Rattus", static_cast<float>(fs));
    auto x = test::sine(0.05, 440.0, fs, 20000);
    x[50] = std::numeric_limits<double>::quiet_NaN();
    x[60] = -std::numeric_limits<double>::infinity();
    const auto y = test::run(p, x);
    EXPECT_TRUE(test::allFiniteAndBounded(y, 5.0));
    // A NaN kept in a capacitor or filter state would spoil the samples after it, so a clear 440
    // Hz level well past the bad input shows that the state recovered.
    EXPECT_GT(test::amplitudeAt(y, 10000, 440.0, fs), 1e-3);
}

TEST(RattusDistortion, EveryParameterSweptStaysFiniteAndBounded)
{
    for (double fs : {176400.0, 192000.0})
    {
        RattusDistortion p("Rattus", static_cast<float>(fs));
        const auto x = test::sine(3.0, 110.0, fs, 4000);
        // Nothing is reset between values: a run starts from the state the previous one left, and
        // a swept parameter stays at 0.3 while later ones move.
        for (int index = 1; index < RattusDistortion::numParameters; ++index)
            for (float v : {0.0f, 0.5f, 1.0f, 0.3f})
            {
                p.setParameterValue(index, v);
                ASSERT_TRUE(test::allFiniteAndBounded(test::run(p, x), 5.0)) << fs << " " << index << " " << v;
            }
    }
}

// The pedal runs the circuit and the output stage in one loop over each block;
// blocks of any size must give the circuit's samples through the gliding output
// stage, one after the other (up to rounding). The "Volume" glide takes the
// first 2476 samples here.
TEST(RattusDistortion, BlocksGiveTheCircuitThenTheOutputStage)
{
    const float fs = 192000.0f;
    RattusDistortion p("Rattus", fs);
    p.setParameterValue(RattusDistortion::distortionParameter, 0.8f);
    p.setParameterValue(RattusDistortion::filterParameter, 0.3f);
    p.setParameterValue(RattusDistortion::volumeParameter, 1.0f);

    RattusDistortionCircuit circuit(fs);
    // Copying the component values from the pedal limits this test to the processing path; the
    // knob laws are checked elsewhere.
    circuit.feedbackConductance = p.getCircuit().feedbackConductance.get();
    circuit.filterConductance = p.getCircuit().filterConductance.get();
    circuit.inputGain = p.getCircuit().inputGain.get();
    RattusDistortion::OutputStage stage(std::make_unique<RattusDistortionOutputFilter>(fs), 0.001f, 0.01f);
    // The two targets repeat the pedal's own course, a start at 0.5 and then a move to 1.0. The
    // stage ends a glide within 0.001 of the target and covers 0.01 of the remaining distance per
    // update.
    stage.setTarget(0, 0.5f);
    stage.setTarget(0, 1.0f);

    const auto x = test::sine(0.4, 110.0, fs, 12000);
    std::size_t at = 0;
    for (int i = 0; at < x.size(); ++i)
    {
        // One cycle of sizes covers 1026 samples. The glide ends at sample 2476, inside the third
        // block of 700, so the step from gliding to fixed has to work in mid-block.
        const std::size_t sizes[] = {1, 5, 64, 256, 700};
        const std::size_t chunk = std::min(sizes[i % 5], x.size() - at);
        const auto y = test::run(p, std::vector<double>(x.begin() + at, x.begin() + at + chunk));
        for (std::size_t j = 0; j < chunk; ++j)
        {
            const double expected = stage.processSample(circuit.process(x[at + j]));
            ASSERT_NEAR(y[j], expected, 1e-9) << at + j;
        }
        at += chunk;
    }
}

TEST(RattusDistortion, RateChangeKeepsTheCircuitState)
{
    RattusDistortion p("Rattus", 176400.0f);
    test::run(p, test::sine(0.2, 440.0, 176400.0, 500));
    const double state = p.getCircuit().previous[3];
    p.setSampleRate(192000.0f);
    EXPECT_EQ(p.getCircuit().previous[3], state);
    EXPECT_EQ(p.getCircuit().sampleRate, 192000.0);
    // The interval grows with the rate to keep the glide time similar: 2476 samples at 192 kHz
    // last 12.9 ms, 619 at 44.1 kHz last 14 ms.
    EXPECT_EQ(p.getOutputStage().getUpdateInterval(), 4);
}
} // namespace
} // namespace Corvane
