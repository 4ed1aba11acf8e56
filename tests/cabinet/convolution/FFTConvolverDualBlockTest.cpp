/*
 * Checks a convolver that cuts a long response into a head, a middle and a tail. Seeded noise or a
 * unit impulse goes through it in calls of a chosen size, and the joined output is compared with a
 * direct convolution, the response or the input itself. Other checks read back stage lengths and
 * block sizes after setup. The convolver carries history from call to call, so a comparison holds
 * only from a fresh object or after a new setup.
 */
#include "cabinet/convolution/FFTConvolverDualBlock.h"
#include "cabinet/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane;
using namespace CabinetTest;

namespace
{
using DualBlock = FFTConvolverDualBlock<float, 1>;

// The last call takes what is left: 24000 samples in calls of 63 are 380 full calls and one of 60.
// The convolver keeps its history afterwards, and callSize must be above zero or the loop would
// not advance.
std::vector<float> runInCalls(DualBlock& c, const std::vector<float>& x, int callSize)
{
    std::vector<float> y(x.size(), 0.0f);
    for (std::size_t done = 0; done < x.size(); done += static_cast<std::size_t>(callSize))
    {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(callSize), x.size() - done));
        c.process(x.data() + done, y.data() + done, n);
    }
    return y;
}
} // namespace

// Expected split at a large block of 2048: head and middle take up to 2048 taps each and the tail
// the rest, so the three add up to length.
struct StageSplit
{
    int length;
    int head;
    int middle;
    int tail;
};

class DualBlockStages : public testing::TestWithParam<StageSplit>
{
};

// A unit impulse returns the whole response, with no gap or repeat at the stage seams.
TEST_P(DualBlockStages, SplitsResponseAndReturnsItWhole)
{
    const auto p = GetParam();
    const auto h = uniformNoise<float>(static_cast<std::size_t>(p.length), 21u);
    DualBlock c;
    c.setup(64, 2048, h.data(), p.length);
    EXPECT_EQ(c.getHeadLength(), p.head);
    EXPECT_EQ(c.getMiddleLength(), p.middle);
    EXPECT_EQ(c.getTailLength(), p.tail);

    // The input runs 4096 samples past the response, so a late or repeated stage shows up as a
    // non-zero sample after its end.
    std::vector<float> x(static_cast<std::size_t>(p.length) + 4096, 0.0f);
    x[0] = 1.0f;
    const auto y = runInCalls(c, x, 64);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], i < h.size() ? h[i] : 0.0f, 1e-5f) << i;
}

// 17640 taps leave 17640 - 2 x 2048 = 13544 for the tail. 4096 fills head and middle exactly, and
// 4097 puts a single tap in the tail.
INSTANTIATE_TEST_SUITE_P(LargeBlock2048, DualBlockStages,
                         testing::Values(StageSplit { 1500, 1500, 0, 0 }, StageSplit { 3000, 2048, 952, 0 },
                                         StageSplit { 17640, 2048, 2048, 13544 }, StageSplit { 4096, 2048, 2048, 0 },
                                         StageSplit { 4097, 2048, 2048, 1 }));

TEST(FFTConvolverDualBlock, MatchesDirectConvolutionForAnyCallSize)
{
    const auto h = uniformNoise<float>(17640, 22u);
    const auto x = uniformNoise<float>(24000, 23u);
    const auto reference = directConvolution(x, h, x.size());
    for (int call : { 1, 63, 64, 256, 1000 })
    {
        DualBlock c;
        c.setup(64, 2048, h.data(), 17640);
        EXPECT_LT(relativeError(runInCalls(c, x, call), reference), 1e-5) << "call " << call;
    }
}

TEST(FFTConvolverDualBlock, CallsLongerThanItsBuffersRunInPieces)
{
    const auto h = uniformNoise<float>(5000, 24u);
    const auto x = uniformNoise<float>(12000, 25u);
    DualBlock c;
    // One call of 3000 samples covers eleven large blocks of 256 and 184 samples more.
    c.setup(64, 256, h.data(), 5000);
    EXPECT_LT(relativeError(runInCalls(c, x, 3000), directConvolution(x, h, x.size())), 1e-5);
}

TEST(FFTConvolverDualBlock, ZeroBlockSizeClearsHistoryAndKeepsPartitioning)
{
    const auto h = uniformNoise<float>(3000, 26u);
    DualBlock c;
    c.setup(128, 1024, h.data(), 3000);
    const auto x = uniformNoise<float>(500, 27u);
    runInCalls(c, x, 100);
    for (auto [a, b] : { std::pair { 0, 512 }, { 512, 0 } })
    {
        // With a zero in either place the 10-tap response is not taken up: the head stays at 1024
        // taps instead of shrinking to 10.
        c.setup(a, b, h.data(), 10);
        EXPECT_EQ(c.getHeadBlockSize(), 128);
        EXPECT_EQ(c.getTailBlockSize(), 1024);
        EXPECT_EQ(c.getHeadLength(), 1024);
    }
    // The cleared history: silence in gives silence out.
    const auto y = runInCalls(c, std::vector<float>(4000, 0.0f), 128);
    for (float s : y)
        ASSERT_EQ(s, 0.0f);
}

TEST(FFTConvolverDualBlock, BlockSizeOrderDoesNotMatter)
{
    const auto h = uniformNoise<float>(6000, 28u);
    DualBlock a;
    DualBlock b;
    a.setup(256, 2048, h.data(), 6000);
    // The smaller size becomes the head block in either position, and 200 rises to the next power
    // of two, 256.
    b.setup(2048, 200, h.data(), 6000);
    for (DualBlock* c : { &a, &b })
    {
        EXPECT_EQ(c->getHeadBlockSize(), 256);
        EXPECT_EQ(c->getTailBlockSize(), 2048);
    }
}

TEST(FFTConvolverDualBlock, ShorterResponseDeactivatesLaterStages)
{
    const auto longer = uniformNoise<float>(9000, 29u);
    const auto shorter = uniformNoise<float>(1000, 30u);
    DualBlock c;
    c.setup(64, 2048, longer.data(), 9000);
    c.setup(64, 2048, shorter.data(), 1000);
    EXPECT_EQ(c.getMiddleLength(), 0);
    EXPECT_EQ(c.getTailLength(), 0);
    // 10000 samples outlast the earlier 9000-tap response, so a middle or tail still running on it
    // would spoil the result.
    const auto x = uniformNoise<float>(10000, 31u);
    EXPECT_LT(relativeError(runInCalls(c, x, 64), directConvolution(x, shorter, x.size())), 1e-5);
}

TEST(FFTConvolverDualBlock, DefaultIsIdentityAndCopiesConvolveAlike)
{
    DualBlock identity;
    const auto x = uniformNoise<float>(3000, 32u);
    const auto y = runInCalls(identity, x, 64);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6f);

    const auto h = uniformNoise<float>(7000, 33u);
    DualBlock original;
    original.setup(64, 1024, h.data(), 7000);
    DualBlock copied(original);
    DualBlock assigned;
    assigned = original;
    const auto reference = directConvolution(x, h, x.size());
    // The original runs first; a copy sharing its history would then start with leftovers and miss
    // the reference.
    for (DualBlock* c : { &original, &copied, &assigned })
        EXPECT_LT(relativeError(runInCalls(*c, x, 64), reference), 1e-5);
}
