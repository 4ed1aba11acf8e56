#include "effects/pedals/zuza/ZuzaOverdriveDual.h"
#include "effects/pedals/zuza/ZuzaOverdriveWavefront.h"

#include "effects/PedalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
struct Setting
{
    float gain, tone, presence, volume, switch1, switch2, hiGain;
};

void apply(ZuzaOverdrive& z, const Setting& s)
{
    const float values[] = {s.gain, s.tone, s.presence, s.volume, s.switch1, s.switch2, s.hiGain};
    for (int i = 0; i < 7; ++i)
        z.setParameterValue(ZuzaOverdrive::gainParameter + i, values[i]);
}

// A plucked note with harmonics that dies away fast: hard clipping, recovery and near silence.
// (A note cut off abruptly can make a stage's solve run out of updates for some samples; the
// sample where it succeeds again then depends on rounding, so such input is left out here.)
std::vector<double> pluck(double amplitude, double fs, int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        const double note = std::sin(2.0 * std::numbers::pi * 110.0 * t) + 0.5 * std::sin(2.0 * std::numbers::pi * 330.0 * t);
        x[static_cast<std::size_t>(i)] = amplitude * note * std::exp(-40.0 * t);
    }
    return x;
}

const Setting settings[] = {
    {0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.5f, 0.75f, 0.0f, 1.0f, 0.0f},
    {0.7f, 0.3f, 0.2f, 1.0f, 0.0f, 1.0f, 1.0f},
};

// Blocks run the stages as lanes of one solver on their reduced systems; sample by sample
// each stage solves its own full nodal system. Both are Newton's method from the same
// prediction with the same stop, so they may differ by rounding only (about 1e-12 V here).
TEST(ZuzaOverdriveBlock, BlocksFollowTheSampleBySampleSolve)
{
    for (double fs : {44100.0, 192000.0})
        for (const Setting& s : settings)
            for (double amplitude : {0.01, 0.3, 2.0})
            {
                ZuzaOverdrive block("Zuza", static_cast<float>(fs));
                ZuzaOverdrive single("Zuza", static_cast<float>(fs));
                apply(block, s);
                apply(single, s);
                const auto x = pluck(amplitude, fs, 8192);
                std::vector<double> y(x.size());
                block.setBlockSize(256);
                for (std::size_t i = 0; i < x.size(); i += 256)
                    block.processMono(x.data() + i, y.data() + i, 256);
                double worst = 0.0;
                for (std::size_t i = 0; i < x.size(); ++i)
                    worst = std::max(worst, std::abs(y[i] - single.processActiveSample(x[i])));
                EXPECT_LT(worst, 1e-9) << fs << " gain " << s.gain << " s1 " << s.switch1 << " s2 " << s.switch2
                                       << " amplitude " << amplitude;
            }
}
// Each build of the block solver this processor runs (not only the one it picks), with one
// channel and with two in series as the dual pedal runs them, follows the channels' solves
// sample by sample to rounding.
TEST(ZuzaOverdriveBlock, EveryBuildFollowsTheSampleBySampleSolve)
{
    const double fs = 192000.0;
    for (PedalIsa isa : {PedalIsa::baseline, PedalIsa::avx2, PedalIsa::avx512})
    {
        if (!pedalIsaSupported(isa))
            continue;
        for (int count : {1, 2})
            for (int k : {1, 2, 4})
                for (double amplitude : {0.3, 2.0})
                {
                    ZuzaOverdrive blockA("A", static_cast<float>(fs)), blockB("B", static_cast<float>(fs));
                    ZuzaOverdrive singleA("A", static_cast<float>(fs)), singleB("B", static_cast<float>(fs));
                    // The second channel voiced apart, so its lanes converge apart from the first's.
                    for (ZuzaOverdrive* z : {&blockA, &singleA})
                        apply(*z, settings[k]);
                    for (ZuzaOverdrive* z : {&blockB, &singleB})
                        apply(*z, settings[(k + 2) % 5]);
                    ZuzaOverdrive* const channels[] = {&blockA, &blockB};
                    const auto x = pluck(amplitude, fs, 4096);
                    std::vector<double> y(x.size());
                    for (std::size_t i = 0; i < x.size(); i += 256)
                        ZuzaOverdriveWavefront::run(isa, channels, count, x.data() + i, y.data() + i, 256);
                    double worst = 0.0;
                    for (std::size_t i = 0; i < x.size(); ++i)
                    {
                        double expected = singleA.processActiveSample(x[i]);
                        if (count > 1)
                            expected = singleB.processActiveSample(expected);
                        worst = std::max(worst, std::abs(y[i] - expected));
                    }
                    EXPECT_LT(worst, 1e-9) << "build " << static_cast<int>(isa) << " channels " << count
                                           << " setting " << k << " amplitude " << amplitude;
                }
    }
}

// Blocks take a changed component value, switch or rate at the next block: run sample by
// sample with the same changes at the same samples, both paths agree again.
TEST(ZuzaOverdriveBlock, ChangesBetweenBlocksReachTheBlockSolver)
{
    struct Change
    {
        int atBlock, parameter;
        float value;
    };
    const Change changes[] = {{4, ZuzaOverdrive::gainParameter, 1.0f}, {8, ZuzaOverdrive::switch1Parameter, 1.0f},
                              {12, ZuzaOverdrive::switch2Parameter, 1.0f}, {16, ZuzaOverdrive::toneParameter, 0.1f},
                              {20, ZuzaOverdrive::presenceParameter, 0.8f}, {24, ZuzaOverdrive::volumeParameter, 0.9f},
                              {28, ZuzaOverdrive::hiGainModeParameter, 1.0f}, {32, ZuzaOverdrive::switch1Parameter, 0.0f},
                              {36, -1, 96000.0f}};
    const double fs = 192000.0;
    ZuzaOverdrive block("Zuza", static_cast<float>(fs));
    ZuzaOverdrive single("Zuza", static_cast<float>(fs));
    const auto x = test::sine(0.2, 220.0, fs, 40 * 128);
    std::vector<double> y(128);
    block.setBlockSize(128);
    double worst = 0.0;
    for (int k = 0; k < 40; ++k)
    {
        for (const Change& c : changes)
            if (c.atBlock == k)
                for (ZuzaOverdrive* z : {&block, &single})
                {
                    if (c.parameter < 0)
                        z->setSampleRate(c.value);
                    else
                        z->setParameterValue(c.parameter, c.value);
                }
        block.processMono(x.data() + 128 * k, y.data(), 128);
        for (int i = 0; i < 128; ++i)
            worst = std::max(worst, std::abs(y[static_cast<std::size_t>(i)] - single.processActiveSample(x[static_cast<std::size_t>(128 * k + i)])));
    }
    EXPECT_LT(worst, 1e-9);
    EXPECT_GT(*std::max_element(y.begin(), y.end()), 1e-2);
}
} // namespace
} // namespace Corvane
