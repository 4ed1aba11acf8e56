#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "amp/stages/OpAmpDiodeClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using namespace Corvane;

namespace
{
const ShockleyDiodeRecord kDiode { 2.228224e-8, 17.691988579516337, 1.92e-7 };
constexpr double kR2 = 4700, kC1 = 4.7e-8, kC2 = 5.1e-11;

// The clipper's small-signal response is 1 + Zf/Zg with the diodes at their zero-volt
// conductance; the trapezoidal rule maps it exactly by the bilinear transform.
double smallSignalGain(double R1, double f, double fs)
{
    const std::complex<double> s(0.0, 2.0 * fs * std::tan(M_PI * f / fs));
    const double G0 = 2.0 * (kDiode.Is * kDiode.k + kDiode.g);
    const std::complex<double> Zf = 1.0 / (1.0 / R1 + s * kC2 + G0);
    const std::complex<double> Zg = kR2 + 1.0 / (s * kC1);
    return std::abs(1.0 + Zf / Zg);
}

double measuredGain(OpAmpDiodeClipper& c, double f, double fs, double amplitude)
{
    c.reset();
    double peak = 0.0;
    const int n = int(fs / 5);
    for (int i = 0; i < n; ++i)
    {
        const double y = c.processSample(amplitude * std::sin(2 * M_PI * f * i / fs));
        if (i > n / 2)
            peak = std::max(peak, std::abs(y));
    }
    return peak / amplitude;
}
} // namespace

TEST(OpAmpDiodeClipper, SmallSignalsFollowTheBilinearImageOfTheLinearCircuit)
{
    const ShockleyAntiparallelDiodesCurrentModel diodes(kDiode);
    const double fs = 96000.0;
    for (double R1 : { 51000.0, 301000.0, 551000.0 })
        for (double f : { 100.0, 720.0, 3000.0, 12000.0 })
        {
            SCOPED_TRACE(testing::Message() << R1 << " ohm, " << f << " Hz");
            OpAmpDiodeClipper c(diodes, R1, kR2, kC1, kC2, fs);
            const double expected = smallSignalGain(R1, f, fs);
            // 1 uV keeps the diodes linear; the peak read between samples costs up to 1 - cos(pi f/fs).
            EXPECT_NEAR(measuredGain(c, f, fs, 1e-6), expected, expected * (1e-3 + 1 - std::cos(M_PI * f / fs)));
        }
}

TEST(OpAmpDiodeClipper, DiodesLimitTheSwingAcrossTheFeedback)
{
    const ShockleyAntiparallelDiodesCurrentModel diodes(kDiode);
    OpAmpDiodeClipper c(diodes, 551000, kR2, kC1, kC2, 48000.0);
    double worst = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const double x = std::sin(2 * M_PI * 440.0 * i / 48000.0);
        worst = std::max(worst, std::abs(c.processSample(x) - x));
    }
    EXPECT_GT(worst, 0.4);
    EXPECT_LT(worst, 0.9);
}

TEST(OpAmpDiodeClipper, RestConstantInputAndControlChanges)
{
    const ShockleyAntiparallelDiodesCurrentModel diodes(kDiode);
    OpAmpDiodeClipper c(diodes, 51000, kR2, kC1, kC2, 48000.0);
    EXPECT_EQ(c.processSample(0.0), 0.0);

    // A held input charges C1 through R2 until no current flows: the output equals the input.
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = c.processSample(0.3);
    EXPECT_NEAR(y, 0.3, 1e-9);

    // Controls take effect at the next sample, keeping the state.
    c.setFeedbackResistance(551000);
    c.setGroundResistance(1000);
    c.setGroundCapacitance(4.7e-7);
    EXPECT_NEAR(c.processSample(0.3), 0.3, 1e-9);
}

TEST(OpAmpDiodeClipper, NonFiniteSolutionGivesSilenceAndRestartsFromRest)
{
    const ShockleyAntiparallelDiodesCurrentModel diodes(kDiode);
    OpAmpDiodeClipper c(diodes, 51000, kR2, kC1, kC2, 48000.0);
    for (int i = 0; i < 100; ++i)
        c.processSample(0.2 * std::sin(i * 0.1));
    EXPECT_EQ(c.processSample(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(c.processSample(0.0), 0.0); // zeroed state: rest again
    EXPECT_EQ(c.processSample(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(c.processSample(0.0), 0.0);
}
