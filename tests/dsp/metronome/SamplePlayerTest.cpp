/*
 * Checks the sample player through a ramp whose sample i has the value i, so rendered values read
 * directly as the positions visited. A helper builds the player and another renders into a fresh
 * vector, and the tests then compare output and resting position. Playback state lives in the
 * player, so consecutive renders continue where the last one stopped.
 */
#include "dsp/metronome/SamplePlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvane
{
namespace
{
SamplePlayer<double> ramp(int length, bool loop)
{
    SamplePlayer<double> player(loop);
    auto* data = allocateAligned<double>(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        data[i] = i;
    player.setData(data, length);
    player.setEnd(length - 1);
    return player;
}

std::vector<double> render(SamplePlayer<double>& player, int n)
{
    // The fill of -1 does not occur in a ramp, so a frame left unwritten shows up as a mismatch.
    std::vector<double> out(static_cast<std::size_t>(n), -1.0);
    player.render(out.data(), n);
    return out;
}

TEST(SamplePlayer, LoopCyclesBetweenStartAndEnd)
{
    auto player = ramp(30, true);
    player.setStart(10);
    player.setEnd(19);
    player.setPosition(18);
    EXPECT_EQ(render(player, 15), (std::vector<double> { 18, 19, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 10, 11, 12 }));
    // From 18 two frames reach the end at 19, ten more cover 10 to 19, and three read 10, 11 and
    // 12, leaving 13 as next.
    EXPECT_EQ(player.getPosition(), 13);
}

TEST(SamplePlayer, OneShotEndsInSilenceAndStaysThere)
{
    auto player = ramp(5, false);
    EXPECT_EQ(render(player, 3), (std::vector<double> { 0, 1, 2 }));
    EXPECT_EQ(render(player, 4), (std::vector<double> { 3, 4, 0, 0 }));
    EXPECT_EQ(player.getPosition(), 5);
    EXPECT_EQ(render(player, 2), (std::vector<double> { 0, 0 }));
    player.restart();
    EXPECT_EQ(render(player, 5), (std::vector<double> { 0, 1, 2, 3, 4 }));
}

TEST(SamplePlayer, EmptyOrNonPositiveCountsAreHarmless)
{
    SamplePlayer<double> empty(false);
    EXPECT_EQ(render(empty, 3), (std::vector<double> { 0, 0, 0 }));
    auto player = ramp(5, false);
    std::vector<double> out(2, -1.0);
    player.render(out.data(), 0);
    player.render(out.data(), -7);
    EXPECT_EQ(out, (std::vector<double> { -1, -1 }));
    EXPECT_EQ(player.getPosition(), 0);
}

TEST(SamplePlayer, ClampKeepsPositionsInsideTheBuffer)
{
    auto player = ramp(8, false);
    // A start past the end goes back to 0, while the end goes to the last index, 7, and the
    // position to the length, 8, which means finished.
    player.setStart(20);
    player.setEnd(50);
    player.setPosition(99);
    player.clamp();
    EXPECT_EQ(player.getStart(), 0);
    EXPECT_EQ(player.getEnd(), 7);
    EXPECT_EQ(player.getPosition(), 8);

    player.resize(4);
    player.clamp();
    EXPECT_EQ(player.getEnd(), 3);
    EXPECT_EQ(player.getPosition(), 4);
    player.restart();
    EXPECT_EQ(render(player, 5), (std::vector<double> { 0, 1, 2, 3, 0 }));
}

TEST(SamplePlayer, CopiesOwnTheirSamples)
{
    auto player = ramp(4, true);
    SamplePlayer<double> copy(player);
    player.resize(0);
    EXPECT_EQ(render(copy, 4), (std::vector<double> { 0, 1, 2, 3 }));
}
} // namespace
} // namespace Corvane
