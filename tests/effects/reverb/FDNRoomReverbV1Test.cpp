/*
 * Checks a room reverb built as a feedback delay network of eight lines, each paired with an
 * all-pass. Pre-delay and pre-modulation come before the network, and spread scales the side
 * signal of the stereo output. The tests read line lengths and filter coefficients directly, and
 * judge decay, energy, decorrelation and onset from impulse responses. Dry level is set to 0
 * wherever a measurement must see the wet signal alone. The helpers use blocks of up to 256
 * frames, so tests with longer blocks raise the block size first.
 */
#include "effects/reverb/FDNRoomReverbV1.h"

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
using P = FDNRoomReverbV1;

// Builds the network with eight lines; the length helpers below loop over the same number.
std::unique_ptr<P> makeRoom()
{
    auto r = std::make_unique<P>(8, "Room", 44100.0f);
    r->setBlockSize(256);
    return r;
}

// Lengths in samples at the current rate, in line order. They are read afresh on each call, so
// call again after changing a control or the rate.
std::vector<int> lineLengths(const P& r)
{
    std::vector<int> out;
    for (int j = 0; j < 8; ++j)
        out.push_back(r.getNetwork().lines[j]->getDelayInSamples());
    return out;
}

std::vector<int> allPassLengths(const P& r)
{
    std::vector<int> out;
    for (int j = 0; j < 8; ++j)
        out.push_back(r.getNetwork().allPasses[j]->delayLine.getDelayInSamples());
    return out;
}

// Processes one silent frame, so that the reverb has run once with its new settings before a test
// resets it or reads it.
void tick(P& r)
{
    double in[1] = {0.0}, l[1], rr[1];
    r.processStereo(in, in, l, rr, 1);
}

TEST(FDNRoomReverbV1, PrimeLengthsFollowTheControlsBasesAndSteps)
{
    struct Case
    {
        float time;
        float diffusion;
        int timeBase, timeStep, diffusionBase, diffusionStep;
        std::vector<int> lines;
        std::vector<int> allPasses;
    };
    // The first length in each row is the first table entry at or above 2 * base * control, and
    // the step says how many entries to advance for the next line. 2 * 1500 * 0.295 = 885 gives
    // 887, and 2 * 3509 * 0.193 = 1354.5 gives 1361, then every fifth entry. A control at 0 starts
    // at 2. The last row swaps the two controls of the first, so the two lists change places.
    const std::vector<Case> cases = {
        {0.5f, 0.0f, 1500, 1, 1500, 1, {1511, 1523, 1531, 1543, 1548, 1552, 1559, 1567}, {2, 3, 5, 7, 11, 13, 17, 19}},
        {0.295f, 0.287f, 1500, 1, 1500, 1, {887, 907, 911, 919, 929, 937, 941, 947},
         {863, 877, 881, 883, 887, 907, 911, 919}},
        {0.193f, 0.244f, 3509, 5, 1892, 3, {1361, 1409, 1439, 1471, 1493, 1543, 1571, 1607},
         {929, 947, 971, 991, 1013, 1031, 1049, 1063}},
        {0.0f, 0.5f, 1500, 1, 1500, 1, {2, 3, 5, 7, 11, 13, 17, 19}, {1511, 1523, 1531, 1543, 1548, 1552, 1559, 1567}},
    };
    for (const auto& c : cases)
    {
        auto r = makeRoom();
        r->setParameterRealValue(P::diffusion1Parameter, c.diffusion);
        r->setParameterRealValue(P::timeParameter, c.time);
        // Bases and steps are changed after the controls, so each setter has to recompute the
        // lengths from the values already held.
        r->setTimeBase(c.timeBase);
        r->setTimeStep(c.timeStep);
        r->setDiffusionBase(c.diffusionBase);
        r->setDiffusionStep(c.diffusionStep);
        EXPECT_EQ(lineLengths(*r), c.lines) << c.time;
        EXPECT_EQ(allPassLengths(*r), c.allPasses) << c.diffusion;
    }
}

