#include "LifecycleFixture.h"

#include <cstring>

namespace LifecycleTest
{
namespace
{
constexpr int hostBlock = 512;

// When a host restores a song's state: before it activates the instance (as
// most do), or while it is prepared.
enum class Restore
{
    none,
    beforePreparing,
    whilePrepared
};

// A fresh instance set for an offline bounce of the rig, or restored from a state.
std::unique_ptr<PraxelAudioApplication> offlineInstance(double rate, int block, Rig rig, Restore restore = Restore::none,
                                                        const juce::MemoryBlock* state = nullptr)
{
    auto app = std::make_unique<PraxelAudioApplication>();
    app->setNonRealtime(true);
    if (restore == Restore::whilePrepared)
        prepare(*app, rate, block);
    if (restore == Restore::none)
        selectRig(*app, rig);
    else
        app->setStateInformation(state->getData(), static_cast<int>(state->getSize()));
    if (restore != Restore::whilePrepared)
        prepare(*app, rate, block);
    return app;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The first frame where the two renders differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

struct RepeatRow
{
    double rate;
    Rig rig;
    Restore restore;
};

class OfflineRepeatability : public testing::TestWithParam<RepeatRow>
{
};

// Two exports of one song are the same file: nothing in the sound waits for
// another thread (the cabinets' rebuilds run between blocks offline), and a
// state restored sounds from its first sample as the instance it came from.
TEST_P(OfflineRepeatability, TwoFreshInstancesRenderTheSameBits)
{
    const RepeatRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    const std::vector<float> input = guitar(row.rate, static_cast<int>(row.rate / 2));

    auto first = offlineInstance(row.rate, hostBlock, row.rig);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    const std::vector<float> a = render(*first, input, hostBlock);
    first.reset();

    auto second = offlineInstance(row.rate, hostBlock, row.rig, row.restore, &state);
    const std::vector<float> b = render(*second, input, hostBlock);

    ASSERT_GT(toDecibels(peakOf(a)), -40.0) << "the rig plays";
    EXPECT_TRUE(sameBits(a, b)) << "first difference at frame " << firstDifference(a, b) << " of " << a.size();
}

std::vector<RepeatRow> repeatRows()
{
    std::vector<RepeatRow> rows;
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (Rig rig : {Rig::factory, Rig::reverb, Rig::dualDelay})
            rows.push_back({rate, rig, Restore::none});
    for (Restore restore : {Restore::beforePreparing, Restore::whilePrepared})
    {
        rows.push_back({44100.0, Rig::factory, restore});
        rows.push_back({48000.0, Rig::dualDelay, restore});
        rows.push_back({48000.0, Rig::cabinet, restore});
    }
    return rows;
}

std::string repeatRowName(const testing::TestParamInfo<RepeatRow>& info)
{
    static const char* const restores[] = {"", "_RestoredBeforePreparing", "_RestoredWhilePrepared"};
    return nameOf(info.param.rig) + "_" + std::to_string(static_cast<int>(info.param.rate))
           + restores[static_cast<int>(info.param.restore)];
}

INSTANTIATE_TEST_SUITE_P(RatesAndRigs, OfflineRepeatability, testing::ValuesIn(repeatRows()), repeatRowName);

// 20 ms RMS windows, in dBFS.
std::vector<double> envelope(const std::vector<float>& x, std::size_t frames, double rate)
{
    const std::size_t window = static_cast<std::size_t>(0.02 * rate);
    std::vector<double> out;
    for (std::size_t start = 0; start + window <= frames; start += window)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        out.push_back(toDecibels(std::sqrt(sum / static_cast<double>(window))));
    }
    return out;
}

double rmsOf(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, x.size())));
}

class OfflineBlockSize : public testing::TestWithParam<int>
{
};

// The sound does not depend on the host's buffer: a long host block runs in
// pieces of 512, so it gives the samples of 512-frame blocks, and short ones
// follow the same level from the first note.
TEST_P(OfflineBlockSize, TheRenderFollowsTheOneIn512FrameBlocks)
{
    const int block = GetParam();
    constexpr double rate = 48000.0;
    juce::ScopedJuceInitialiser_GUI gui;
    const std::vector<float> input = guitar(rate, static_cast<int>(rate));

    const std::vector<float> reference = render(*offlineInstance(rate, hostBlock, Rig::factory), input, hostBlock);
    const std::vector<float> heard = render(*offlineInstance(rate, block, Rig::factory), input, block);
    ASSERT_EQ(reference.size(), heard.size());

    if (block % hostBlock == 0)
    {
        std::vector<float> difference(reference.size());
        for (std::size_t i = 0; i < reference.size(); ++i)
            difference[i] = heard[i] - reference[i];
        EXPECT_LT(toDecibels(rmsOf(difference) / rmsOf(reference)), -100.0);
        return;
    }
    // Both channels' envelopes, where the reference is above the noise floor.
    const std::size_t frames = input.size();
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::vector<float> r(reference.begin() + static_cast<long>(channel * frames),
                                   reference.begin() + static_cast<long>((channel + 1) * frames));
        const std::vector<float> h(heard.begin() + static_cast<long>(channel * frames),
                                   heard.begin() + static_cast<long>((channel + 1) * frames));
        const std::vector<double> expected = envelope(r, frames, rate);
        const std::vector<double> got = envelope(h, frames, rate);
        for (std::size_t w = 0; w < expected.size(); ++w)
            if (expected[w] > -80.0)
            {
                EXPECT_NEAR(got[w], expected[w], 1.0) << "channel " << channel << ", window " << w << " (20 ms each)";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, OfflineBlockSize, testing::Values(64, 511, 512, 1024, 4096, 8192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });
} // namespace
} // namespace LifecycleTest
