/*
 * Feeds a peak follower known signals and checks the value it holds against closed-form results.
 * The detector rises to a higher input at once and falls exponentially by one coefficient, derived
 * from release time and sample rate. Its plain and rectified entry points share one held value,
 * while the WithState form works on a value owned by the caller. Cases that switch entry point
 * call reset() in between, since the held value shapes the next result.
 */
#include "framework/processors/PeakDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
TEST(PeakDetector, DefaultCoefficientIsOneMillisecondAt44k)
{
    PeakDetector<float> d;
    // The default release time is 1 ms, so the exponent is -1000 / (44100 x 1) and the coefficient
    // about 0.0224.
    EXPECT_NEAR(d.getReleaseCoefficient(), 1.0 - std::exp(-1000.0 / 44100.0), 1e-7);
    EXPECT_EQ(d.getValue(), 0.0f);
}

TEST(PeakDetector, RisesAtOnceAndHoldsAConstant)
{
    PeakDetector<float> d;
    d.setReleaseTime(200.0f);
    for (int i = 0; i < 100; ++i)
        d.processSample(0.0f);
    EXPECT_EQ(d.processSample(0.5f), 0.5f);
    for (int i = 0; i < 1000; ++i)
        d.processSample(0.5f);
    EXPECT_EQ(d.getValue(), 0.5f);
}

TEST(PeakDetector, FallsToOneOverEInTheReleaseTime)
{
    PeakDetector<float> d;
    d.setReleaseTime(200.0f);
    d.processSample(1.0f);
    // 200 ms at 44.1 kHz is 0.2 x 44100 = 8820 samples.
    for (int i = 0; i < 8820; ++i)
        d.processSample(0.0f);
    // (1 - c)^8820 with c = 1 - e^(-1/8820) is e^-1; float rounding of c over 8820 steps stays well inside 1e-3.
    EXPECT_NEAR(d.getValue(), std::exp(-1.0), 1e-3);
}

TEST(PeakDetector, RectifiedEntriesTakeTheMagnitude)
{
    PeakDetector<float> d;
    const float in[] = { -0.7f };
    float out[1];
    d.process(in, out, 1);
    EXPECT_LT(out[0], 0.0f); // falls towards -0.7 instead of rising
    d.processRectified(in, 1);
    EXPECT_EQ(d.getValue(), 0.7f);

    d.reset();
    EXPECT_EQ(d.processSampleRectified(-0.25f), 0.25f);
    d.reset();
    d.processRectified(in, out, 1);
    EXPECT_EQ(out[0], 0.7f);
    d.reset();
    // -0.0f == 0.0f holds, so an equality check would miss a leftover sign; signbit sees it.
    EXPECT_FALSE(std::signbit(d.processSampleRectified(-0.0f)));
}

TEST(PeakDetector, DoublingTheRateHalvesTheCoefficient)
{
    PeakDetector<float> d;
    d.setReleaseTime(200.0f);
    const float at44 = d.getReleaseCoefficient();
    d.setSampleRate(88200.0f);
    // Computed in single precision: 1 - e^-x loses digits near 1, an absolute error of a float ulp at 1.
    EXPECT_NEAR(d.getReleaseCoefficient(), 1.0 - std::exp(-1000.0 / (88200.0 * 200.0)), 1.2e-7);
    EXPECT_NEAR(d.getReleaseCoefficient() / at44, 0.5, 1e-3);
}

TEST(PeakDetector, CallerHeldStatesShareTheCoefficientOnly)
{
    PeakDetector<float> d;
    d.setReleaseTime(10.0f);
    d.setValue(0.3f);
    float left = 0.0f;
    float right = 0.8f;
    d.processSampleWithState(0.6f, left);
    d.processSampleWithState(0.0f, right);
    EXPECT_EQ(left, 0.6f);
    // One falling step towards 0 leaves 0.8 x (1 - c).
    EXPECT_NEAR(right, 0.8 * (1.0 - d.getReleaseCoefficient()), 1e-7);
    EXPECT_EQ(d.getValue(), 0.3f);
}

TEST(PeakDetector, NaNNeverRisesButPoisonsTheValue)
{
    PeakDetector<float> d;
    d.setValue(0.5f);
    EXPECT_TRUE(std::isnan(d.processSample(std::numeric_limits<float>::quiet_NaN())));
    // The held value is NaN by now; reset() brings it back to 0.
    d.reset();
    EXPECT_EQ(d.getValue(), 0.0f);
}
} // namespace
} // namespace Corvane
