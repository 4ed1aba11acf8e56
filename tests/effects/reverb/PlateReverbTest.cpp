/*
 * Drives a plate reverb through its parameters and audio calls and compares gains, delays and
 * output with values worked out by hand. The tests start from a processor at 44100 Hz with blocks
 * of 256 and read the network through a reference. The decay, energy and decorrelation tests set
 * the dry level to 0, so the impulse response they measure holds the wet path alone.
 */
#include "effects/reverb/PlateReverb.h"

#include "tests/effects/reverb/ReverbTestSupport.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Corvane
{
namespace
{
using P = PlateReverb;
using Network = GriesingerPlateReverb<double>;

std::unique_ptr<P> makePlate()
{
    auto p = std::make_unique<P>("Digital", 44100.0f);
    p->setBlockSize(256);
    return p;
}

// Runs one silent frame, so that parameter changes made just before it have reached the network
// when a test reads its gains or delays.
void tick(P& p)
{
    double in[1] = {0.0}, l[1], r[1];
    p.processStereo(in, in, l, r, 1);
}

TEST(PlateReverb, TankGainsFollowDensityAndTime)
{
    auto p = makePlate();
    tick(*p);
    const auto& n = p->getNetwork();
    // Density 0.7 at time 0.6 would give the tank a loop gain of 0.36 / 0.3 = 1.2
    // at the modulated all-passes' comb peaks; the gain is held at 1 - 0.36 / 0.9.
    EXPECT_NEAR(n.getTankAllPass(0).getGain(), -(1.0 - 0.36 / 0.9), 1e-6);
    EXPECT_NEAR(n.getTankAllPass(2).getGain(), -(1.0 - 0.36 / 0.9), 1e-6);
    // The limit acts on the all-pass gain alone: it is held at -(1 - 0.4) = -0.6, while the
    // parameters still read 0.6 and 0.7.
    EXPECT_NEAR(n.getParameter(Network::decayType), 0.6, 1e-6);
    EXPECT_NEAR(n.getParameter(Network::densityType), 0.7, 1e-6);
    // Below the limit the density is the gain itself.
    p->setParameterValue(P::densityParameter, 0.25f);
    tick(*p);
    EXPECT_NEAR(n.getTankAllPass(0).getGain(), -0.25, 1e-7);
    // The time is 0.45 + 0.3 * v, so these settings stand for 0.45, 0.54 and 0.75.
    for (float v : {0.0f, 0.3f, 1.0f}) // every time in 0.45 .. 0.75 gives 0.5
    {
        p->setParameterValue(P::timeParameter, v);
        tick(*p);
        EXPECT_DOUBLE_EQ(n.getTankAllPass(1).getGain(), 0.5);
        EXPECT_DOUBLE_EQ(n.getTankAllPass(3).getGain(), 0.5);
    }
}

TEST(PlateReverb, ModulationAndEarlyTapPositionsFollowTheRate)
{
    auto p = makePlate();
    // This reference is kept across setSampleRate, so the test relies on the network object
    // staying in place when the rate changes.
    const auto& n = p->getNetwork();
    EXPECT_EQ(n.getExcursion(), 24);
    EXPECT_EQ(n.getModulationBase(0), 996);
    EXPECT_EQ(n.getModulationBase(1), 1346);
    EXPECT_NEAR(n.getEarlyReflections(0).getTapPosition(0), 868.77, 1e-6);
    // Modulation depth 0 holds the oscillator at 0.5.
    EXPECT_DOUBLE_EQ(n.getOscillator().getAmplitude(), 0.0);
    EXPECT_DOUBLE_EQ(n.getOscillator().getOffset(), 0.5);
    const double hpBefore = n.getHighPassCoefficient();
    p->setSampleRate(48000.0f);
    // Read without a tick, so setSampleRate itself has to update them. The excursion is a whole
    // number, 24 * 48000 / 44100 = 26.1 giving 26, while the tap keeps its fraction: 0.0197 s is
    // 868.77 samples at 44100 Hz and 945.6 at 48000 Hz.
    EXPECT_EQ(n.getExcursion(), 26);
    EXPECT_NEAR(n.getEarlyReflections(0).getTapPosition(0), 945.6, 1e-6);
    // Solves c = 1 / (1 + 2 pi f / fs) for f. The coefficient differs between the two rates, so
    // only the cutoff in Hz can be compared.
    const double hzBefore = (1.0 - hpBefore) / (hpBefore * 2.0 * M_PI / 44100.0);
    const double c = n.getHighPassCoefficient();
    EXPECT_NEAR((1.0 - c) / (c * 2.0 * M_PI / 48000.0), hzBefore, 1e-3);
}

TEST(PlateReverb, DryOnlyPassesTheInputAndTheCallersBufferStaysUntouched)
{
    auto p = makePlate();
    p->setParameterValue(P::wetLevelParameter, 0.0f);
    p->setParameterValue(P::inputLevelParameter, 1.0f); // +18 dB
    const double gain = std::pow(10.0, 18.0 / 20.0);
    std::vector<double> x(1000), original, l(1000), r(1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.01 * static_cast<double>(i));
    original = x;
    // The block size is raised first because the next call hands over 1000 frames at once, more
    // than the 256 set by makePlate.
    p->setBlockSize(1000);
    p->processStereo(x.data(), x.data(), l.data(), r.data(), 1000);
    EXPECT_EQ(x, original);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The gain is about 7.94, and the tolerance grows with it so that it stays relative to the
        // output level.
        ASSERT_NEAR(l[i], gain * x[i], 1e-5 * gain);
        ASSERT_NEAR(r[i], gain * x[i], 1e-5 * gain);
    }
    std::vector<double> mono(1000);
    p->processMono(x.data(), mono.data(), 1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(mono[i], gain * x[i], 1e-5 * gain);
}

TEST(PlateReverb, PreDelayNeverReallocatesAndNeverGoesBelowFiveMilliseconds)
{
    auto p = makePlate();
    const auto& line = p->getNetwork().getPreDelay();
    const int capacity = line.getCapacity();
    // The sweep ends by falling from the longest delay straight back to the shortest, so shrinking
    // is tested as well as growing.
    for (float v : {0.0f, 0.1f, 0.5f, 0.99f, 1.0f, 0.0f})
    {
        p->setParameterValue(P::preDelayParameter, v);
        tick(*p);
        EXPECT_EQ(line.getCapacity(), capacity);
        // The delay runs from 5 to 200 ms at 44.1 samples each and is rounded up: v = 0 gives
        // 220.5 and so 221, v = 0.5 gives 4520.25 and so 4521. Taking off 1e-9 keeps ceil from
        // adding a sample when rounding error lifts a whole number such as 8820.
        EXPECT_EQ(line.getDelayInSamples(), static_cast<int>(std::ceil(44.1 * (5.0 + 195.0 * v) - 1e-9)));
    }
}

TEST(PlateReverb, LowFrequencyDecayFollowsTheTankLoop)
{
    // Density 0 makes the modulated all-passes plain delays and damping 0 takes
    // the damping out: each half-trip round the tank then loses time^2 at low
    // frequencies, so RT60 = 3 / log10(1 / time^2) x the mean half-trip.
    const float times[] = {0.0f, 0.5f, 1.0f};
    for (float v : times)
    {
        auto p = makePlate();
        p->setParameterValue(P::densityParameter, 0.0f);
        p->setParameterValue(P::dampingParameter, 0.0f);
        p->setParameterValue(P::dryLevelParameter, 0.0f);
        p->setParameterValue(P::timeParameter, v);
        const double time = 0.45 + 0.3 * v;
        // 996 and 1346 are the modulation bases at this rate; the oscillator resting at 0.5 of an
        // excursion of 24 adds the 12. The sums are 15787 and 16229 samples, a mean half-trip of
        // 0.363 s.
        const double left = 996 + 12 - 1 + 6599 + 2668 + 5513;
        const double right = 1346 + 12 - 1 + 6249 + 3936 + 4687;
        const double halfTrip = 0.5 * (left + right) / 44100.0;
        // For time 0.6 a half-trip loses 20 * log10(1 / 0.36) = 8.87 dB, so 60 dB take 6.76
        // half-trips, about 2.45 s.
        const double expected = 60.0 / (20.0 * std::log10(1.0 / (time * time))) * halfTrip;
        // Recorded well past the expected decay, because rt60 integrates backwards from the end
        // and a tail cut short would make the curve fall too early.
        const auto h = test::stereoImpulseResponse(*p, static_cast<int>(44100 * (2.0 * expected + 1.0)));
        const double measured = test::rt60(test::lowPassed(h.left, 200.0, 44100.0), 44100.0);
        EXPECT_NEAR(measured, expected, 0.15 * expected) << time;
    }
}

TEST(PlateReverb, EnergyDiesAwayOverThirtySecondsForEverySetting)
{
    for (float time : {0.0f, 0.5f, 1.0f})
        for (float density : {0.0f, 0.7f, 1.0f})
            for (float damping : {0.0f, 1.0f})
            {
                auto p = makePlate();
                p->setParameterValue(P::timeParameter, time);
                p->setParameterValue(P::densityParameter, density);
                p->setParameterValue(P::dampingParameter, damping);
                p->setParameterValue(P::modulationDepthParameter, 1.0f);
                p->setParameterValue(P::modulationRateParameter, 1.0f);
                p->setParameterValue(P::dryLevelParameter, 0.0f);
                const auto h = test::stereoImpulseResponse(*p, 30 * 44100);
                const double first = test::energy(h.left, 0, 88200) + test::energy(h.right, 0, 88200);
                ASSERT_GT(first, 0.0);
                double previous = first;
                // Windows of 88200 frames are two seconds each. The comparison is strict, so a
                // tank that settles at a steady level fails however quiet it is, and so would a
                // tail that is exactly zero in two windows running.
                for (int window = 1; window < 15; ++window)
                {
                    const auto from = static_cast<std::size_t>(window * 88200);
                    const double e = test::energy(h.left, from, from + 88200) + test::energy(h.right, from, from + 88200);
                    ASSERT_LT(e, previous) << time << " " << density << " " << damping << " window " << window;
                    previous = e;
                }
                EXPECT_LT(previous, 1e-4 * first) << time << " " << density << " " << damping;
            }
}

TEST(PlateReverb, SidesAreDecorrelated)
{
    auto p = makePlate();
    p->setParameterValue(P::dryLevelParameter, 0.0f);
    const auto h = test::stereoImpulseResponse(*p, 2 * 44100);
    double ll = 0, rr = 0, lr = 0;
    // Leaves out the first 4000 frames, about 91 ms, so that the measure rests on the later tail.
    for (std::size_t i = 4000; i < h.left.size(); ++i)
    {
        ll += h.left[i] * h.left[i];
        rr += h.right[i] * h.right[i];
        lr += h.left[i] * h.right[i];
    }
    ASSERT_GT(ll, 0.0);
    // This is the normalised correlation at zero lag: 1 for equal or inverted sides, near 0 for
    // unrelated ones.
    EXPECT_LT(std::abs(lr) / std::sqrt(ll * rr), 0.3);
}

TEST(PlateReverb, StatusAndTailSpilloverChooseTheModes)
{
    auto p = makePlate();
    // Puts an impulse into the network first, so that sound is still under way when the status
    // goes to 0.
    test::stereoImpulseResponse(*p, 1024);
    p->setParameterValue(P::tailSpilloverParameter, 1.0f);
    p->setParameterValue(P::statusParameter, 0.0f);
    EXPECT_EQ(p->getProcessingMode(), ProcessingMode::TailOut);
    p->setParameterValue(P::tailSpilloverParameter, 0.0f);
    // Switched on and off again so that the mode is checked after a fresh change of status with
    // spillover off.
    p->setParameterValue(P::statusParameter, 1.0f);
    p->setParameterValue(P::statusParameter, 0.0f);
    EXPECT_EQ(p->getProcessingMode(), ProcessingMode::Bypass);
    p->setParameterValue(P::statusParameter, 1.0f);
    p->setParameterValue(P::dryLevelParameter, 0.0f);
    std::vector<double> silence(256, 0.0), l(256), r(256);
    // With the dry level at 0 and silent input, anything but exact zeros would be a remnant of the
    // earlier impulse, so the network must come back from bypass empty.
    p->processStereo(silence.data(), silence.data(), l.data(), r.data(), 256);
    for (double v : l)
        ASSERT_EQ(v, 0.0);
}

TEST(PlateReverb, OutputStaysFiniteUnderParameterSweepsAndBadInput)
{
    auto p = makePlate();
    std::vector<double> x(256), l(256), r(256);
    for (int block = 0; block < 600; ++block)
    {
        // Since 101 is prime, the steps of 41 visit all values from 0 to 1 in hundredths before
        // repeating: 0, 0.41, 0.82, 0.22 and so on.
        const float v = static_cast<float>((block * 41) % 101) / 100.0f;
        // The index runs from 1 to numParameters - 2, which leaves out the first and the last
        // parameter.
        p->setParameterValue(1 + block % (P::numParameters - 2), v);
        for (int i = 0; i < 256; ++i)
            x[static_cast<std::size_t>(i)] = std::sin(0.02 * (block * 256 + i));
        // One NaN sample goes in, and the output must be finite in this block and all later ones;
        // in a feedback network it could otherwise circulate without end.
        if (block == 100)
            x[3] = std::nan("");
        p->processStereo(x.data(), x.data(), l.data(), r.data(), 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(l[static_cast<std::size_t>(i)]) && std::isfinite(r[static_cast<std::size_t>(i)]))
                << block;
    }
}
} // namespace
} // namespace Corvane
