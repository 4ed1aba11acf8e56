#include "cabinet/grid/RadialIR4DCabinetProcessor.h"

#include "cabinet/archive/PraxelCabinet.h"
#include "cabinet/grid/CabinetRebuildWorker.h"
#include "cabinet/support/CabinetFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <numeric>
#include <vector>

using namespace CabinetTest;
using Corvane::RadialIR4DCabinetProcessor;

namespace
{
std::unique_ptr<PraxelCabinet> fixtureCabinet()
{
    auto zip = openInMemory(fixtureEntries());
    auto cabinet = std::make_unique<PraxelCabinet>(*zip);
    EXPECT_TRUE(cabinet->getStatus().ok);
    return cabinet;
}

// X and Y in -1..1 onto the model's 400-pixel pad.
void place(RadialIR4DCabinetProcessor& p, float x, float y, float z, float w)
{
    p.micX = 400.0f * (x + 1.0f) / 2.0f;
    p.micY = 400.0f * (1.0f - y) / 2.0f;
    p.z = z;
    p.w = w;
    p.updatePosition();
}

void runBlock(RadialIR4DCabinetProcessor& p)
{
    std::vector<float> in(64, 0.0f), out(64);
    p.processMono(in.data(), out.data(), 64);
}
} // namespace

TEST(RadialIR4DCabinetProcessor, ResponseIsTheWeightedCornersThroughTheFilter)
{
    auto cabinet = fixtureCabinet();
    const auto* grid = cabinet->getGrid();
    RadialIR4DCabinetProcessor p(grid, 44100.0f, 400.0f, 0.0f, 0.0f);
    place(p, 0.3f, -0.4f, 0.7f, 0.2f);

    const int n = grid->length;
    std::vector<double> sum(static_cast<std::size_t>(n), 0.0);
    const auto& placement = p.getPlacement();
    for (int corner = 0; corner < 16; ++corner)
        for (int i = 0; i < n; ++i)
            sum[static_cast<std::size_t>(i)] += placement.weights[corner] * grid->getIR(placement.getCornerCell(*grid, corner))[i];
    const auto response = p.getChannel().getConvolvers().getLatestResponse();
    ASSERT_GE(response.size(), 64u);
    for (std::size_t i = 0; i < response.size(); ++i)
    {
        double expected = 0.0;
        for (std::size_t k = 0; k <= i; ++k)
            expected += grid->filterIR[k] * sum[i - k];
        ASSERT_NEAR(response[i], expected, 1e-5) << i;
    }
}

TEST(RadialIR4DCabinetProcessor, GainFollowsTheLossesAndThePolarity)
{
    auto cabinet = fixtureCabinet();
    const auto* grid = cabinet->getGrid();
    RadialIR4DCabinetProcessor p(grid, 44100.0f, 400.0f, 0.0f, 0.0f);
    place(p, 0.0f, 0.5f, 0.5f, 0.25f);
    const double expected = std::pow(10.0, (grid->ggv - (grid->rgl * 0.5 + grid->zgl * 0.5 + grid->wgl * 0.25)) / 20.0);
    EXPECT_NEAR(p.rebuildImpulseResponse(), expected, 1e-5);
    // The audio thread applies it at its next block.
    runBlock(p);
    EXPECT_NEAR(p.getChannel().getInputGain(), expected, 1e-5);

    p.setPolarityInverted(true);
    p.setPolarityInverted(true);
    runBlock(p);
    EXPECT_NEAR(p.getChannel().getInputGain(), -expected, 1e-5);
    // A later rebuild keeps the polarity.
    place(p, 0.0f, 0.5f, 0.5f, 0.25f);
    runBlock(p);
    EXPECT_NEAR(p.getChannel().getInputGain(), -expected, 1e-5);
    p.setPolarityInverted(false);
    runBlock(p);
    EXPECT_NEAR(p.getChannel().getInputGain(), expected, 1e-5);
}

