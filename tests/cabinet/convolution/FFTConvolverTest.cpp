/*
 * Checks a partitioned convolver against a direct convolution over many response lengths, block
 * sizes and call sizes, then its separate rules. Those cover trimming of the response, rounding of
 * the block size, the partition count, copying, clearing and reblocking. Audio passes through
 * runInCalls in nearly every case, so the convolver sees a stream cut into calls that need not
 * match its blocks. Since it keeps past input and a part-filled block between calls, tests that
 * compare runs give each run its own convolver.
 */
#include "cabinet/convolution/FFTConvolver.h"
#include "cabinet/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane;
using namespace CabinetTest;

namespace
{
using Convolver = FFTConvolver<float, 1>;

// Runs the whole input through the convolver in calls of callSize samples.
std::vector<float> runInCalls(Convolver& c, const std::vector<float>& x, int callSize)
{
    std::vector<float> y(x.size(), 0.0f);
    for (std::size_t done = 0; done < x.size(); done += static_cast<std::size_t>(callSize))
    {
        // The final call may be shorter: 1000 samples in calls of 7 end with one of 6.
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(callSize), x.size() - done));
        c.process(x.data() + done, y.data() + done, n);
    }
    return y;
}

// Random first stretch and a second burst late enough to reach the last partitions.
std::vector<float> sparseProbe(std::size_t taps, std::uint32_t seed)
{
    // The second burst starts at taps + 1024, just after the last output the first can cause, at
    // taps + 1022. The end of the response is therefore heard on the first burst alone, where the
    // second cannot mask an error in the last partitions.
    const std::size_t length = taps + 2048;
    std::vector<float> x(length, 0.0f);
    const auto burst = uniformNoise<float>(1024, seed);
    for (std::size_t i = 0; i < 1024; ++i)
    {
        x[i] = burst[i];
        // The second burst is the first one played backwards, so the two stretches differ without
        // a second seed.
        x[length - 1024 + i] = burst[1023 - i];
    }
    return x;
}
} // namespace

// The partition is the size asked for, not always the one used: 480 becomes 512. callSize is
// independent of it and may be smaller, equal or larger.
struct ConvolutionCase
{
    int taps;
    int partition;
    int callSize;
};

class FFTConvolverMatchesDirectConvolution : public testing::TestWithParam<ConvolutionCase>
{
};

TEST_P(FFTConvolverMatchesDirectConvolution, WithinOneInHundredThousandOfThePeak)
{
    const auto p = GetParam();
    // The seed depends on the length, so responses of different lengths are different noise and
    // not prefixes of one another.
    const auto h = uniformNoise<float>(static_cast<std::size_t>(p.taps), 7u + static_cast<std::uint32_t>(p.taps));
    const auto x = sparseProbe(h.size(), 11u);
    // Threshold 0 keeps every tap, so the reference uses the same response.
    Convolver c(h.data(), p.taps, p.partition, 0.0f);
    const auto y = runInCalls(c, x, p.callSize);
    const auto reference = directConvolution(x, h, x.size());
    EXPECT_LT(relativeError(y, reference), 1e-5);
}

// 65 taps at 64 leave one tap in a second partition. 480-sample calls against blocks of 512 make
// the block border fall at a different place in successive calls, as do calls of 77 against 1024.
INSTANTIATE_TEST_SUITE_P(
    TapsBlocksAndCalls, FFTConvolverMatchesDirectConvolution,
    testing::Values(ConvolutionCase { 1, 64, 1 }, ConvolutionCase { 1, 64, 64 }, ConvolutionCase { 63, 32, 32 },
                    ConvolutionCase { 64, 64, 1 }, ConvolutionCase { 65, 64, 64 }, ConvolutionCase { 1000, 32, 32 },
                    ConvolutionCase { 4097, 64, 64 }, ConvolutionCase { 9600, 480, 480 },
                    ConvolutionCase { 9600, 512, 480 }, ConvolutionCase { 20000, 512, 512 },
                    ConvolutionCase { 20000, 1024, 1024 }, ConvolutionCase { 20000, 1024, 77 },
                    ConvolutionCase { 48000, 512, 512 }, ConvolutionCase { 48000, 64, 1 },
                    ConvolutionCase { 48000, 1024, 1024 },
                    // Calls longer than the partition, as from a host that sends more than it announced.
                    ConvolutionCase { 48000, 512, 1500 }, ConvolutionCase { 3000, 64, 4096 }));

