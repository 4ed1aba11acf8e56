#include "effects/pedals/zuza/ZuzaOverdriveDual.h"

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
} // namespace
} // namespace Corvane
