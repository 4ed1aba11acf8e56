/*
 * Drives the Dual Delay with controls in constant motion and checks that its output stays finite,
 * bounded and free of jumps. Two tests move the controls between blocks on one thread, with a
 * seeded random walk that makes each run repeatable. The third moves them from a second thread
 * while the main thread processes audio, so there the interleaving differs from run to run.
 */
#include "effects/delay/DualDelay.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace Corvane
{
namespace
{
constexpr float fs = 48000.0f;
constexpr int blockSize = 64;

// Output bound: the loop clipper keeps what the lines hold below 1 / drive (at most 10);
// the filters around it overshoot by less than 1.7, and dry, two wet sides and pan add up
// to at most 0.5 + 2 x 17.
constexpr double outputBound = 40.0;

// A random walk over normalized controls. The seed is fixed, but one generator serves all
// controls, so adding a control or changing the order of calls changes every later value.
struct Walk
{
    std::mt19937 rng {1234};
    std::uniform_real_distribution<float> step {-0.02f, 0.02f};

    // Each call moves at most 0.02, and the clamp holds the value at 0 or 1 until a step leads
    // back inside.
    float next(float v) { return std::clamp(v + step(rng), 0.0f, 1.0f); }
};

TEST(DualDelayStress, EveryControlMovingEveryBlockForAMinuteStaysFiniteAndBounded)
{
    DualDelay d(String("Dual Delay"), 44100.0f);
    d.setSampleRate(fs);
    d.setBlockSize(blockSize);
    d.setParameterValue(DualDelay::pitchModDepthParameter, 0.5f);
    Walk walk;
    std::vector<double> inL(blockSize), inR(blockSize), outL(blockSize), outR(blockSize);
    double phase = 0.0;
    double maxAbs = 0.0;
    // One minute is 60 x 48000 / 64 = 45000 blocks.
    const int blocks = static_cast<int>(60.0f * fs) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        // Walks the contiguous index range between these two parameters, so their order in the
        // enumeration decides what is covered. Each value is read back from the effect and moved
        // on from there.
        for (int p = DualDelay::mixAParameter; p <= DualDelay::bpmSyncParameter; ++p)
            d.setParameterValue(p, walk.next(d.getParameterValue(p)));
        // Mode, model and tempo change every 500, 700 and 900 blocks. These periods coincide only
        // at block 0 and again at block 31500, so the switches mostly arrive separately and in
        // varying combinations.
        if (b % 500 == 0)
            d.setParameterValue(DualDelay::modeParameter, (b / 500) % 2 == 0 ? 1.0f : 0.0f);
        if (b % 700 == 0)
            d.setMetadataValue(String("Model"), Variant(String((b / 700) % 2 == 0 ? "Digital" : "Analog")));
        // The tempo varies through b % 7: block 0 gives 60 BPM, block 900 gives 60 + 4 x 30 = 180
        // and block 1800 gives 90.
        if (b % 900 == 0)
            d.setTempo(60.0f + static_cast<float>(b % 7) * 30.0f);
        for (int i = 0; i < blockSize; ++i)
        {
            inL[static_cast<std::size_t>(i)] = 0.5 * std::sin(phase);
            // The right channel runs at 330 Hz against 220 Hz on the left, so the two sides carry
            // different signals.
            inR[static_cast<std::size_t>(i)] = 0.5 * std::sin(1.5 * phase);
            phase += 2.0 * std::numbers::pi * 220.0 / fs;
        }
        d.processStereo(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            // Finiteness is checked before the maximum is taken, because a NaN could slip through
            // std::max unnoticed and leave the bound check passing.
            ASSERT_TRUE(std::isfinite(outL[static_cast<std::size_t>(i)]) && std::isfinite(outR[static_cast<std::size_t>(i)]))
                << "block " << b;
            maxAbs = std::max({maxAbs, std::abs(outL[static_cast<std::size_t>(i)]), std::abs(outR[static_cast<std::size_t>(i)])});
        }
    }
    EXPECT_LE(maxAbs, outputBound);
}

TEST(DualDelayStress, ControlsThatKeepTheTapsInPlaceNeverStep)
{
    // Levels, feedback, pitch modulation, filters and pan change every block; the delay
    // times, offset and sync (which move the taps, and which the product crossfades) stay.
    DualDelay d(String("Dual Delay"), 44100.0f);
    d.setSampleRate(fs);
    d.setBlockSize(blockSize);
    d.setMetadataValue(String("Model"), Variant(String("Digital")));
    Walk walk;
    // Only controls that leave the read positions alone belong here; one that moves a tap would
    // cause a jump that the step limit is not meant to cover.
    const int moving[] = {DualDelay::mixAParameter,         DualDelay::feedbackAParameter,
                          DualDelay::mixBParameter,         DualDelay::feedbackBParameter,
                          DualDelay::pitchModRateParameter, DualDelay::pitchModDepthParameter,
                          DualDelay::hpfFrequencyParameter, DualDelay::lpfFrequencyParameter,
                          DualDelay::panAParameter,         DualDelay::panBParameter};
    std::vector<double> in(blockSize), outL(blockSize), outR(blockSize);
    double phase = 0.0, lastL = 0.0, lastR = 0.0, maxStep = 0.0;
    const int blocks = static_cast<int>(60.0f * fs) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        for (int p : moving)
            d.setParameterValue(p, walk.next(d.getParameterValue(p)));
        for (auto& v : in)
        {
            v = 0.5 * std::sin(phase);
            phase += 2.0 * std::numbers::pi * 220.0 / fs;
        }
        d.processMonoToStereo(in.data(), outL.data(), outR.data(), blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            const double l = outL[static_cast<std::size_t>(i)], r = outR[static_cast<std::size_t>(i)];
            // The very first sample has no predecessor. After that the last values carry over from
            // block to block, so the joins where the controls change are measured too.
            if (b > 0 || i > 0)
                maxStep = std::max({maxStep, std::abs(l - lastL), std::abs(r - lastR)});
            lastL = l;
            lastR = r;
        }
    }
    // The input moves by up to 0.5 x 2 pi x 220 / 48000 = 0.0144 per sample; dry, wet
    // and repeats together stay within 0.25, far from a click of the full signal.
    EXPECT_LE(maxStep, 0.25);
}