TEST(RadialIR4DCabinetProcessor, ResamplingKeepsTheLowFrequencyGain)
{
    auto cabinet = fixtureCabinet();
    const auto* grid = cabinet->getGrid();
    for (float rate : { 48000.0f, 96000.0f, 22050.0f })
    {
        RadialIR4DCabinetProcessor same(grid, 44100.0f, 400.0f, 0.0f, 0.0f);
        RadialIR4DCabinetProcessor other(grid, rate, 400.0f, 0.0f, 0.0f);
        const auto a = same.getChannel().getConvolvers().getLatestResponse();
        const auto b = other.getChannel().getConvolvers().getLatestResponse();
        // The response at another rate has about length x ratio samples and
        // the same sum (its gain at low frequencies).
        EXPECT_LE(b.size(), static_cast<std::size_t>(std::trunc(grid->length * rate / 44100.0f)) + 1) << rate;
        const double sumA = std::accumulate(a.begin(), a.end(), 0.0);
        const double sumB = std::accumulate(b.begin(), b.end(), 0.0);
        EXPECT_NEAR(sumB, sumA, 0.02 * std::fabs(sumA) + 1e-3) << rate;
    }
}

TEST(RadialIR4DCabinetProcessor, PublishedGridIsAdoptedOnceAtTheNextBlock)
{
    auto cabinet = fixtureCabinet();
    RadialIR4DCabinetProcessor p(PraxelCabinet::getTransparentCabinet()->getGrid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    p.publishHandler(cabinet->getGrid());
    EXPECT_EQ(p.getHandler(), PraxelCabinet::getTransparentCabinet()->getGrid());
    runBlock(p);
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    EXPECT_EQ(p.getHandler(), cabinet->getGrid());
    const int rebuilds = p.getRebuildCount();
    p.publishHandler(cabinet->getGrid());
    runBlock(p);
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    EXPECT_EQ(p.getRebuildCount(), rebuilds);
}

TEST(RadialIR4DCabinetProcessor, AudioThreadMovesAreRebuiltOnTheWorker)
{
    auto cabinet = fixtureCabinet();
    RadialIR4DCabinetProcessor p(cabinet->getGrid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    p.micX = 400.0f;
    p.micY = 200.0f;
    p.z = 1.0f;
    p.requestPosition();
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    EXPECT_NEAR(p.getPlacement().radius, 1.0f, 1e-6f);
    EXPECT_EQ(p.getPlacement().zHigh, 1);
    runBlock(p);
    const auto* grid = cabinet->getGrid();
    const double expected = std::pow(10.0, (grid->ggv - (grid->rgl + grid->zgl)) / 20.0);
    EXPECT_NEAR(p.getChannel().getInputGain(), expected, 1e-5);
    // A reset on the audio thread rebuilds the same place again.
    p.reset();
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    EXPECT_NEAR(p.getPlacement().radius, 1.0f, 1e-6f);
}

// Offline the owner runs the rebuilds between blocks; one asked for just
// before the host returns to real time is the worker's from then on.
TEST(RadialIR4DCabinetProcessor, ARebuildAskedForOfflineRunsOnceBackInRealTime)
{
    auto cabinet = fixtureCabinet();
    RadialIR4DCabinetProcessor p(cabinet->getGrid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    p.setRebuildsOnOwnerThread(true);
    const int rebuilds = p.getRebuildCount();
    p.reset();
    EXPECT_EQ(p.getRebuildCount(), rebuilds);
    p.setRebuildsOnOwnerThread(false);
    // Not waitUntilIdle, which would run it here: the worker must be woken.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (p.getRebuildCount() == rebuilds && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(p.getRebuildCount(), rebuilds + 1);
}

TEST(RadialIR4DCabinetProcessor, OutputStaysFiniteWhileTheMicrophoneMoves)
{
    auto cabinet = fixtureCabinet();
    RadialIR4DCabinetProcessor p(cabinet->getGrid(), 48000.0f, 400.0f, 0.0f, 0.0f);
    p.setBlockSize(256);
    std::vector<float> in(256), out(256);
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 256; ++i)
            in[static_cast<std::size_t>(i)] = std::sin(0.05f * static_cast<float>(block * 256 + i));
        p.micX = 200.0f + 200.0f * std::cos(0.3f * block);
        p.micY = 200.0f + 200.0f * std::sin(0.7f * block);
        p.z = 0.025f * block;
        p.w = 1.0f - 0.025f * block;
        p.requestPosition();
        p.processMono(in.data(), out.data(), 256);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v));
    }
}

