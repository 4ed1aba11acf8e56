/*
 * Checks a one-pole high-pass with the recurrence y[n] = c·(y[n-1] + x[n] - x[n-1]). The
 * coefficient c follows from cutoff and sample rate, and the two setters must each refresh it.
 * Further tests derive step and frequency responses from c and cover the state: it can be seeded,
 * saved, and restored repeatedly.
 */
#include "dsp/filters/OnePoleHighPassFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using Corvane::OnePoleHighPassFilter;

TEST(OnePoleHighPassFilter, CoefficientIsTheBackwardEulerRcRatio)
{
    const double pi2 = 6.283185307179586;
    // A cutoff of 100/(2·pi) makes RC exactly 1/100 s, so RC in samples is k = 480 and the
    // coefficient is 480/481 = 0.99792.
    OnePoleHighPassFilter f(100.0 / pi2, 48000.0);
    const double k = 48000.0 / 100.0;
    EXPECT_NEAR(f.getCoefficient(), k / (1.0 + k), 1e-15);

    f.setCutoffFrequency(20.0);
    const double rc = 1.0 / (pi2 * 20.0);
    EXPECT_NEAR(f.getCoefficient(), rc / (rc + 1.0 / 48000.0), 1e-15);
    f.setSampleRate(96000.0);
    EXPECT_NEAR(f.getCoefficient(), rc / (rc + 1.0 / 96000.0), 1e-15);
}

TEST(OnePoleHighPassFilter, StepResponseDecaysAsPowersOfTheCoefficient)
{
    OnePoleHighPassFilter f(30.0, 44100.0);
    const double c = f.getCoefficient();
    // The step adds 1 only at the first sample, which gives c. After that the input difference is
    // zero and each output is c times the last one.
    for (int n = 0; n < 200; ++n)
        ASSERT_NEAR(f.processSample(1.0), std::pow(c, n + 1), 1e-12) << n;
}

TEST(OnePoleHighPassFilter, FrequencyResponseMatchesTheTransferFunction)
{
    // H(z) = c·(1 − z^-1)/(1 − c·z^-1): zero at DC, 2c/(1 + c) at half the rate.
    OnePoleHighPassFilter f(200.0, 48000.0);
    const double c = f.getCoefficient();
    // The response is the transform of the impulse response, which has decayed below
    // 1e-12 after the 20000 samples summed here.
    std::vector<double> impulse;
    for (int n = 0; n < 20000; ++n)
        impulse.push_back(f.processSample(n == 0 ? 1.0 : 0.0));
    // The ends of the range are the sharp cases: 0 at DC, and at half the rate about 0.987 for c =
    // 0.9745.
    for (double w : { 0.0, 0.01, 0.3, 1.5, 3.141592653589793 })
    {
        std::complex<double> measured = 0.0;
        for (size_t n = 0; n < impulse.size(); ++n)
            measured += impulse[n] * std::polar(1.0, -w * static_cast<double>(n));
        const std::complex<double> zInv = std::polar(1.0, -w);
        const std::complex<double> expected = c * (1.0 - zInv) / (1.0 - c * zInv);
        EXPECT_NEAR(std::abs(measured - expected), 0.0, 1e-9) << w;
    }
}

TEST(OnePoleHighPassFilter, SeededStateStartsWithoutTransient)
{
    OnePoleHighPassFilter f(10.0, 44100.0);
    // The arguments are the previous input, the previous output and whether to set the saved state
    // too. Without the seed, the first output would be c·4.5 instead of 0.
    f.setState(4.5, 0.0, true);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(f.processSample(4.5), 0.0);
}

TEST(OnePoleHighPassFilter, RestoreReturnsToTheSavedStateAnyNumberOfTimes)
{
    OnePoleHighPassFilter f(50.0, 48000.0);
    for (int n = 0; n < 17; ++n)
        f.processSample(std::sin(0.1 * n));
    f.saveState();
    std::vector<double> first;
    for (int n = 0; n < 32; ++n)
        first.push_back(f.processSample(0.3 * n));
    // Two rounds show that restoring does not use up the saved state.
    for (int round = 0; round < 2; ++round)
    {
        f.restoreState();
        for (int n = 0; n < 32; ++n)
            ASSERT_EQ(f.processSample(0.3 * n), first[static_cast<size_t>(n)]);
    }

    // Setting the state without alsoSaved keeps the remembered one.
    f.setState(1.0, 2.0, false);
    f.restoreState();
    // The first input of the recorded run was 0.3·0 = 0, so this output must equal first[0]. The
    // state set above would give c·(2 + 0 - 1) = c.
    EXPECT_EQ(f.processSample(0.0), first[0]);
}
