/*
 * Checks one overdrive channel against its own circuit and against fixed component values. The
 * reference solves the linearised circuit stage by stage with a nodal solver and multiplies the
 * stage responses, while the measured side takes the spectrum of a tiny impulse. Other tests drive
 * the channel hard, sweep its knobs, feed it non-finite samples and change its rate. A channel
 * keeps its filter and capacitor states between runs, so a test that needs a start from rest
 * resets it or builds a new one.
 */
#include "effects/pedals/zuza/ZuzaOverdrive.h"

#include "effects/PedalTestSupport.h"
#include "effects/pedals/NodalReference.h"

#include <gtest/gtest.h>

#include <limits>

namespace Corvane
{
namespace
{
using Complex = std::complex<double>;

// The tests fill this by position, so the order of the fields is part of every initialiser: gain,
// tone, presence, volume, the two switches, then HiGain.
struct Setting
{
    float gain, tone, presence, volume, switch1, switch2, hiGain;
};

void apply(ZuzaOverdrive& z, const Setting& s)
{
    z.setParameterValue(ZuzaOverdrive::gainParameter, s.gain);
    z.setParameterValue(ZuzaOverdrive::toneParameter, s.tone);
    z.setParameterValue(ZuzaOverdrive::presenceParameter, s.presence);
    z.setParameterValue(ZuzaOverdrive::volumeParameter, s.volume);
    z.setParameterValue(ZuzaOverdrive::switch1Parameter, s.switch1);
    z.setParameterValue(ZuzaOverdrive::switch2Parameter, s.switch2);
    z.setParameterValue(ZuzaOverdrive::hiGainModeParameter, s.hiGain);
}

// Small-signal conductance of a Shockley diode (Is, k, g) biased at v.
double diodeConductance(double Is, double k, double g, double v)
{
    // This is the derivative of Is * (exp(k * v) - 1) + g * v. At v = 0 the exponential is 1,
    // which leaves Is * k + g.
    return Is * k * std::exp(k * v) + g;
}

// The channel's circuit linearised about rest, from its schematic values.
Complex referenceResponse(const Setting& p, double hz, double fs)
{
    const Complex s = test::bilinearPoint(hz, fs);
    // At -2 V the exponential is about 4e-16, so the clamp diode contributes little more than its
    // parallel 1.92e-7 S.
    const double clampG = diodeConductance(2.2282239999999998e-8, 17.691988579516337, 1.92e-7, -2.0);
    // Two diodes back to back have the same slope at rest, so a pair counts twice: 2 * (1.805e-7 +
    // 1.92e-7) is about 7.45e-7 S.
    const double feedbackPairG = 2.0 * diodeConductance(2.2727884799999996e-8, 7.941737095694001, 1.92e-7, 0.0);
    const double shuntPairG = 2.0 * diodeConductance(2.2727884799999996e-8, 17.868908465311502, 1.92e-7, 0.0);
    const bool s1 = p.switch1 >= 0.5f;
    const bool s2 = p.switch2 >= 0.5f;

    const double R = 5000.0;
    // A first-order high-pass loaded by R: it is 0 at s = 0 and tends to 10000 / 10100, about
    // 0.99, at high frequencies.
    const Complex input = 10000.0002 * s / ((1000000.01 + R) + (0.0200000002 * R + 10000.0002) * s);

    // Gain stage: 0 vin, 1 n, 2 o, 3 A, 4 B.
    test::NodalReference g(5, s);
    // Nodes are numbered as in the comment above and -1 is ground. The input drives the op-amp
    // directly here, while the clipping stage grounds that terminal and takes its signal through a
    // resistor.
    g.opAmp(0, 1, 2, 1e6, 0.01);
    g.conductance(2, -1, 2.0 * clampG);
    // The gain knob adds to a fixed resistor that HiGain raises from 1k to 100k. Gain 0.5 gives
    // 51k normally and 150k in HiGain.
    g.conductance(2, 1, 1.0 / (100000.0 * p.gain + (p.hiGain >= 0.5f ? 100000.0 : 1000.0)));
    g.capacitor(2, 1, 100e-12);
    g.conductance(1, 4, 1.0 / 27000.0);
    g.conductance(1, 3, 1.0 / 33000.0);
    g.capacitor(3, 4, 10e-9);
    g.capacitor(4, -1, 10e-9);
    const Complex gainStage = g.solve(2);

    // Clipping stage: 0 vin, 1 n, 2 o, 3 c, 4 b.
    test::NodalReference c(5, s);
    c.capacitor(0, 3, 100e-9);
    // The same knob works the other way round here: more gain means less input resistance, from
    // 110k at 0 down to 10k at 1. Both changes raise the gain.
    c.conductance(3, 1, 1.0 / (100000.0 * (1.0 - p.gain) + 10000.0));
    c.opAmp(-1, 1, 2, 1e6, 0.01);
    c.conductance(2, 1, 1.0 / 220000.0);
    c.conductance(1, 4, 1.0 / 6800.0);
    c.capacitor(4, 2, 20e-12);
    // Switch 1 chooses where the diodes sit: a pair in the feedback path when on, clamps from the
    // output to ground when off. The two are exclusive.
    if (s1)
        c.conductance(4, 2, feedbackPairG);
    else
        c.conductance(2, -1, 2.0 * clampG);
    const Complex clippingStage = c.solve(2);

    // Tone stage: 0 vin, 1 A, 2 B, 3 C, 4 D, 5 E.
    test::NodalReference t(6, s);
    t.conductance(0, 1, 1.0 / 1000.0);
    if (s2)
        t.conductance(1, -1, shuntPairG);
    // The extra 1 ohm in each half of the pot keeps the conductance finite at the ends of the
    // travel. At tone 1 the upper half is 1 ohm and the lower 25001.
    t.conductance(1, 2, 1.0 / (25000.0 * (1.0 - p.tone) + 1.0));
    t.conductance(2, 3, 1.0 / (25000.0 * p.tone + 1.0));
    t.capacitor(3, -1, 10e-9);
    t.conductance(2, 4, 1.0 / 6800.0);
    t.conductance(4, -1, 1e-5);
    // A two-segment taper that meets at the middle: both branches give 0.1 at 0.5, hence 5001
    // ohms, and the upper one reaches 1 at full travel.
    const double presence = p.presence <= 0.5f ? 0.2 * p.presence : (p.presence - 0.5) * 1.8 + 0.1;
    t.conductance(4, 5, 1.0 / (50000.0 * presence + 1.0));
    t.capacitor(5, -1, 10e-9);
    const Complex toneStage = t.solve(4);

    // The volume taper also has two segments, meeting at 0.2 for a knob at 0.5. The lower half of
    // the knob covers a fifth of the track.
    const double v = p.volume <= 0.5f ? 0.4 * p.volume : (p.volume - 0.5) * 1.6 + 0.2;
    const double up = (1.0 - v) * 100000.0 + 1.0;
    const double low = v * 100000.0 + 1.0;
    // The lower part of the track is loaded by 333330 ohms in parallel. At volume 0.5 that makes
    // 20001 into about 18869, and 18869 / (80001 + 18869) is the 0.190845 expected in the
    // component test.
    const double wiper = low * 333330.0 / (low + 333330.0);
    // Each switch pair has its own make-up level in dB: +1.8 for Switch 1 alone, 0 for both, -1.3
    // for Switch 2 alone and -1.4 for neither.
    const double level = s1 ? (s2 ? 1.0 : std::pow(10.0, 1.8 / 20.0)) : std::pow(10.0, (s2 ? -1.3 : -1.4) / 20.0);
    return input * gainStage * clippingStage * toneStage * (wiper / (up + wiper)) * level;
}

// Starts from rest and divides by the amplitude, so the result is the response per unit input
// however small the impulse. It clears the states of the channel passed in but leaves its
// parameters alone.
std::vector<double> impulse(ZuzaOverdrive& z, double amplitude, int n)
{
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    x[0] = amplitude;
    z.reset();
    auto y = test::run(z, x);
    for (double& v : y)
        v /= amplitude;
    return y;
}

// At a low level the channel is its linearised circuit; trapezoidal capacitors
// make the digital response the analog one at the bilinear-mapped frequency.
TEST(ZuzaOverdrive, LowLevelResponseFollowsTheLinearisedCircuit)
{
    // The four rows cover the four combinations of the two switches, with HiGain off in the first
    // two and on in the last two.
    const Setting settings[] = {
        {0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 0.5f, 0.25f, 1.0f, 1.0f, 1.0f}, {0.25f, 0.75f, 0.2f, 0.75f, 0.0f, 1.0f, 1.0f},
    };
    for (double fs : {176400.0, 192000.0})
        for (const Setting& p : settings)
        {
            ZuzaOverdrive z("Zuza", static_cast<float>(fs));
            apply(z, p);
            // An amplitude of 1e-6 keeps the diodes on the straight part of their curves, where
            // the linearised reference holds. The 131072 samples last about 0.74 s at 176.4 kHz,
            // so that the low-frequency tail is captured too.
            const auto h = impulse(z, 1e-6, 1 << 17);
            for (double hz : {60.0, 200.0, 1000.0, 3000.0, 8000.0})
            {
                const double measured = test::dB(std::abs(test::responseAt(h, hz, fs)));
                const double expected = test::dB(std::abs(referenceResponse(p, hz, fs)));
                EXPECT_NEAR(measured, expected, 0.1) << fs << " Hz " << hz << " gain " << p.gain;
            }
        }
}

TEST(ZuzaOverdrive, SilenceFromRestIsExactlyZero)
{
    ZuzaOverdrive z("Zuza", 176400.0f);
    // Exact equality is intended: with states at zero, solving the diode equations may not leave
    // even a rounding residue.
    for (double y : test::run(z, std::vector<double>(4096, 0.0)))
        ASSERT_EQ(y, 0.0);
}

// A hard-driven symmetric circuit clips both half-waves alike: no DC and little
// second harmonic, and far less gain than at a low level.
TEST(ZuzaOverdrive, HighGainClipsSymmetrically)
{
    const double fs = 176400.0;
    for (float switch1 : {0.0f, 1.0f})
    {
        ZuzaOverdrive z("Zuza", static_cast<float>(fs));
        apply(z, {1.0f, 0.5f, 0.0f, 1.0f, switch1, 0.0f, 1.0f});
        const auto quiet = test::run(z, test::sine(1e-4, 440.0, fs, 88200));
        z.reset();
        const auto loud = test::run(z, test::sine(1.0, 440.0, fs, 88200));
        // Measuring starts after 0.25 s, when the start-up transient has passed. The remaining
        // 44100 samples hold 110 whole cycles of 440 Hz, 220 of 880 Hz and 330 of 1320 Hz, so the
        // harmonics do not leak into each other.
        const std::size_t from = 44100;
        const double smallGain = test::amplitudeAt(quiet, from, 440.0, fs) / 1e-4;
        const double largeGain = test::amplitudeAt(loud, from, 440.0, fs) / 1.0;
        // Twenty dB is a factor of ten: the loud signal must get less than a tenth of the quiet
        // one's gain.
        EXPECT_LT(test::dB(largeGain), test::dB(smallGain) - 20.0) << switch1;
        const double fundamental = test::amplitudeAt(loud, from, 440.0, fs);
        EXPECT_LT(test::amplitudeAt(loud, from, 880.0, fs), fundamental * 1e-2) << switch1;
        // Symmetric clipping creates odd harmonics, so the third has to be present. This also
        // guards against passing the second-harmonic check with a signal that is not clipped.
        EXPECT_GT(test::amplitudeAt(loud, from, 1320.0, fs), fundamental * 1e-2) << switch1;
        double hi = -1e9, lo = 1e9;
        for (std::size_t i = from; i < loud.size(); ++i)
        {
            hi = std::max(hi, loud[i]);
            lo = std::min(lo, loud[i]);
        }
        // The positive and negative peaks may differ by 2 % of the peak-to-peak swing, which
        // bounds both asymmetry and offset.
        EXPECT_NEAR(hi, -lo, 0.02 * (hi - lo)) << switch1;
        // Clipped: three times the drive barely raises the peak.
        z.reset();
        const auto louder = test::run(z, test::sine(3.0, 440.0, fs, 88200));
        double louderPeak = 0.0;
        for (std::size_t i = from; i < louder.size(); ++i)
            louderPeak = std::max(louderPeak, std::abs(louder[i]));
        EXPECT_LT(louderPeak, 1.2 * hi) << switch1;
    }
}

TEST(ZuzaOverdrive, ComponentValuesFollowTheKnobs)
{
    struct Case
    {
        float gain, hiGain;
        double feedback, input;
    };
    // Feedback is 100k * gain plus 1k or 100k, and input is 100k * (1 - gain) + 10k. Gain 0.5 with
    // HiGain gives 150000 and 60000.
    const Case cases[] = {{0.0f, 0.0f, 1000.0, 110000.0},     {0.5f, 0.0f, 51000.0, 60000.0},
                          {1.0f, 0.0f, 101000.0, 10000.0},    {0.0f, 1.0f, 100000.0, 110000.0},
                          {0.5f, 1.0f, 150000.0, 60000.0},    {1.0f, 1.0f, 200000.0, 10000.0}};
    ZuzaOverdrive z("Zuza", 44100.0f);
    for (const Case& c : cases)
    {
        z.setParameterValue(ZuzaOverdrive::gainParameter, c.gain);
        z.setParameterValue(ZuzaOverdrive::hiGainModeParameter, c.hiGain);
        // The stages store conductances, so the tests invert them to compare in ohms.
        EXPECT_NEAR(1.0 / z.getGainStage().feedbackConductance, c.feedback, 1e-6);
        EXPECT_NEAR(1.0 / z.getClippingStage().inputConductance, c.input, 1e-6);
    }

    z.setParameterValue(ZuzaOverdrive::toneParameter, 0.0f);
    EXPECT_NEAR(1.0 / z.getToneStage().toneUpperConductance, 25001.0, 1e-6);
    EXPECT_NEAR(1.0 / z.getToneStage().toneLowerConductance, 1.0, 1e-9);
    z.setParameterValue(ZuzaOverdrive::toneParameter, 1.0f);
    EXPECT_NEAR(1.0 / z.getToneStage().toneUpperConductance, 1.0, 1e-9);
    EXPECT_NEAR(1.0 / z.getToneStage().toneLowerConductance, 25001.0, 1e-6);

    const std::pair<float, double> presence[] = {{0.0f, 1.0}, {0.5f, 5001.0}, {1.0f, 50001.0}};
    for (auto [v, ohms] : presence)
    {
        z.setParameterValue(ZuzaOverdrive::presenceParameter, v);
        EXPECT_NEAR(1.0 / z.getToneStage().presenceConductance, ohms, 1e-6);
    }
    // Expected values of the loaded volume divider, without the level compensation of the
    // switches. At 0 the 1 ohm left in the lower track still passes about 1e-5.
    const std::pair<float, double> volume[] = {
        {0.0f, 9.99977e-6}, {0.25f, 0.0973785}, {0.5f, 0.190845}, {0.75f, 0.559698}, {1.0f, 0.999987}};
    for (auto [v, ratio] : volume)
    {
        z.setParameterValue(ZuzaOverdrive::volumeParameter, v);
        // The ratios run from 1e-5 to nearly 1, so the tolerance is relative; a fixed one would be
        // meaningless at the bottom.
        EXPECT_NEAR(z.getToneStage().outputGain, ratio, ratio * 1e-5);
    }
}

TEST(ZuzaOverdrive, SwitchesSelectDiodesAndLevelCompensation)
{
    struct Case
    {
        float s1, s2;
        double level;
    };
    // Consecutive rows differ in one switch, and the step after the loop returns to the first
    // pair. Each level is therefore reached from a neighbouring state, which would expose a
    // compensation that builds up from call to call.
    const Case cases[] = {{0.0f, 0.0f, 0.8511380553245544},
                          {1.0f, 0.0f, 1.2302687168121338},
                          {1.0f, 1.0f, 1.0},
                          {0.0f, 1.0f, 0.8609937429428101}};
    ZuzaOverdrive z("Zuza", 44100.0f);
    for (const Case& c : cases)
    {
        z.setParameterValue(ZuzaOverdrive::switch1Parameter, c.s1);
        z.setParameterValue(ZuzaOverdrive::switch2Parameter, c.s2);
        EXPECT_EQ(z.getLevelCompensation(), c.level) << c.s1 << c.s2;
        const bool on1 = c.s1 >= 0.5f;
        // A first diode parameter of 0 marks a diode that is out of the circuit. Switch 1 must fit
        // either the feedback pair or the clamp, while Switch 2 governs the tone stage's pair
        // alone.
        EXPECT_EQ(z.getClippingStage().diodePair.get()->getParameters()[0] != 0.0, on1);
        EXPECT_EQ(z.getClippingStage().clampDiode.get()->getParameters()[0] != 0.0, !on1);
        EXPECT_EQ(z.getToneStage().diodePair.get()->getParameters()[0] != 0.0, c.s2 >= 0.5f);
    }
    // The other switch alone still lands on the table's value.
    z.setParameterValue(ZuzaOverdrive::switch2Parameter, 0.0f);
    EXPECT_EQ(z.getLevelCompensation(), 0.8511380553245544);
}

TEST(ZuzaOverdrive, UnknownParameterIndexChangesNothing)
{
    ZuzaOverdrive z("Zuza", 44100.0f);
    const double before = z.getGainStage().feedbackConductance;
    // Parameters are numbered 0 to 7, so 8 is the first index out of range.
    z.parameterChanged(8, 1.0f);
    z.parameterChanged(100, 0.0f);
    EXPECT_EQ(z.getGainStage().feedbackConductance, before);
}

TEST(ZuzaOverdrive, RateChangeKeepsStatesAndRedesignsOnlyOnChange)
{
    ZuzaOverdrive z("Zuza", 176400.0f);
    test::run(z, test::sine(0.3, 300.0, 176400.0, 1000));
    // Both values are taken after 1000 samples of signal: the state shows whether a rate change
    // clears memory, the coefficient whether the filter was designed again.
    const double state = z.getGainStage().previous[1];
    const double b1 = z.getInputFilter().getDigitalNumerator()[1];
    z.setSampleRate(176400.0f);
    EXPECT_EQ(z.getInputFilter().getDigitalNumerator()[1], b1);
    z.setSampleRate(192000.0f);
    // Capacitor states carry over exactly, so a rate change in the middle of a note does not
    // restart the circuit.
    EXPECT_EQ(z.getGainStage().previous[1], state);
    EXPECT_EQ(z.getToneStage().sampleRate, 192000.0);
    EXPECT_NE(z.getInputFilter().getDigitalNumerator()[1], b1);
}

TEST(ZuzaOverdrive, NonFiniteInputDoesNotMuteTheChannel)
{
    const double fs = 176400.0;
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        ZuzaOverdrive z("Zuza", static_cast<float>(fs));
        auto x = test::sine(0.1, 440.0, fs, 20000);
        // One bad sample in an otherwise normal sine. If it entered a capacitor state or a
        // filter's memory, every later sample would be non-finite.
        x[100] = bad;
        const auto y = test::run(z, x);
        // The bound covers the whole run, including the output for the bad sample itself.
        EXPECT_TRUE(test::allFiniteAndBounded(y, 5.0));
        // Staying finite is not enough, since a muted channel would pass that check. The tone has
        // to be back by sample 10000, about 56 ms after the fault.
        EXPECT_GT(test::amplitudeAt(y, 10000, 440.0, fs), 1e-3);
    }
}

TEST(ZuzaOverdrive, EveryParameterSweptStaysFiniteAndBounded)
{
    for (double fs : {176400.0, 192000.0})
    {
        ZuzaOverdrive z("Zuza", static_cast<float>(fs));
        const auto x = test::sine(2.0, 110.0, fs, 4000);
        // The sweep starts at 1 because index 0 is the status, which would just bypass the
        // circuit. The channel is not reset between values, so each setting inherits the states of
        // the one before, as when a knob is turned while playing.
        for (int index = 1; index < ZuzaOverdrive::numParameters; ++index)
            for (float v : {0.0f, 0.5f, 1.0f, 0.3f})
            {
                z.setParameterValue(index, v);
                ASSERT_TRUE(test::allFiniteAndBounded(test::run(z, x), 5.0)) << fs << " " << index << " " << v;
            }
    }
}

TEST(ZuzaOverdrive, StatusOffCopiesTheInput)
{
    ZuzaOverdrive z("Zuza", 44100.0f);
    z.setParameterValue(ZuzaOverdrive::statusParameter, 0.0f);
    const auto x = test::sine(0.5, 440.0, 44100.0, 256);
    // Off means a bit-exact copy, not a signal sent through the circuit at unity gain.
    EXPECT_EQ(test::run(z, x), x);
}
} // namespace
} // namespace Corvane
