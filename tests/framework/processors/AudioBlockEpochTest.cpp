/*
 * Checks the tickets with which one thread learns that an audio block seen in progress is over. A
 * ticket is taken inside or outside a block, blocks are opened and closed by hand or by a Scope,
 * and the ticket is then tested. The last test waits on a block held open by another thread.
 */
#include "framework/processors/AudioBlockEpoch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Corvane::AudioBlockEpoch;

TEST(AudioBlockEpochTest, TicketTakenOutsideABlockIsPastAtOnce)
{
    AudioBlockEpoch epoch;
    EXPECT_TRUE(epoch.isPastBlockBoundary(epoch.getBlockTicket()));
    {
        AudioBlockEpoch::Scope block(epoch);
    }
    EXPECT_FALSE(epoch.isInsideBlock());
    EXPECT_TRUE(epoch.isPastBlockBoundary(epoch.getBlockTicket()));
}

TEST(AudioBlockEpochTest, TicketTakenInsideABlockIsPastOnlyWhenThatBlockEnds)
{
    AudioBlockEpoch epoch;
    epoch.beginBlock();
    const auto ticket = epoch.getBlockTicket();
    EXPECT_TRUE(epoch.isInsideBlock());
    EXPECT_FALSE(epoch.isPastBlockBoundary(ticket));
    epoch.endBlock();
    EXPECT_TRUE(epoch.isPastBlockBoundary(ticket));
    // A later block does not make the old ticket current again.
    epoch.beginBlock();
    EXPECT_TRUE(epoch.isPastBlockBoundary(ticket));
    epoch.endBlock();
}

TEST(AudioBlockEpochTest, WaitReturnsOnceTheAudioThreadLeavesItsBlock)
{
    AudioBlockEpoch epoch;
    std::atomic<bool> inside { false }, release { false };
    std::thread audio([&] {
        AudioBlockEpoch::Scope block(epoch);
        inside = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!inside)
        std::this_thread::yield();
    const auto ticket = epoch.getBlockTicket();
    EXPECT_FALSE(epoch.isPastBlockBoundary(ticket));
    release = true;
    // The audio thread stays in its block until release is set, so setting it after this call
    // would leave both threads waiting for ever.
    epoch.waitForAudioBlockBoundary(ticket);
    EXPECT_TRUE(epoch.isPastBlockBoundary(ticket));
    audio.join();
}