namespace
{
// Unit impulses in every cell, with the distance delay on: 0.1 m at Z = 0, 1.1 m at Z = 1.
struct DistanceGrid
{
    DistanceGrid() : grid(2, 2, 2, 2, 64, 44100.0f)
    {
        impulse[0] = 1.0f;
        for (int r = 0; r < 2; ++r)
            for (int a = 0; a < 2; ++a)
                for (int z = 0; z < 2; ++z)
                    for (int w = 0; w < 2; ++w)
                        grid.setIR(impulse, r, a, z, w);
        grid.sdd = true;
        grid.zmin = 0.1f;
        grid.zmax = 1.1f;
    }
    float impulse[64] = {};
    Corvane::RadialIRGrid grid;
};

// Blocks until the channel has taken the rebuilt delay and finished fading to it.
void settle(RadialIR4DCabinetProcessor& p)
{
    for (int block = 0; block < 16; ++block)
        runBlock(p);
    ASSERT_FALSE(p.getChannel().getDelay().isFading());
}
} // namespace

// The distance delay is the time sound takes over the microphone's distance
// at 343.1 m/s, between whole samples: 0.6 m is 1.748761 ms, 77.12 samples at
// 44.1 kHz and 83.94 at 48 kHz. An impulse through the delay stage comes out
// on the two samples either side, as linear interpolation splits it.
TEST(RadialIR4DCabinetProcessor, DistanceDelayIsReadBetweenWholeSamples)
{
    const struct
    {
        float rate;
        float z;
        double metres;
    } cases[] = {
        { 44100.0f, 0.5f, 0.6 }, { 48000.0f, 0.5f, 0.6 }, { 44100.0f, 0.0f, 0.1 },
        { 48000.0f, 1.0f, 1.1 }, { 96000.0f, 0.25f, 0.35 },
    };
    DistanceGrid g;
    for (const auto& c : cases)
    {
        RadialIR4DCabinetProcessor p(&g.grid, c.rate, 400.0f, 0.0f, 0.0f);
        place(p, 0.0f, 0.0f, c.z, 0.0f);
        settle(p);
        const double seconds = c.metres / 343.1;
        const double d = seconds * c.rate;
        if (c.metres == 0.6)
        {
            EXPECT_NEAR(seconds * 1000.0, 1.748761, 5e-7);
        }
        auto& delay = p.getChannel().getDelay();
        EXPECT_NEAR(delay.getRunning().getPlayedDelay(), d, 1e-4) << c.rate << " " << c.metres;

        const int whole = static_cast<int>(std::floor(d));
        std::vector<float> in(static_cast<std::size_t>(whole + 8), 0.0f), out(in.size());
        in[0] = 1.0f;
        delay.process(in.data(), out.data(), static_cast<int>(in.size()));
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const double expected = i == static_cast<std::size_t>(whole) ? 1.0 - (d - whole)
                                    : i == static_cast<std::size_t>(whole + 1) ? d - whole
                                                                                 : 0.0;
            ASSERT_NEAR(out[i], expected, 1e-4) << c.rate << " " << c.metres << " at " << i;
        }
    }
}

// Moving the microphone away and back moves the delay by fractions of a
// sample per rebuild; each change crossfades over 10 ms, so a smooth input
// stays smooth through the delay stage: no neighbouring samples differ by more
// than the input's own largest step plus what a fade adds (2 / fade length).
TEST(RadialIR4DCabinetProcessor, DistanceDelayGlidesWhileTheMicrophoneMoves)
{
    DistanceGrid g;
    for (float rate : { 44100.0f, 48000.0f })
    {
        RadialIR4DCabinetProcessor p(&g.grid, rate, 400.0f, 0.0f, 0.0f);
        p.setBlockSize(64);
        auto& delay = p.getChannel().getDelay();
        const double omega = 2.0 * 3.14159265358979 * 220.0 / rate;
        const double bound = omega + 2.0 / delay.getFadeLength() + 1e-4;
        std::vector<float> in(64), out(64);
        double worst = 0.0;
        float previous = 0.0f;
        long n = 0;
        for (int block = 0; block < 400; ++block)
        {
            const float z = 0.5f + 0.5f * std::sin(0.02f * static_cast<float>(block));
            place(p, 0.0f, 0.0f, z, 0.0f);
            // An empty block hands the rebuilt delay to the channel; the
            // delay stage then runs here on its own.
            std::vector<float> none(1);
            p.processActiveMono(none.data(), none.data(), 0);
            for (int i = 0; i < 64; ++i, ++n)
                in[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(omega * static_cast<double>(n)));
            delay.process(in.data(), out.data(), 64);
            for (float y : out)
            {
                if (n > 64 * 8)
                    worst = std::max(worst, static_cast<double>(std::abs(y - previous)));
                previous = y;
            }
        }
        EXPECT_LT(worst, bound) << rate;
    }
}
