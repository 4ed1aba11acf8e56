/*
 * Checks that resizing an aligned float buffer keeps its leading samples, zeroes new ones and
 * preserves 16-byte alignment, and that freeing a pair copes with one half missing. A single
 * buffer goes through sizes 3, 5, 5, 2 and 0, so each step depends on the contents the previous
 * one left.
 */
#include "dsp/fft/AlignedBufferPair.h"
#include "dsp/fft/AlignedFloatBuffer.h"
#include "core/memory/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>

using Corvane::AlignedFloatBuffer;
using Corvane::resizeAlignedFloatBuffer;

namespace
{
bool isAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}
} // namespace

TEST(AlignedFloatBuffer, resizeKeepsTheLeadingSamplesAndZeroesTheRest)
{
    AlignedFloatBuffer buffer;
    resizeAlignedFloatBuffer(buffer, 3);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_TRUE(isAligned(buffer.data));
    EXPECT_EQ(buffer.size, 3);
    buffer.data[0] = 1.0f;
    buffer.data[1] = 2.0f;
    buffer.data[2] = 3.0f;

    resizeAlignedFloatBuffer(buffer, 5);
    ASSERT_EQ(buffer.size, 5);
    EXPECT_TRUE(isAligned(buffer.data));
    const float grown[] = { 1.0f, 2.0f, 3.0f, 0.0f, 0.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(buffer.data[i], grown[i]) << i;

    // Asking for the current size must leave the block in place, so pointers to it stay valid.
    const float* storage = buffer.data;
    resizeAlignedFloatBuffer(buffer, 5);
    EXPECT_EQ(buffer.data, storage);

    resizeAlignedFloatBuffer(buffer, 2);
    ASSERT_EQ(buffer.size, 2);
    EXPECT_EQ(buffer.data[0], 1.0f);
    EXPECT_EQ(buffer.data[1], 2.0f);

    resizeAlignedFloatBuffer(buffer, 0);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
}

TEST(AlignedBufferPair, freeingEmptiesAHalfBuiltPair)
{
    Corvane::AlignedBufferPair pair;
    // The other half stays unallocated, and freeing must still reset both pointers and the size.
    pair.real = Corvane::allocateAligned<float>(7);
    pair.size = 7;
    Corvane::freeAlignedBufferPair(pair);
    EXPECT_EQ(pair.real, nullptr);
    EXPECT_EQ(pair.imaginary, nullptr);
    EXPECT_EQ(pair.size, 0);
}