TEST(FDNRoomReverbV1, DecayTimeFollowsLoopLengthAndRegeneration)
{
    // An orthonormal matrix scaled by r loses 20 log10(1/r) dB per trip round a
    // loop; a trip takes the line plus the all-pass's mean group delay (its
    // length). RT60 = 60 dB / that loss x mean trip time.
    struct Case
    {
        float time;
        float regeneration;
    };
    const Case cases[] = {{0.295f, 0.69f}, {0.295f, 0.5f}, {0.5f, 0.69f}, {0.8f, 0.6f}, {1.0f, 0.69f}};
    for (const auto& c : cases)
    {
        auto r = makeRoom();
        r->setParameterValue(P::dryLevelParameter, 0.0f);
        // With Diffusion 2 at 0 the trip time depends on the lines and all-passes summed below.
        r->setParameterValue(P::diffusion2Parameter, 0.0f);
        r->setParameterRealValue(P::diffusion1Parameter, 0.287f);
        r->setParameterRealValue(P::densityParameter, 0.0f);
        r->setParameterRealValue(P::timeParameter, c.time);
        r->setParameterRealValue(P::regenerationParameter, c.regeneration);
        tick(*r);
        // Clears what the single frame left behind, while the settings stay.
        r->reset();
        double trip = 0.0;
        for (int j = 0; j < 8; ++j)
            trip += lineLengths(*r)[static_cast<std::size_t>(j)] + allPassLengths(*r)[static_cast<std::size_t>(j)];
        // Dividing by 8 gives the mean trip in samples, dividing by 44100 turns it into seconds.
        trip /= 8.0 * 44100.0;
        // Lines of 887 to 947 with all-passes of 863 to 919 average 1813.25 samples, or 41.1 ms. A
        // regeneration of 0.69 loses 3.22 dB per trip, so 60 dB take 18.6 trips, about 0.77 s.
        const double expected = 60.0 / (20.0 * std::log10(1.0 / c.regeneration)) * trip;
        const auto h = test::stereoImpulseResponse(*r, 8 * 44100);
        // Measured below 300 Hz, where the network's in-sample ordering (each
        // line sees the lines before it one sample on) shifts phases by well
        // under a degree per trip, so the matrix acts as the orthogonal one.
        EXPECT_NEAR(test::rt60(test::lowPassed(h.left, 300.0, 44100.0), 44100.0), expected, 0.15 * expected)
            << c.time << " " << c.regeneration;
        EXPECT_NEAR(test::rt60(test::lowPassed(h.right, 300.0, 44100.0), 44100.0), expected, 0.15 * expected)
            << c.time << " " << c.regeneration;
    }
}

