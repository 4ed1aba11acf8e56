/*
 * Feeds a sine through Azimut4 in blocks and checks how parameter and grid changes reach its two
 * instances, the running one and the idle one. A microphone move is given to the idle instance, a
 * crossfade follows, and the roles then swap; other parameters are applied directly. Responses are
 * rebuilt on a shared worker, so tests that read a rebuilt result process blocks and wait for the
 * worker to go idle first.
 */
#include "cabinet/model/Azimut4.h"

#include "cabinet/archive/PraxelCabinet.h"
#include "cabinet/grid/CabinetRebuildWorker.h"
#include "cabinet/model/Azimut4Parameters.h"
#include "cabinet/support/CabinetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace CabinetTest;
using Corvane::Azimut4;
using P = Corvane::Azimut4Parameters;

namespace
{
const Corvane::RadialIRGrid* transparent()
{
    return PraxelCabinet::getTransparentCabinet()->getGrid();
}

// Drives a model block by block and checks that each output sample is finite. It keeps a
// reference, so the model must outlive it.
struct Blocks
{
    // The buffers left and right take their size from in, which works because in is declared
    // before them; members are initialised in declaration order.
    explicit Blocks(Azimut4& model, int size = 256) : model(model), in(static_cast<std::size_t>(size)), left(in.size()), right(in.size())
    {
        model.setBlockSize(size);
    }
    void run(int count = 1)
    {
        for (int b = 0; b < count; ++b)
        {
            // The phase carries on from block to block, so the sine has no jump at block borders.
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i] = std::sin(0.01f * static_cast<float>(phase++));
            model.processMonoToStereo(in.data(), left.data(), right.data(), static_cast<int>(in.size()));
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                // A failed assertion leaves only run(), not the test that called it.
                ASSERT_TRUE(std::isfinite(left[i]));
                ASSERT_TRUE(std::isfinite(right[i]));
            }
        }
    }
    Azimut4& model;
    std::vector<float> in, left, right;
    long phase = 0;
};

int blocksOfFade(float rate, int block)
{
    // Rounds the fade up to whole blocks and adds one spare. A fade of 20 ms at 44100 Hz would be
    // 882 samples, or 3.4 blocks of 256, giving 4 + 1 = 5.
    return static_cast<int>(std::ceil(Azimut4::fadeMs * rate / 1000.0f / static_cast<float>(block))) + 1;
}
} // namespace

TEST(Azimut4, PanningSplitsTheMonoSignal)
{
    struct Case
    {
        float pan;
        float leftShare;
    };
    for (const Case& c : { Case { 0.5f, 0.5f }, Case { 0.0f, 1.0f }, Case { 1.0f, 0.0f } })
    {
        Azimut4 model(transparent(), 44100.0f);
        model.setParameterValue(P::panning, c.pan);
        Blocks blocks(model);
        blocks.run(4);
        for (std::size_t i = 0; i < blocks.in.size(); ++i)
        {
            // The left side is compared with the sum of both outputs rather than the input, so
            // overall gain does not affect the result.
            const float total = blocks.left[i] + blocks.right[i];
            ASSERT_NEAR(blocks.left[i], c.leftShare * total, 1e-6f) << c.pan;
        }
    }
}

TEST(Azimut4, MicrophoneMovesFadeToTheInstanceThatTookThem)
{
    auto zip = openInMemory(fixtureEntries());
    // Declared before the model so that it is destroyed after it; the model uses the cabinet's
    // grid.
    PraxelCabinet cabinet(*zip);
    Azimut4 model(cabinet.getGrid(), 44100.0f);
    model.setIRHandler(cabinet.getGrid());
    Blocks blocks(model);
    blocks.run();

    // The running instance's value starts nothing.
    model.setParameterValue(P::x, model.getRunningCore().getParameterValue(P::x));
    blocks.run();
    EXPECT_FALSE(model.getCrossfader().isCrossfading());

    model.setParameterValue(P::x, 0.9f);
    blocks.run();
    EXPECT_TRUE(model.getCrossfader().isCrossfading());
    // A second move during the fade waits for it to end; only the latest counts.
    model.setParameterValue(P::x, 0.2f);
    // Replaces the waiting 0.2, so the value after 0.9 is 0.1 and 0.2 is never faded to.
    model.setParameterValue(P::x, 0.1f);
    blocks.run(blocksOfFade(44100.0f, 256));
    EXPECT_FLOAT_EQ(model.getRunningCore().getParameterValue(P::x), 0.9f);
    // The second fade can start only once the first has ended, hence the extra block.
    blocks.run(blocksOfFade(44100.0f, 256) + 1);
    EXPECT_FALSE(model.getCrossfader().isCrossfading());
    EXPECT_FLOAT_EQ(model.getRunningCore().getParameterValue(P::x), 0.1f);
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    // The expected radius is 2 × (0.5 − 0.1) = 0.8. It is read after the wait because the worker
    // may still be busy when the fade is over.
    EXPECT_NEAR(model.getRunningCore().radial.getPlacement().radius, 0.8f, 1e-5f);
}

