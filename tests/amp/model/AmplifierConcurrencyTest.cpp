#include "amp/model/BrelanzaTollanOverdrive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace Corvane;

namespace
{
using Amp = BrelanzaTollanOverdrive;

// Built with ThreadSanitizer this test reports any setting the parameter thread writes
// while the audio thread reads it; in any build it checks that the output stays finite.
TEST(AmplifierConcurrency, EverySettingChangesFromAnotherThreadWhileBothChannelsProcess)
{
    constexpr float rate = 96000.0f;
    constexpr int block = 64;
    Amp left("Amp", rate), right("Amp", rate);
    for (Amp* a : { &left, &right })
    {
        a->setBlockSize(block);
        a->setParameterValue(Amp::circuitParameter, 0.0f);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    bool finite = true;
    std::thread audio([&] {
        std::vector<double> x(block), yl(block), yr(block);
        for (int b = 0; !stop.load(std::memory_order_relaxed) || b < 40; ++b)
        {
            for (int i = 0; i < block; ++i)
                x[i] = 0.4 * std::sin(0.02 * (b * block + i));
            // Both channels through the two-channel path, as a stereo track runs them.
            left.processPairedMono(right, x.data(), x.data(), yl.data(), yr.data(), block);
            for (int i = 0; i < block; ++i)
                finite = finite && std::isfinite(yl[i]) && std::isfinite(yr[i]);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // Every parameter but the status, swept on both instances, the channel and the
    // circuit mode among them, until the audio thread has run a while.
    for (int round = 0; round < 30 || blocks.load(std::memory_order_relaxed) < 40; ++round)
    {
        for (int p = Amp::channelParameter; p < Amp::numParameters; ++p)
        {
            const float v = float((round * 7 + p * 3) % 11) / 10.0f;
            left.setParameterValue(p, v);
            right.setParameterValue(p, 1.0f - v);
        }
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_relaxed);
    audio.join();
    EXPECT_TRUE(finite);
}
} // namespace