TEST(FDNRoomReverbV1, EnergyDiesAwayOverThirtySecondsForEverySetting)
{
    const float settings[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (float time : settings)
        for (float density : {0.0f, 0.5f, 1.0f})
        {
            auto r = makeRoom();
            r->setParameterValue(P::timeParameter, time);
            r->setParameterValue(P::densityParameter, density);
            // Diffusion runs against time, so long lines are combined with short all-passes and
            // the other way round.
            r->setParameterValue(P::diffusion1Parameter, 1.0f - time);
            r->setParameterValue(P::regenerationParameter, 1.0f);
            r->setParameterValue(P::dryLevelParameter, 0.0f);
            const auto h = test::stereoImpulseResponse(*r, 30 * 44100);
            double previous = test::energy(h.left, 0, 44100) + test::energy(h.right, 0, 44100);
            ASSERT_GT(previous, 0.0);
            for (int second = 1; second < 30; ++second)
            {
                const auto from = static_cast<std::size_t>(second * 44100);
                const double e = test::energy(h.left, from, from + 44100) + test::energy(h.right, from, from + 44100);
                ASSERT_TRUE(std::isfinite(e));
                // Energy may never grow from one second to the next, which would reveal a loop
                // gain above one long before the output overflowed. The tiny margin matters only
                // once the energies have practically vanished.
                ASSERT_LE(e, previous + 1e-300) << "time " << time << " density " << density << " second " << second;
                previous = e;
            }
            EXPECT_LT(previous, 1e-12) << time;
        }
}

TEST(FDNRoomReverbV1, SidesAreDecorrelated)
{
    auto r = makeRoom();
    r->setParameterValue(P::dryLevelParameter, 0.0f);
    std::vector<double> in(44100, 0.0), l(in.size()), rr(in.size());
    in[0] = 1.0;
    r->setBlockSize(static_cast<int>(in.size()));
    r->processMonoToStereo(in.data(), l.data(), rr.data(), static_cast<int>(in.size()));
    double ll = 0, rrE = 0, lr = 0;
    // The first 2000 samples are skipped so that the late field is compared and not the first
    // arrivals.
    for (std::size_t i = 2000; i < in.size(); ++i)
    {
        ll += l[i] * l[i];
        rrE += rr[i] * rr[i];
        lr += l[i] * rr[i];
    }
    ASSERT_GT(ll, 0.0);
    // The normalised correlation of the two sides: 1 would mean identical signals and 0 unrelated
    // ones. The check above rules out a silent left side, which would make this a division by
    // zero.
    EXPECT_LT(std::abs(lr) / std::sqrt(ll * rrE), 0.3);
}

TEST(FDNRoomReverbV1, NoFeedbackPassesTheInputOnceThroughTheTank)
{
    // Regeneration 0 and Diffusion 2 at 0: the impulse leaves each line once,
    // so the response ends after the longest all-pass tail.
    auto r = makeRoom();
    r->setParameterValue(P::regenerationParameter, 0.0f);
    r->setParameterValue(P::diffusion2Parameter, 0.0f);
    r->setParameterValue(P::dryLevelParameter, 0.0f);
    // Without pre-delay the whole response falls well inside the first second, and the second one
    // should be practically empty.
    r->setParameterValue(P::preDelayParameter, 0.0f);
    const auto h = test::stereoImpulseResponse(*r, 44100 * 2);
    const double early = test::energy(h.left, 0, 44100);
    const double late = test::energy(h.left, 44100, 88200);
    EXPECT_GT(early, 0.0);
    EXPECT_LT(late, 1e-10 * early);
}

TEST(FDNRoomReverbV1, StillPreModulationIsANineSampleDelayBeforeTheShortestLine)
{
    // Pre-delay 0, depth 0: the pre-modulator delays by its base 10 - 1 samples;
    // "Time" 0 makes the shortest line 2 samples, so the wet signal starts at 11.
    for (bool mono : {true, false})
    {
        auto r = makeRoom();
        r->setParameterValue(P::preDelayParameter, 0.0f);
        r->setParameterValue(P::timeParameter, 0.0f);
        r->setParameterValue(P::dryLevelParameter, 0.0f);
        std::vector<double> in(64, 0.0), l(64), rr(64);
        in[0] = 1.0;
        if (mono)
            r->processMono(in.data(), l.data(), 64);
        else
            r->processMonoToStereo(in.data(), l.data(), rr.data(), 64);
        // Silent up to sample 10 and sounding at 11: the 9 samples of the modulator plus the 2 of
        // the shortest line. Checking both sides of the edge catches an error of a single sample
        // either way.
        for (int i = 0; i < 11; ++i)
            ASSERT_EQ(l[static_cast<std::size_t>(i)], 0.0) << i;
        EXPECT_NE(l[11], 0.0);
    }
}

TEST(FDNRoomReverbV1, SpreadScalesTheSideSignal)
{
    std::vector<test::Stereo> responses;
    // The first value is the neutral spread, and its response serves as reference for the other
    // two.
    for (float v : {0.5f, 0.0f, 1.0f}) // spread 1.0, 0.5, 1.5
    {
        auto r = makeRoom();
        r->setParameterValue(P::spreadParameter, v);
        r->setParameterValue(P::dryLevelParameter, 0.0f);
        std::vector<double> in(8192, 0.0), l(in.size()), rr(in.size());
        in[0] = 1.0;
        r->setBlockSize(8192);
        r->processMonoToStereo(in.data(), l.data(), rr.data(), 8192);
        responses.push_back({l, rr});
    }
    const double factors[] = {1.0, 0.5, 1.5};
    for (std::size_t k = 1; k < 3; ++k)
        for (std::size_t i = 0; i < 8192; ++i)
        {
            // Spread must scale the difference and leave the sum alone. With a factor of 0.5, left
            // 1 and right 0 become 0.75 and 0.25: the difference halves and the sum stays 1.
            const double side = responses[0].left[i] - responses[0].right[i];
            const double mid = responses[0].left[i] + responses[0].right[i];
            ASSERT_NEAR(responses[k].left[i] - responses[k].right[i], factors[k] * side, 1e-12);
            ASSERT_NEAR(responses[k].left[i] + responses[k].right[i], mid, 1e-12);
        }
}

TEST(FDNRoomReverbV1, RateChangeKeepsTimesAndCutOffs)
{
    auto r = makeRoom();
    r->setParameterRealValue(P::diffusion1Parameter, 0.287f);
    r->setParameterRealValue(P::timeParameter, 0.295f);
    r->setParameterRealValue(P::highBandwidthParameter, 6000.0f);
    r->setParameterRealValue(P::lowBandwidthParameter, 150.0f);
    tick(*r);
    EXPECT_EQ(lineLengths(*r)[0], 887);
    r->setSampleRate(48000.0f);
    // 887 * 48000 / 44100 is 965.4 and becomes 966. The modulator's base of 10 becomes 10.9 and
    // then 11 in the same way.
    EXPECT_EQ(lineLengths(*r)[0], 966);
    EXPECT_EQ(r->getDiffuser().leftOuter->delayLine.getDelayInSamples(), 303);
    EXPECT_EQ(r->getPreModulator(0).line.getDelayInSamples(), 11);
    const auto& n = r->getNetwork();
    // Solves the coefficient formulas for the frequency. With w = 2 pi f / fs the low-pass holds w
    // / (w + 1) and the high-pass 1 / (w + 1), so a coefficient left over from 44.1 kHz would show
    // up as a shifted cut-off.
    const double lpHz = n.lpCoefficient / ((1.0 - n.lpCoefficient) * 2.0 * M_PI / 48000.0);
    const double hpHz = (1.0 - n.hpCoefficient) / (n.hpCoefficient * 2.0 * M_PI / 48000.0);
    EXPECT_NEAR(lpHz, 6000.0, 0.01);
    EXPECT_NEAR(hpHz, 150.0, 0.01);
}

TEST(FDNRoomReverbV1, InputLowPassCoefficientAtItsDefault)
{
    auto r = makeRoom();
    // w is about 5.129 for 36 kHz at 44.1 kHz, and 5.129 / 6.129 gives the 0.83684 below.
    const double w = 36000.0 * 2.0 * M_PI / 44100.0;
    EXPECT_NEAR(r->getNetwork().lpCoefficient, w / (w + 1.0), 1e-6);
    EXPECT_NEAR(r->getNetwork().lpCoefficient, 0.83684, 1e-5);
}

TEST(FDNRoomReverbV1, StatusAndTailSpilloverChooseTheModes)
{
    auto r = makeRoom();
    // Run for its side effect: it leaves sound in the network, so the silence checked at the end
    // means something.
    const auto h = test::stereoImpulseResponse(*r, 1024);
    (void)h;
    r->setParameterValue(P::tailSpilloverParameter, 1.0f);
    r->setParameterValue(P::statusParameter, 0.0f);
    EXPECT_EQ(r->getProcessingMode(), ProcessingMode::TailOut);
    r->setParameterValue(P::statusParameter, 1.0f);
    EXPECT_EQ(r->getProcessingMode(), ProcessingMode::Process);

    // Off without spillover: bypass, and the tail is gone when it returns.
    r->setParameterValue(P::tailSpilloverParameter, 0.0f);
    r->setParameterValue(P::statusParameter, 0.0f);
    EXPECT_EQ(r->getProcessingMode(), ProcessingMode::Bypass);
    r->setParameterValue(P::statusParameter, 1.0f);
    r->setParameterValue(P::dryLevelParameter, 0.0f);
    std::vector<double> silence(512, 0.0), l(512), rr(512);
    // The input is silent and the dry level is 0, so any non-zero sample here would be left over
    // from before the bypass.
    r->processStereo(silence.data(), silence.data(), l.data(), rr.data(), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(l[static_cast<std::size_t>(i)], 0.0);
}

TEST(FDNRoomReverbV1, OutputStaysFiniteUnderParameterSweepsAndBadInput)
{
    auto r = makeRoom();
    std::vector<double> x(256), l(256), rr(256);
    for (int block = 0; block < 600; ++block)
    {
        // Since 101 is prime and does not divide 53, the values jump through the steps 0.00 to
        // 1.00 without repeating within 101 blocks: 0, 0.53, 0.05, 0.58 and so on.
        const float v = static_cast<float>((block * 53) % 101) / 100.0f;
        // The index runs from 1 to numParameters - 2, so the status at 0 and the last parameter
        // keep their values.
        r->setParameterValue(1 + block % (P::numParameters - 2), v);
        // One block in seven carries a sine and the rest are silent, so controls also change while
        // just the tail is sounding.
        for (int i = 0; i < 256; ++i)
            x[static_cast<std::size_t>(i)] = std::sin(0.03 * (block * 256 + i)) * (block % 7 == 0 ? 1.0 : 0.0);
        // Block 300 is one of the silent ones, so the infinity arrives alone. The output must be
        // finite in this very block and in the 299 after it, so it may not stay in a delay line or
        // filter.
        if (block == 300)
            x[5] = std::numeric_limits<double>::infinity();
        r->processStereo(x.data(), x.data(), l.data(), rr.data(), 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(l[static_cast<std::size_t>(i)]) && std::isfinite(rr[static_cast<std::size_t>(i)]))
                << block;
    }
}
} // namespace
} // namespace Corvane