TEST(FFTConvolver, DefaultConvolverPassesInputForAnyCallSplit)
{
    const auto x = uniformNoise<float>(1000, 3u);
    for (int call : { 1, 7, 64, 100, 1000 })
    {
        Convolver c;
        const auto y = runInCalls(c, x, call);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], x[i], 1e-6f) << "call " << call << " sample " << i;
    }
}

TEST(FFTConvolver, OneBlockEqualsSampleBySampleCalls)
{
    const auto h = uniformNoise<float>(700, 5u);
    const auto x = uniformNoise<float>(256 * 3, 6u);
    // 700 taps at 256 make three partitions. One convolver gets each block complete in one call,
    // the other fills the same block over 256 calls, and both must give the same output.
    Convolver whole(h.data(), 700, 256, 0.0f);
    Convolver single(h.data(), 700, 256, 0.0f);
    const auto a = runInCalls(whole, x, 256);
    const auto b = runInCalls(single, x, 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-5f) << i;
}

TEST(FFTConvolver, UnitImpulseReturnsStoredResponseFromFirstSample)
{
    const auto h = uniformNoise<float>(300, 9u);
    // Trimming can drop only end taps below 1e-6, which the tolerance below absorbs. Calls of 50
    // end before the first block of 128 is full, so the response has to appear without waiting for
    // a whole block.
    Convolver c(h.data(), 300, 128, 1e-6f);
    std::vector<float> x(600, 0.0f);
    x[0] = 1.0f;
    const auto y = runInCalls(c, x, 50);
    for (int i = 0; i < 600; ++i)
        ASSERT_NEAR(y[static_cast<std::size_t>(i)], i < 300 ? h[static_cast<std::size_t>(i)] : 0.0f, 1e-6f) << i;
}

TEST(FFTConvolver, InPlaceProcessingMatchesSeparateBuffers)
{
    const auto h = uniformNoise<float>(200, 1u);
    auto x = uniformNoise<float>(500, 2u);
    Convolver a(h.data(), 200, 64, 0.0f);
    Convolver b(h.data(), 200, 64, 0.0f);
    // This must run before the loop below, which overwrites x with its own output.
    const auto separate = runInCalls(a, x, 37);
    for (std::size_t done = 0; done < x.size(); done += 37)
        b.process(x.data() + done, x.data() + done, static_cast<int>(std::min<std::size_t>(37, x.size() - done)));
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ(x[i], separate[i]);
}

// The response, the trimming threshold and the length that must remain; name labels a failure.
struct TrimCase
{
    const char* name;
    std::vector<float> response;
    float threshold;
    int expectedLength;
};

// Samples are dropped from the end while they are below the threshold and more than 64 remain. In
// hundred the last loud sample is number 59, so trimming would stop at 60 but the floor holds it
// at 64. A response already shorter than 64 keeps its length.
TEST(FFTConvolver, TrimsTrailingQuietSamplesButKeepsSixtyFour)
{
    std::vector<float> hundred(100, 0.5f);
    for (int i = 60; i < 100; ++i)
        hundred[static_cast<std::size_t>(i)] = 1e-7f;
    std::vector<float> nanInTail(200, 0.0f);
    nanInTail[0] = 1.0f;
    // A NaN compares false with everything, so it never counts as below the threshold. The last
    // sample kept is 150, which gives a length of 151.
    nanInTail[150] = std::nanf("");
    std::vector<float> exactThreshold(100, 0.0f);
    exactThreshold[80] = 1e-6f; // not below the threshold: kept
    const TrimCase cases[] = {
        { "1000 zeros", std::vector<float>(1000, 0.0f), 1e-6f, 64 },
        { "50 zeros are never trimmed", std::vector<float>(50, 0.0f), 1e-6f, 50 },
        { "quiet tail of 40", hundred, 1e-6f, 64 },
        { "threshold 0 keeps all", std::vector<float>(1000, 0.0f), 0.0f, 1000 },
        { "NaN stops trimming", nanInTail, 1e-6f, 151 },
        { "sample equal to threshold stays", exactThreshold, 1e-6f, 81 },
    };
    for (const auto& t : cases)
    {
        Convolver c(t.response.data(), static_cast<int>(t.response.size()), 64, t.threshold);
        EXPECT_EQ(c.getLength(), t.expectedLength) << t.name;
    }
}

