/*
 * Checks the whole pedal against models built here from its circuit. Linear nodal networks and a
 * bisection for the followers' rest voltage give a reference frequency response, which is compared
 * with a small impulse measured about the settled operating point. Other tests read resistances,
 * coefficients and glide state straight from the pedal's stages, or drive it with loud, non-finite
 * and swept input. The last part runs the stages by hand, one sample at a time, and requires block
 * processing to agree. Parameter glides and coupling capacitors need time to settle, so tests that
 * measure a steady response run silence first.
 */
#include "effects/pedals/scream/RU7.h"

#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include "effects/PedalTestSupport.h"
#include "effects/pedals/NodalReference.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace Corvane
{
namespace
{
using Complex = std::complex<double>;

// Control positions from 0 to 1. The hot switch is a float too and counts as on from 0.5 upwards.
struct Setting
{
    float drive, tone, level, hot;
};

// The drive and the clipper's ground leg change at once, while tone, level and the tone section's
// hot capacitor glide to their targets over the samples that follow.
void apply(RU7& p, const Setting& s)
{
    p.setParameterValue(RU7::driveParameter, s.drive);
    p.setParameterValue(RU7::toneParameter, s.tone);
    p.setParameterValue(RU7::levelParameter, s.level);
    p.setParameterValue(RU7::hotParameter, s.hot);
}

// Keeps both halves of a pot above zero ohms, since the networks divide by them. At 0.005 the
// short side of the 20 kOhm tone pot is still 100 ohms, and that of the 100 kOhm level pot 500
// ohms.
double clampPosition(double v)
{
    return std::clamp(v, 0.005, 0.995);
}

// The tone and level section from its schematic, with a near-ideal op-amp.
Complex toneLevelResponse(double tone, double level, double hot, Complex s)
{
    const double t = clampPosition(tone), l = clampPosition(level);
    // Hot puts 470 nF in series with the 220 nF, which lowers the capacitance to about 149.9 nF.
    const double Ch = hot >= 0.5 ? 1.0 / (1.0 / 220e-9 + 1.0 / 470e-9) : 220e-9;
    // 0 in, 1 a, 2 inverting input, 3 tone wiper, 4 c, 5 op-amp out, 6 level top, 7 level wiper, 8 out
    test::NodalReference r(9, s);
    r.conductance(0, 1, 1.0 / 1000.0);
    r.conductance(1, -1, 1.0 / 10000.0);
    r.capacitor(1, -1, Ch);
    r.opAmp(1, 2, 5, 1e9, 1.0);
    r.conductance(1, 3, 1.0 / (20000.0 * t));
    r.conductance(3, 2, 1.0 / (20000.0 * (1.0 - t)));
    r.conductance(3, 4, 1.0 / 220.0);
    r.capacitor(4, -1, 220e-9);
    r.conductance(5, 2, 1.0 / 1000.0);
    r.capacitor(5, 6, 1e-6);
    r.conductance(6, 7, 1.0 / (100000.0 * (1.0 - l)));
    r.conductance(7, -1, 1.0 / (100000.0 * l));
    r.capacitor(7, 8, 1e-7);
    r.conductance(8, -1, 1.0 / 510000.0);
    return r.solve(8);
}

// Emitter voltage at rest of a follower with its base at 4.5 V: Is (e^(k (4.5 - e)) - 1) = e / Re.
double restEmitter(double Re)
{
    // Diode current falls as e rises while e / Re grows, so there is a single crossing. It lies
    // inside the bracket: at 0 V the diode current is far larger, at 4.5 V it is zero. For Re = 10
    // kOhm the result is about 3.86 V, or 0.386 mA, and 200 halvings go beyond what a double can
    // resolve.
    const double Is = 6.7e-15, k = 38.7596899;
    double lo = 0.0, hi = 4.5;
    for (int i = 0; i < 200; ++i)
    {
        const double e = 0.5 * (lo + hi);
        (Is * (std::exp(k * (4.5 - e)) - 1.0) > e / Re ? lo : hi) = e;
    }
    return 0.5 * (lo + hi);
}

// Slope of the junction current against base-emitter voltage with the base at 4.5 V. At the 3.86 V
// rest point it is k times 0.386 mA, about 0.015 S.
double transconductanceAt(double emitter)
{
    const double Is = 6.7e-15, k = 38.7596899;
    return Is * k * std::exp(k * (4.5 - emitter));
}

// Solves each stage separately and multiplies the results, so each network has to carry its own
// load. The analog networks are evaluated at the bilinear image of the frequency, which includes
// the warping of the discretised capacitors; the coupling high-pass is not bilinear and is written
// in z instead.
Complex referenceResponse(const Setting& p, double hz, double fs)
{
    const Complex s = test::bilinearPoint(hz, fs);

    // Input follower: 0 vin, 1 m, 2 b, 3 e, 4 o.
    test::NodalReference in(5, s);
    in.capacitor(0, 1, 2.7e-8);
    in.conductance(1, 2, 1.0 / 1000.0);
    in.conductance(2, -1, 1.0 / 510000.0);
    in.transconductance(2, 3, 3, transconductanceAt(restEmitter(10000.0)));
    in.conductance(3, -1, 1.0 / 10000.0);
    in.capacitor(3, 4, 1e-6);
    in.conductance(4, -1, 1.0 / 10000.0);
    const Complex inputBuffer = in.solve(4);

    // Backward-Euler coupling high-pass, from its difference equation.
    const double K = fs / (2.0 * std::numbers::pi * 15.915494309189533);
    // The corner frequency times 2 pi is 100 rad/s, so at 192 kHz K is 1920 and c is 1920 / 1921.
    // At DC zInv is 1 and the response is exactly zero.
    const double c = K / (1.0 + K);
    const Complex zInv = std::polar(1.0, -2.0 * std::numbers::pi * hz / fs);
    const Complex highPass = c * (1.0 - zInv) / (1.0 - c * zInv);

    // Non-inverting clipper, diodes linearised at 0 V.
    const double u = p.drive <= 0.5f ? 0.2 * p.drive : (p.drive - 0.5) * 1.8 + 0.1;
    // The drive taper has two slopes that meet at u = 0.1 for drive 0.5. Drive 0.25 gives u = 0.05
    // and 76 kOhm; drive 0.75 gives u = 0.55 and 326 kOhm.
    const double R1 = 51000.0 + u * 500000.0;
    const bool hot = p.hot >= 0.5f;
    const double R2 = hot ? 1000.0 : 4700.0;
    const double C1 = hot ? 4.7e-7 : 4.7e-8;
    // Both diodes conduct equally at 0 V, hence the factor 2. The sum is about 1.17e-6 S, or 853
    // kOhm in parallel with R1, and holds only while the clipper's voltage stays in the
    // millivolts.
    const double gd = 2.0 * (2.2282239999999998e-8 * 17.691988579516337 + 1.92e-7);
    const Complex Zf = 1.0 / (1.0 / R1 + s * 5.1e-11 + gd);
    const Complex Zg = R2 + 1.0 / (s * C1);
    const Complex clipper = 1.0 + Zf / Zg;

    const Complex toneLevel = toneLevelResponse(p.tone, p.level, p.hot, s);

    // Output follower: 0 u, 1 a, 2 p, 3 r.
    test::NodalReference out(4, s);
    out.transconductance(0, 1, 1, transconductanceAt(restEmitter(10000.0)));
    out.conductance(1, -1, 1.0 / 10000.0);
    out.conductance(1, 2, 1.0 / 470.0);
    out.capacitor(2, 3, 1e-5);
    out.conductance(3, -1, 1.0 / 100000.0);
    const Complex outputBuffer = out.solve(3);

    return inputBuffer * highPass * clipper * toneLevel * outputBuffer;
}

TEST(RU7ToneLevelCircuit, DesignMatchesTheSchematic)
{
    const double cases[][3] = {{0.5, 0.5, 0.5}, {0.0, 1.0, 0.0}, {1.0, 0.0, 1.0}, {0.3, 0.8, 0.2}};
    for (const auto& c : cases)
    {
        RU7ToneLevelCircuit f(44100.0f);
        // The three values are set as a batch: only the last call passes true, the flag that each
        // lone setParameter call in these tests passes before coefficients are read.
        f.setParameter(0, static_cast<float>(c[0]), false);
        f.setParameter(1, static_cast<float>(c[1]), false);
        f.setParameter(2, static_cast<float>(c[2]), true);
        for (double hz : {20.0, 200.0, 1000.0, 5000.0, 20000.0})
        {
            const Complex s(0.0, 2.0 * std::numbers::pi * hz);
            Complex num = 0.0, den = 0.0, power = 1.0;
            // Coefficients run from the constant term up to s^4, one order for each of the four
            // capacitors. Only the ratio is used, so a factor common to both polynomials has no
            // effect.
            for (int i = 0; i <= 4; ++i)
            {
                num += f.getAnalogNumerator()[i] * power;
                den += f.getAnalogDenominator()[i] * power;
                power *= s;
            }
            const Complex expected = toneLevelResponse(c[0], c[1], c[2], s);
            EXPECT_NEAR(std::abs(num / den) / std::abs(expected), 1.0, 1e-6) << hz;
        }
    }
}

TEST(RU7ToneLevelCircuit, BlocksDcAndKeepsPotsOffTheirEnds)
{
    for (float tone : {0.0f, 0.5f, 1.0f})
    {
        RU7ToneLevelCircuit f(176400.0f);
        f.setParameter(0, tone, true);
        double num = 0.0, scale = 0.0;
        // At DC z is 1, so the numerator is just the sum of its coefficients. Dividing by the sum
        // of their magnitudes makes the tolerance independent of their scale.
        for (int i = 0; i <= 4; ++i)
        {
            num += f.getDigitalNumerator()[i];
            scale += std::abs(f.getDigitalNumerator()[i]);
        }
        EXPECT_NEAR(num / scale, 0.0, 1e-12) << tone;
    }
    RU7ToneLevelCircuit atEnd(44100.0f), nearEnd(44100.0f), nan(44100.0f);
    atEnd.setParameter(0, 1.0f, true);
    nearEnd.setParameter(0, 0.995f, true);
    // NaN must end up at the upper limit, like 1.0. Exact equality is fair because equal pot
    // positions go through the same arithmetic.
    nan.setParameter(0, std::numeric_limits<float>::quiet_NaN(), true);
    for (int i = 0; i <= 4; ++i)
    {
        EXPECT_EQ(atEnd.getAnalogDenominator()[i], nearEnd.getAnalogDenominator()[i]);
        EXPECT_EQ(nan.getAnalogNumerator()[i], nearEnd.getAnalogNumerator()[i]);
    }
}

// Two pedals settle alike; one then gets a small impulse. Their difference is
// the impulse response about the operating point.
std::vector<double> smallSignalImpulse(const Setting& p, double fs, double amplitude, int n)
{
    RU7 a("Scream", static_cast<float>(fs)), b("Scream", static_cast<float>(fs));
    apply(a, p);
    apply(b, p);
    // 65536 samples, about 0.37 s at 176.4 kHz, let the glides finish and the bias voltages
    // settle. Drift that remains is the same in both pedals and cancels in the subtraction.
    const std::vector<double> silence(1 << 16, 0.0);
    test::run(a, silence);
    test::run(b, silence);
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    // Must run before x[0] is set, because both runs share the same buffer.
    const auto quiet = test::run(b, x);
    x[0] = amplitude;
    auto h = test::run(a, x);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = (h[i] - quiet[i]) / amplitude;
    return h;
}

TEST(RU7, LowLevelResponseFollowsTheLinearisedCircuit)
{
    const Setting settings[] = {{0.0f, 0.5f, 0.5f, 0.0f}, {1.0f, 0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.25f, 1.0f},
                                {0.25f, 0.7f, 0.8f, 1.0f}};
    for (double fs : {176400.0, 192000.0})
        for (const Setting& p : settings)
        {
            // The impulse has to stay small for the linearised diodes to hold. With drive at 1 and
            // hot off the clipper's gain is at most about 72, which turns 3e-5 V into roughly 2
            // mV.
            const auto h = smallSignalImpulse(p, fs, 3e-5, 1 << 17);
            for (double hz : {100.0, 500.0, 1000.0, 3000.0, 8000.0})
            {
                const double measured = test::dB(std::abs(test::responseAt(h, hz, fs)));
                const double expected = test::dB(std::abs(referenceResponse(p, hz, fs)));
                EXPECT_NEAR(measured, expected, 0.1) << fs << " " << hz << " drive " << p.drive;
            }
        }
}

TEST(RU7, DriveSetsTheClipperFeedback)
{
    // The middle value is not a round 101000 because the taper yields 0.1 as a float, slightly
    // above 0.1, and 500000 times that excess is 0.000745 ohms. No samples are run, so the
    // resistance must follow the parameter immediately.
    const std::pair<float, double> cases[] = {
        {0.0f, 51000.0}, {0.25f, 76000.0}, {0.5f, 101000.00074505806}, {0.75f, 326000.0}, {1.0f, 551000.0}};
    RU7 p("Scream", 44100.0f);
    for (auto [v, ohms] : cases)
    {
        p.setParameterValue(RU7::driveParameter, v);
        EXPECT_NEAR(p.getClipperFeedbackResistance(), ohms, 0.02) << v;
    }
}

TEST(RU7, HotSwitchesTheGroundLegAtOnceAndTheToneCapacitorAfterItsGlide)
{
    RU7 p("Scream", 44100.0f);
    test::run(p, std::vector<double>(4096, 0.0));
    p.setParameterValue(RU7::hotParameter, 1.0f);
    EXPECT_EQ(p.getClipperGroundResistance(), 1000.0);
    EXPECT_EQ(p.getClipperGroundCapacitance(), 4.7e-7);
    int samples = 0;
    // Running one sample per step gives the exact count at which the gliding value reaches the 0.5
    // threshold: 69 samples, about 1.6 ms. The limit of 1000 ends the loop if the glide never gets
    // there.
    while (p.getToneLevelStage().getFilter().getParameter(2) < 0.5f && samples < 1000)
    {
        test::run(p, std::vector<double>(1, 0.0));
        ++samples;
    }
    EXPECT_EQ(samples, 69);
}

TEST(RU7, SilenceFromRestSettlesToZero)
{
    RU7 p("Scream", 176400.0f);
    const auto y = test::run(p, std::vector<double>(176400, 0.0));
    EXPECT_TRUE(test::allFiniteAndBounded(y, 0.1));
    EXPECT_LT(std::abs(y.back()), 1e-3);
}

TEST(RU7, HighDriveClipsAndHoldsItsPeak)
{
    const double fs = 176400.0;
    // Returns the fundamental's amplitude and, by reference, the second and third harmonics
    // relative to it. The second call overwrites h2 and h3, so the harmonic limits below apply to
    // the 1 V run. Antiparallel diodes clip both halves alike, which favours the third harmonic
    // over the second.
    auto peakAndHarmonics = [&](double amplitude, double& second, double& third) {
        RU7 p("Scream", static_cast<float>(fs));
        apply(p, {1.0f, 0.5f, 1.0f, 0.0f});
        test::run(p, std::vector<double>(1 << 16, 0.0));
        const auto y = test::run(p, test::sine(amplitude, 440.0, fs, 88200));
        const double fundamental = test::amplitudeAt(y, 44100, 440.0, fs);
        second = test::amplitudeAt(y, 44100, 880.0, fs) / fundamental;
        third = test::amplitudeAt(y, 44100, 1320.0, fs) / fundamental;
        return fundamental;
    };
    double h2, h3;
    const double quiet = peakAndHarmonics(1e-3, h2, h3) / 1e-3;
    const double loud = peakAndHarmonics(1.0, h2, h3) / 1.0;
    EXPECT_LT(test::dB(loud), test::dB(quiet) - 20.0);
    EXPECT_LT(h2, 0.05);
    EXPECT_GT(h3, 0.05);
}

TEST(RU7, NonFiniteInputGivesFiniteOutputAndProcessingContinues)
{
    const double fs = 176400.0;
    RU7 p("Scream", static_cast<float>(fs));
    auto x = test::sine(0.1, 440.0, fs, 40000);
    // A NaN kept in any stage's state would spread to later samples, so the check over the whole
    // output also proves recovery. The amplitude check rules out a pedal that merely falls silent.
    x[1000] = std::numeric_limits<double>::quiet_NaN();
    x[2000] = std::numeric_limits<double>::infinity();
    const auto y = test::run(p, x);
    EXPECT_TRUE(test::allFiniteAndBounded(y, 10.0));
    EXPECT_GT(test::amplitudeAt(y, 20000, 440.0, fs), 1e-3);
}

TEST(RU7, ResetLeavesAPendingGlideRunning)
{
    RU7 p("Scream", 44100.0f);
    test::run(p, std::vector<double>(4096, 0.0));
    p.setParameterValue(RU7::levelParameter, 1.0f);
    test::run(p, std::vector<double>(50, 0.0));
    const float midway = p.getToneLevelStage().getFilter().getParameter(1);
    p.reset();
    // A reset that jumped to the target would end the glide here. The strict comparison after one
    // more sample then rules out a value that was frozen or set back.
    EXPECT_TRUE(p.getToneLevelStage().isGliding());
    test::run(p, std::vector<double>(1, 0.0));
    EXPECT_GT(p.getToneLevelStage().getFilter().getParameter(1), midway);
}

TEST(RU7, EveryParameterSweptStaysFiniteAndBounded)
{
    for (double fs : {176400.0, 192000.0})
    {
        RU7 p("Scream", static_cast<float>(fs));
        const auto x = test::sine(2.0, 110.0, fs, 4000);
        // One pedal is used throughout, so state carries over between steps and each parameter
        // stays at 0.3 while the next ones are swept.
        for (int index = 1; index < RU7::numParameters; ++index)
            for (float v : {0.0f, 0.5f, 1.0f, 0.3f})
            {
                p.setParameterValue(index, v);
                ASSERT_TRUE(test::allFiniteAndBounded(test::run(p, x), 10.0)) << fs << " " << index << " " << v;
            }
    }
}

TEST(RU7, RateChangeKeepsTheGlideInterval)
{
    RU7 p("Scream", 44100.0f);
    // The interval in samples grows with the rate so that its duration stays close: 1 / 44100 is
    // 22.7 us, while 2 / 96000 and 4 / 192000 are both 20.8 us.
    EXPECT_EQ(p.getToneLevelStage().getUpdateInterval(), 1);
    p.setSampleRate(96000.0f);
    EXPECT_EQ(p.getToneLevelStage().getUpdateInterval(), 2);
    p.setSampleRate(192000.0f);
    EXPECT_EQ(p.getToneLevelStage().getUpdateInterval(), 4);
    EXPECT_EQ(p.getToneLevelStage().getSampleRate(), 192000.0f);
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
// The pedal's chain one sample at a time through each stage's own entry point:
// the order the pedal must keep however it schedules the stages in a block.
struct StageByStageChain
{
    explicit StageByStageChain(double fs)
        : input(fs), highPass(15.915494309189533, fs), clipper(diodes, 51000.0, 4700.0, 4.7e-8, 5.1e-11, fs),
          tone(std::make_unique<RU7ToneLevelCircuit>(static_cast<float>(fs)), 0.001f, 0.01f), output(fs)
    {
        // Starts the coupling stage with the 4.5 V bias on its input and 0 V on its output, so the
        // bias itself does not arrive as a step.
        highPass.setState(4.5, 0.0, true);
        set({0.0f, 0.5f, 0.5f, 0.0f});
    }

    void set(const Setting& s)
    {
        // Computed in float on purpose of matching the pedal: a double taper would differ by about
        // 0.0007 ohms at drive 0.5, enough to matter against a 1e-12 V tolerance.
        const float u = s.drive <= 0.5f ? (s.drive + s.drive) * 0.1f : (s.drive - 0.5f) * 1.8f + 0.1f;
        clipper.setFeedbackResistance(51000.0 + static_cast<double>(u) * 500000.0);
        clipper.setGroundCapacitance(s.hot >= 0.5f ? 4.7e-7 : 4.7e-8);
        clipper.setGroundResistance(s.hot >= 0.5f ? 1000.0 : 4700.0);
        tone.setTarget(RU7ToneLevelCircuit::toneParameter, s.tone);
        tone.setTarget(RU7ToneLevelCircuit::levelParameter, s.level);
        tone.setTarget(RU7ToneLevelCircuit::hotParameter, s.hot);
    }

    double process(double x)
    {
        // The clipper and tone section work around 0 V, so the 4.5 V bias is added back before the
        // output follower.
        const double s2 = highPass.processSample(input.process(x));
        return output.process(tone.processSample(clipper.processSample(s2)) + 4.5);
    }

    // Declared before the clipper, whose constructor takes it; members are initialised in
    // declaration order.
    ShockleyAntiparallelDiodesCurrentModel diodes {{2.2282239999999998e-8, 17.691988579516337, 1.92e-7}};
    RU7InputBuffer input;
    OnePoleHighPassFilter highPass;
    OpAmpDiodeClipper clipper;
    FilterParameterChangeSmoother<double, RU7ToneLevelCircuit> tone;
    RU7OutputBuffer output;
};
} // namespace

TEST(RU7, BlocksComputeWhatTheStagesComputeOneSampleAtATime)
{
    // Both run the same operations in the same order per stage, so they agree to
    // rounding; 1e-12 V is far below any scheduling fault (a sample handed to
    // the wrong stage, a stage state advanced twice), which is volts.
    struct Case
    {
        const char* name;
        double fs;
        int block;
        Setting first, second;
    };
    // Block sizes 1, 2 and 3 are shorter than a group of four samples, 67 leaves three over after
    // such groups, and 256 divides evenly.
    const Case cases[] = {
        {"192 kHz, 256-sample blocks, drive up, hot on", 192000.0, 256, {0.8f, 0.5f, 0.5f, 0.0f}, {1.0f, 0.2f, 0.9f, 1.0f}},
        {"44.1 kHz, single samples", 44100.0, 1, {0.3f, 0.7f, 0.6f, 1.0f}, {0.0f, 0.5f, 0.5f, 0.0f}},
        {"48 kHz, 2-sample blocks", 48000.0, 2, {0.6f, 0.1f, 0.3f, 0.0f}, {0.9f, 0.9f, 0.1f, 0.0f}},
        {"96 kHz, 3-sample blocks", 96000.0, 3, {1.0f, 0.5f, 1.0f, 1.0f}, {0.5f, 0.0f, 0.5f, 0.0f}},
        {"176.4 kHz, 67-sample blocks", 176400.0, 67, {0.5f, 1.0f, 0.0f, 0.0f}, {0.2f, 0.4f, 0.8f, 1.0f}},
    };
    // The processor's own pick through the processor's entry point, and each
    // build this processor runs through the pedal's.
    struct Build
    {
        const char* name;
        bool own;
        PedalIsa isa;
    };
    const Build builds[] = {{"own pick", true, PedalIsa::baseline},
                            {"baseline build", false, PedalIsa::baseline},
                            {"AVX2 build", false, PedalIsa::avx2}};
    for (const Build& build : builds)
    {
        for (const Case& c : cases)
        {
            // Running a build whose instructions the processor lacks would crash the test, so it
            // is skipped. The own pick ignores the isa field.
            if (!build.own && !pedalIsaSupported(build.isa))
                continue;
            SCOPED_TRACE(build.name);
            RU7 pedal("Scream", static_cast<float>(c.fs));
            StageByStageChain chain(c.fs);
            apply(pedal, c.first);
            chain.set(c.first);
            pedal.setBlockSize(c.block);
            auto x = test::sine(0.4, 220.0, c.fs, 6000);
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] *= 1.0 + 0.5 * std::sin(0.003 * static_cast<double>(i));
            // Failures inside a block: each stage recovers on its own sample.
            x[1000] = std::numeric_limits<double>::quiet_NaN();
            // Directly follows the NaN, and for each block size above 1 used here it falls in the
            // same block, so recovery and a large jump meet within one call.
            x[1001] = 30.0;
            x[2001] = -std::numeric_limits<double>::infinity();
            std::vector<double> y(static_cast<std::size_t>(c.block));
            for (int start = 0; start + c.block <= static_cast<int>(x.size()); start += c.block)
            {
                // True once, at the first block starting at or after sample 3000: 3072 for
                // 256-sample blocks, 3015 for 67. Both sides change at the same boundary, so their
                // glides start on the same sample.
                if (start >= 3000 && start - c.block < 3000)
                {
                    apply(pedal, c.second);
                    chain.set(c.second);
                }
                if (build.own)
                    pedal.processMono(x.data() + start, y.data(), c.block);
                else
                    pedal.processActiveMonoIn(build.isa, x.data() + start, y.data(), c.block);
                // The chain keeps state, so it has to process each sample exactly once and in
                // order, including those that hold NaN or infinity.
                for (int i = 0; i < c.block; ++i)
                    ASSERT_NEAR(y[static_cast<std::size_t>(i)], chain.process(x[static_cast<std::size_t>(start + i)]), 1e-12)
                        << c.name << ", sample " << start + i;
            }
        }
    }
}
} // namespace Corvane
