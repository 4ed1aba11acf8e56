/*
 * Checks that buffers start zeroed at 512 frames, that shrinking keeps the capacity, and that
 * growing keeps old samples and zeroes new ones.
 */
#include "framework/processors/TemporaryBufferHolder.h"

#include <gtest/gtest.h>

namespace Corvane
{
namespace
{
TEST(TemporaryBufferHolder, StartsWith512SilentFramesAndGrowsOnlyWhenAskedForMore)
{
    TemporaryBufferHolder<double, 2, StandardAllocator> holder;
    EXPECT_EQ(holder.getSize(), 512);
    EXPECT_EQ(holder.getCapacity(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(holder.getBuffer(1)[i], 0.0);

    holder.resize(256);
    EXPECT_EQ(holder.getSize(), 256);
    EXPECT_EQ(holder.getCapacity(), 512);

    // Index 511 lies beyond the current size of 256 but within the capacity, and its value must
    // survive the growth.
    holder.getBuffer(0)[511] = 7.0;
    holder.resize(2048);
    EXPECT_EQ(holder.getSize(), 2048);
    EXPECT_EQ(holder.getCapacity(), 2048);
    EXPECT_EQ(holder.getBuffer(0)[511], 7.0);
    EXPECT_EQ(holder.getBuffer(0)[2047], 0.0);
    EXPECT_EQ(holder.getBuffer(1)[2047], 0.0);
}
} // namespace
} // namespace Corvane