TEST(FFTConvolver, SilentResponseGivesSilence)
{
    std::vector<float> zeros(1000, 0.0f);
    // The 1000 zeros shrink to 64 taps, and the output must still be exactly zero, not merely
    // small.
    Convolver c(zeros.data(), 1000, 64, 1e-6f);
    const auto x = uniformNoise<float>(256, 4u);
    const auto y = runInCalls(c, x, 64);
    for (float s : y)
        ASSERT_EQ(s, 0.0f);
}

// The division uses the rounded block: 100 becomes 128, so 64 taps fit in one partition. 1025 taps
// at 256 need a fifth partition for the last tap.
TEST(FFTConvolver, PartitionCountIsCeilingOfLengthOverBlock)
{
    const struct
    {
        int length;
        int block;
        int partitions;
    } cases[] = { { 1000, 256, 4 }, { 1024, 256, 4 }, { 1025, 256, 5 }, { 64, 100, 1 }, { 1, 1, 1 } };
    for (const auto& t : cases)
    {
        std::vector<float> h(static_cast<std::size_t>(t.length), 1.0f);
        Convolver c(h.data(), t.length, t.block, 0.0f);
        EXPECT_EQ(c.getPartitionCount(), t.partitions) << t.length << "/" << t.block;
    }
}

TEST(FFTConvolver, BlockSizeIsNextPowerOfTwo)
{
    // A size that is already a power of two stays as it is; others go up, never down.
    for (auto [asked, expected] : { std::pair { 1, 1 }, { 100, 128 }, { 480, 512 }, { 512, 512 } })
    {
        Convolver c(FFTConvolver<float, 1>::unitImpulse(), 64, asked, 0.0f);
        EXPECT_EQ(c.getBlockSize(), expected);
    }
}

TEST(FFTConvolver, CopiesTakeResponseButStartWithEmptyHistory)
{
    const auto h = uniformNoise<float>(500, 8u);
    Convolver original(h.data(), 500, 64, 0.0f);
    const auto x = uniformNoise<float>(300, 9u);
    // 300 samples are four blocks of 64 and 44 more, so the copies below are taken in the middle
    // of a block.
    runInCalls(original, x, 50); // leaves history and a part block

    Convolver copied(original);
    Convolver assigned;
    assigned = original;
    // A convolver that has heard nothing sets the expected output; history carried over by a copy
    // would make its first samples differ.
    Convolver fresh(h.data(), 500, 64, 0.0f);
    const auto expected = runInCalls(fresh, x, 64);
    for (Convolver* c : { &copied, &assigned })
    {
        EXPECT_EQ(c->getLength(), 500);
        EXPECT_EQ(c->getBlockSize(), 64);
        const auto y = runInCalls(*c, x, 64);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_FLOAT_EQ(y[i], expected[i]) << i;
    }
}

TEST(FFTConvolver, ClearHistoryForgetsEarlierInput)
{
    const auto h = uniformNoise<float>(2000, 12u);
    Convolver c(h.data(), 2000, 64, 0.0f);
    const auto x = uniformNoise<float>(1000, 13u);
    // 1000 samples leave 40 in an unfinished block of 64, so both that part and the older blocks
    // have to be cleared.
    runInCalls(c, x, 30);
    c.clearHistory();
    // The silence is longer than the 2000 taps, so an earlier sample left in any partition would
    // still reach the output.
    std::vector<float> silence(3000, 0.0f);
    const auto y = runInCalls(c, silence, 64);
    for (float s : y)
        ASSERT_EQ(s, 0.0f);
}

TEST(FFTConvolver, ReblockingKeepsResponse)
{
    const auto h = uniformNoise<float>(900, 14u);
    Convolver c(h.data(), 900, 64, 0.0f);
    // 200 rounds up to 256, and 900 taps then need four partitions where blocks of 64 needed
    // fifteen. The response is not passed again, so it has to survive the change.
    c.setBlockSize(200, true);
    EXPECT_EQ(c.getBlockSize(), 256);
    EXPECT_EQ(c.getPartitionCount(), 4);
    const auto x = uniformNoise<float>(2000, 15u);
    const auto y = runInCalls(c, x, 100);
    EXPECT_LT(relativeError(y, directConvolution(x, h, x.size())), 1e-5);
}
