#include "framework/parameters/Taper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane;

namespace
{
struct TaperCase
{
    int curve;
    double p1;
    double p2;
    double position;
    double fraction; // closed-form value of the curve at the position
};

// Values worked out by hand from the curve definitions.
const TaperCase taperCases[] = {
    { 0, 0.0, 0.0, 0.3, 0.3 },
    { 42, 9.0, 0.0, 0.3, 0.3 },                 // unknown kinds are linear
    { 1, 9.0, 0.0, 0.5, 0.5 / (9.0 - 8.0 * 0.5) }, // slow start: 0.1
    { 2, 9.0, 0.0, 0.5, 0.9 },                  // fast start: 4.5 / 5
    { 3, 9.0, 0.0, 0.25, 0.05 },                // S-curve, lower half is half a slow start
    { 3, 9.0, 0.0, 0.75, 0.95 },
    { 4, 9.0, 0.0, 0.25, 0.45 },                // inverse S: 0.5 * c2(0.5) = 0.45
    { 4, 9.0, 0.0, 0.75, 0.55 },                // 0.5 * (c1(0.5) + 1) = 0.55
    { 5, 0.5, 0.1, 0.25, 0.05 },                // through (0.5, 0.1)
    { 5, 0.5, 0.1, 0.75, 0.55 },
    { 5, 2.0, 0.1, 0.25, 0.05 },                // p1 >= 1 puts the break at 0.5
    { 5, 0.5, 1.0, 0.25, 0.25 },                // degenerate break point: identity
    { 5, 0.5, 0.0, 0.25, 0.25 },
    { 6, 0.5, 0.1, 0.05, 0.25 },                // through (0.1, 0.5)
    { 6, 0.5, 0.1, 0.55, 0.75 },
    { 7, 4.0, 0.0, 0.0, 0.125 },                // centres of four steps
    { 7, 4.0, 0.0, 0.3, 0.375 },
    { 7, 4.0, 0.0, 0.5, 0.625 },
    { 7, 4.0, 0.0, 1.0, 0.875 },                // the end maps into the last step
    { 7, 2.5, 0.0, 0.6, 0.75 },                 // 2.5 rounds to 2 steps (half to even)
    { 7, 3.5, 0.0, 0.6, 0.625 },                // 3.5 rounds to 4 steps
};
} // namespace

TEST(Taper, FromNormalisedMatchesClosedForm)
{
    for (const TaperCase& c : taperCases)
    {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " p1 " << c.p1 << " p2 " << c.p2 << " x " << c.position);
        EXPECT_NEAR(taperFromNormalised(c.position, c.curve, c.p1, c.p2), c.fraction, 1e-12);
        EXPECT_NEAR(taperFromNormalised(float(c.position), c.curve, float(c.p1), float(c.p2)), c.fraction, 1e-6);
    }
}

TEST(Taper, ToNormalisedInvertsEveryContinuousCurve)
{
    const struct
    {
        int curve;
        double p1, p2;
    } curves[] = { { 0, 0, 0 }, { 1, 9, 0 }, { 2, 9, 0 }, { 3, 9, 0 }, { 4, 9, 0 }, { 1, 0.3, 0 },
                   { 5, 0.5, 0.1 }, { 5, 0.2, 0.7 }, { 6, 0.5, 0.1 }, { 6, 0.8, 0.3 } };
    for (const auto& c : curves)
        for (double x = 0.0; x <= 1.0; x += 1.0 / 64.0)
        {
            SCOPED_TRACE(testing::Message() << "curve " << c.curve << " x " << x);
            EXPECT_NEAR(taperToNormalised(taperFromNormalised(x, c.curve, c.p1, c.p2), c.curve, c.p1, c.p2), x, 1e-12);
            EXPECT_NEAR(taperFromNormalised(taperToNormalised(x, c.curve, c.p1, c.p2), c.curve, c.p1, c.p2), x, 1e-12);
        }
}

TEST(Taper, StepsHaveNoInverseAndSurviveDegenerateCounts)
{
    EXPECT_DOUBLE_EQ(taperToNormalised(0.3, 7, 4.0, 0.0), 0.3);
    // Fewer than one step, and positions far outside 0..1, still give finite centres.
    EXPECT_TRUE(std::isfinite(taperFromNormalised(0.5, 7, 0.0, 0.0)));
    EXPECT_DOUBLE_EQ(taperFromNormalised(5.0, 7, 4.0, 0.0), 0.875);
    EXPECT_TRUE(std::isfinite(taperFromNormalised(-1.0e30, 7, 4.0, 0.0)));
    EXPECT_TRUE(std::isfinite(taperFromNormalised(std::nan(""), 7, 4.0, 0.0)));
}

TEST(Taper, CurvesDoNotClamp)
{
    EXPECT_DOUBLE_EQ(taperFromNormalised(1.5, 0, 0.0, 0.0), 1.5);
    EXPECT_DOUBLE_EQ(taperFromNormalised(-0.5, 5, 0.5, 0.1), -0.1);
}