TEST(Azimut4, OtherParametersReachBothInstancesAtOnce)
{
    Azimut4 model(transparent(), 48000.0f);
    model.setParameterValue(P::lateReflections, 1.0f);
    // No block has been processed yet, so both instances must have taken the value inside the
    // setter.
    for (auto* core : { &model.getRunningCore(), &model.getIdleCore() })
    {
        EXPECT_TRUE(core->isLateReflectionsActive());
        EXPECT_FLOAT_EQ(core->lateReflections.getParameterValue(2), 0.5f);
    }
    model.setParameterValue(P::lateReflections, 0.0f);
    EXPECT_FALSE(model.getRunningCore().isLateReflectionsActive());
    EXPECT_FALSE(model.getCrossfader().isCrossfading());
}

TEST(Azimut4, PhaseTwiceOnNegatesOnce)
{
    Azimut4 model(transparent(), 44100.0f);
    Blocks blocks(model);
    blocks.run();
    const float gain = model.getRunningCore().radial.getChannel().getInputGain();
    model.setParameterValue(P::phase, 1.0f);
    model.setParameterValue(P::phase, 1.0f);
    blocks.run();
    // Compared with the gain before the change: if the setter flipped the sign on each call, two
    // calls would cancel out and give +gain.
    EXPECT_FLOAT_EQ(model.getRunningCore().radial.getChannel().getInputGain(), -gain);
    // The idle instance takes the polarity with its next response.
    model.setParameterValue(P::x, 0.8f);
    // This block lets the model act on the move, the wait lets the rebuild finish, and the next
    // block lets the model pick up the result.
    blocks.run();
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    blocks.run();
    EXPECT_LT(model.getIdleCore().radial.getChannel().getInputGain(), 0.0f);
}

TEST(Azimut4, LevelRangeAppliesFromTheNextChange)
{
    Azimut4 model(transparent(), 44100.0f);
    auto& channel = model.getRunningCore().radial.getChannel();
    EXPECT_FLOAT_EQ(channel.getOutputGain(), 1.0f);
    model.setParameterRange(P::level, Corvane::ParameterRange(-36.0f, 0.0f));
    // Setting a range alone must not change the sound; the gain stays at 1 until a value is set.
    EXPECT_FLOAT_EQ(channel.getOutputGain(), 1.0f);
    model.setParameterValue(P::level, 0.5f);
    // Halfway through −36 to 0 dB is −18 dB, a gain of 10^(−0.9), about 0.126.
    EXPECT_NEAR(channel.getOutputGain(), std::pow(10.0f, -18.0f / 20.0f), 1e-6f);
    EXPECT_NEAR(model.getIdleCore().radial.getChannel().getOutputGain(), std::pow(10.0f, -18.0f / 20.0f), 1e-6f);
}

TEST(Azimut4, DelayTaperGivesTwoMillisecondsAtHalf)
{
    Azimut4 model(transparent(), 44100.0f);
    model.setParameterValue(P::delay, 0.5f);
    EXPECT_NEAR(model.getRunningCore().getParameterRealValue(P::delay), 2.0f, 1e-5f);
}

TEST(Azimut4, GridsThatCannotBePlayedAreRefused)
{
    Azimut4 model(transparent(), 44100.0f);
    Blocks blocks(model);
    // Counts that are fine but cells that nothing filled.
    Corvane::RadialIRGrid empty(3, 2, 2, 2, 64, 44100.0f);
    model.setIRHandler(&empty);
    model.setIRHandler(nullptr);
    // Processing and then waiting gives a wrongly accepted grid time to show up before the
    // handlers are compared.
    blocks.run(2);
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    // Compares addresses: both instances must still hold the grid they were built with.
    EXPECT_EQ(model.getRunningCore().radial.getHandler(), transparent());
    EXPECT_EQ(model.getIdleCore().radial.getHandler(), transparent());
}