TEST(DualDelayStress, ParameterThreadAgainstTheAudioThread)
{
    DualDelay d(String("Dual Delay"), 44100.0f);
    d.setSampleRate(fs);
    d.setBlockSize(blockSize);
    std::atomic<bool> done {false};
    // The walk lives inside the thread, so its generator is not shared; the delay and the done
    // flag are the only things both threads touch.
    std::thread control([&] {
        Walk walk;
        int round = 0;
        while (!done.load())
        {
            // Status is off in round 0 and every fifth round after it and on otherwise, while the
            // other parameters walk. Resets come every third round, so they meet both states.
            for (int p = 0; p < DualDelay::numParameters; ++p)
                d.setParameterValue(p, p == DualDelay::statusParameter ? (round % 5 != 0 ? 1.0f : 0.0f)
                                                                      : walk.next(d.getParameterValue(p)));
            d.setMetadataValue(String("Model"), Variant(String(round % 2 == 0 ? "Digital" : "Analog")));
            d.setTempo(80.0f + static_cast<float>(round % 5) * 20.0f);
            if (round % 3 == 0)
                d.reset();
            ++round;
            std::this_thread::yield();
        }
    });
    // A constant input is enough, since only finiteness is checked here and not the shape of the
    // output.
    std::vector<double> in(blockSize, 0.25), outL(blockSize), outR(blockSize);
    // 3000 blocks of 64 samples are 4 seconds of audio at 48 kHz, processed as fast as the thread
    // can run.
    for (int b = 0; b < 3000; ++b)
    {
        d.processStereo(in.data(), in.data(), outL.data(), outR.data(), blockSize);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE(std::isfinite(outL[static_cast<std::size_t>(i)]));
    }
    // The flag must be set before the join, since the control loop ends only when it sees it.
    done.store(true);
    control.join();
}
} // namespace
} // namespace Corvane
