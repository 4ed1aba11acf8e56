/*
 * Checks the mixing kernel that blends an incoming block into the outgoing one, in place: each
 * sample becomes g x incoming + (1 - g) x outgoing. The gain g comes from a numbered curve
 * evaluated at a position that advances by a step per frame. One parameterized test pins single
 * points of the curves in double and float; the others cover the ramp and empty blocks.
 */
#include "framework/processors/CrossfadeBlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvane
{
namespace
{
struct CurvePoint
{
    int curve;
    double position;
    double gain; // worked out by hand from the curve's formula
};

class CrossfadeCurves : public ::testing::TestWithParam<CurvePoint>
{
};

TEST_P(CrossfadeCurves, GainMatchesTheClosedForm)
{
    const auto c = GetParam();
    // Outgoing 0, incoming 1: the mixed sample is the gain itself.
    double outD = 0.0;
    const double inD = 1.0;
    // A step of 0 and a single frame evaluate the curve at exactly the given position.
    crossfadeBlock(&outD, &inD, 1, 0.0, c.curve, c.position);
    // The tolerance leaves room for a gain held in single precision, where neighbouring values
    // just below 1 lie about 6e-8 apart.
    EXPECT_NEAR(outD, c.gain, 1e-7) << "curve " << c.curve << " at " << c.position;

    float outF = 0.0f;
    const float inF = 1.0f;
    crossfadeBlock(&outF, &inF, 1, 0.0f, c.curve, static_cast<float>(c.position));
    EXPECT_NEAR(outF, c.gain, 1e-6) << "curve " << c.curve << " at " << c.position;
}

// Curves 3 to 5 get one point in each half, as each half is shaped separately: curve 4 gives 0.5 x
// 0.9 = 0.45, then 0.5 x (1 + 0.1) = 0.55. The unknown numbers 42 and -1 behave like the linear
// curve 0.
INSTANTIATE_TEST_SUITE_P(
    Curves, CrossfadeCurves,
    ::testing::Values(CurvePoint { 0, 0.25, 0.25 }, CurvePoint { 0, 1.0, 1.0 },
                      CurvePoint { 1, 0.5, 0.1 },               // 0.5 / (9 - 4)
                      CurvePoint { 1, 1.0, 1.0 }, CurvePoint { 2, 0.5, 0.9 }, // 4.5 / 5
                      CurvePoint { 2, 0.0, 0.0 },
                      CurvePoint { 3, 0.25, 0.05 },             // 0.5 x f1(0.5)
                      CurvePoint { 3, 0.75, 0.95 },             // 0.5 x (1 + f2(0.5))
                      CurvePoint { 4, 0.25, 0.45 }, CurvePoint { 4, 0.75, 0.55 },
                      CurvePoint { 5, 0.25, 0.05 }, CurvePoint { 5, 0.75, 0.55 },
                      CurvePoint { 6, 0.05, 0.25 },
                      CurvePoint { 6, 0.55, 0.75 },             // (0.275 + 0.4) / 0.9
                      CurvePoint { 7, 0.0, 1.0 / 18.0 }, CurvePoint { 7, 0.5, 0.5 },
                      CurvePoint { 7, 1.0, 17.0 / 18.0 },       // never the full gain
                      CurvePoint { 42, 0.3, 0.3 }, CurvePoint { -1, 0.6, 0.6 }));

TEST(CrossfadeBlock, PositionGrowsByTheStepAndHoldsAtOne)
{
    std::vector<double> out { 10, 10, 10, 10, 10, 10 };
    const std::vector<double> in { 2, 2, 2, 2, 2, 2 };
    // The gain is used before the position advances, so the first sample stays 10; the second is
    // 0.25 x 2 + 0.75 x 10 = 8. Without the hold at 1, the last would use 1.25 and come out as 0.
    crossfadeBlock(out.data(), in.data(), 6, 0.25, 0, 0.0);
    // g = 0, 0.25, 0.5, 0.75, 1, 1
    const std::vector<double> expected { 10, 8, 6, 4, 2, 2 };
    EXPECT_EQ(out, expected);
}

TEST(CrossfadeBlock, NothingHappensForEmptyBlocks)
{
    double out = 5.0;
    const double in = 1.0;
    // At position 0.5 a single processed frame would already turn 5 into 3.
    crossfadeBlock(&out, &in, 0, 0.5, 0, 0.5);
    crossfadeBlock(&out, &in, -3, 0.5, 0, 0.5);
    EXPECT_EQ(out, 5.0);
}
} // namespace
} // namespace Corvane
