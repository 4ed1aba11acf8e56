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

namespace
{
// The clipper's Newton iteration written out from the circuit: the node current
// at the inverting input term by term, the pair through its model.
struct DirectClipper
{
    const AntiparallelDiodesCurrentModel& diodes;
    double R1, R2, C1, C2, fs;
    double vC = 0, Vin1 = 0, Vout1 = 0, i2 = 0, i1 = 0, Vout2 = 0;
    int unconverged = 0;

    double processSample(double x)
    {
        const double g1 = 2 * fs * C1, g2 = 2 * fs * C2;
        const double vCNew = (x / R2 + g1 * vC + i1) / (g1 + 1 / R2);
        double V = 2 * Vout1 - Vout2;
        ++unconverged;
        for (int n = 0; n < 100; ++n)
        {
            double Id, d1, d2;
            diodes.evaluateSymmetric(x, V, Id, d1, d2);
            const double F = (vCNew - x) / R2 + (V - x) / R1 + g2 * ((V - x) - (Vout1 - Vin1)) - i2 + Id;
            const double step = F / (g2 + d2 + 1 / R1);
            V -= step;
            if (!(std::abs(step) > 1e-6))
            {
                --unconverged;
                break;
            }
        }
        i2 = g2 * ((V - x) - (Vout1 - Vin1)) - i2;
        i1 = g1 * (vCNew - vC) - i1;
        Vout2 = Vout1;
        vC = vCNew;
        Vin1 = x;
        Vout1 = V;
        return V;
    }
};

// A pair the clipper cannot recognise, so it evaluates it through the model.
class WrappedPair : public AntiparallelDiodesCurrentModel
{
public:
    explicit WrappedPair(const AntiparallelDiodesCurrentModel& m) : model(m) {}
    const double* getParameters() const noexcept override { return model.getParameters(); }
    void evaluateSymmetric(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept override
    {
        model.evaluateSymmetric(V1, V2, i, dV1, dV2);
    }
    void evaluateAsymmetric(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept override
    {
        model.evaluateAsymmetric(V1, V2, i, dV1, dV2);
    }

private:
    const AntiparallelDiodesCurrentModel& model;
};
} // namespace

TEST(OpAmpDiodeClipper, FollowsTheCircuitsNewtonIterationUpToRounding)
{
    // Both evaluate the same law and stop on the same steps; the grouping of the
    // node current and exp(-k u) for 1/exp(k u) differ only by rounding. Converged
    // iterates agree far within 1e-9 V, even when a step lands near the stop
    // threshold and one of the two takes one more step. Every case stays where
    // the iteration converges: where it runs into its limit, the iterate it ends
    // on is no solution and the two may part by more.
    const ShockleyAntiparallelDiodesCurrentModel shockley(kDiode);
    const WrappedPair wrapped(shockley);
    struct Case
    {
        const char* name;
        const AntiparallelDiodesCurrentModel& diodes;
        double R1, R2, C1, fs, amplitude, hz;
    };
    const Case cases[] = {
        {"inline, 192 kHz, hard clipping", shockley, 451000, 4700, 4.7e-8, 192000, 0.3, 110},
        {"inline, 44.1 kHz, hot leg", shockley, 551000, 1000, 4.7e-7, 44100, 0.2, 700},
        {"inline, 48 kHz, low drive", shockley, 51000, 4700, 4.7e-8, 48000, 0.05, 440},
        {"through the model, 96 kHz", wrapped, 301000, 4700, 4.7e-8, 96000, 0.5, 880},
    };
    for (const Case& c : cases)
    {
        OpAmpDiodeClipper clipper(c.diodes, c.R1, c.R2, c.C1, kC2, c.fs);
        DirectClipper direct { shockley, c.R1, c.R2, c.C1, kC2, c.fs };
        const int n = int(c.fs / 10);
        for (int i = 0; i < n; ++i)
        {
            const double x = c.amplitude * std::sin(2 * M_PI * c.hz * i / c.fs) * (1 + (i % 7) * 0.01);
            ASSERT_NEAR(clipper.processSample(x), direct.processSample(x), 1e-9) << c.name << " sample " << i;
        }
        EXPECT_EQ(direct.unconverged, 0) << c.name;
    }
}

TEST(OpAmpDiodeClipper, ComponentChangesMidSignalKeepTheCapacitorsVoltagesAndCurrents)
{
    // The direct iteration keeps each capacitor's voltage and current as they
    // are and takes the new values from the next sample on; a clipper carrying
    // over a history made with the old values would part from it by millivolts
    // at once. Same tolerance as the iteration itself above.
    const ShockleyAntiparallelDiodesCurrentModel shockley(kDiode);
    struct Change
    {
        const char* name;
        double R1, R2, C1, fs;
    };
    const Change changes[] = {
        {"drive up", 451000, 4700, 4.7e-8, 48000},
        {"hot leg", 51000, 1000, 4.7e-7, 48000},
        {"rate", 51000, 4700, 4.7e-8, 96000},
        {"all at once", 301000, 1000, 4.7e-7, 44100},
    };
    for (const Change& c : changes)
    {
        OpAmpDiodeClipper clipper(shockley, 51000, 4700, 4.7e-8, kC2, 48000);
        DirectClipper direct { shockley, 51000, 4700, 4.7e-8, kC2, 48000 };
        for (int i = 0; i < 4000; ++i)
        {
            if (i == 1500)
            {
                clipper.setFeedbackResistance(c.R1);
                clipper.setGroundResistance(c.R2);
                clipper.setGroundCapacitance(c.C1);
                clipper.setSampleRate(c.fs);
                direct.R1 = c.R1;
                direct.R2 = c.R2;
                direct.C1 = c.C1;
                direct.fs = c.fs;
            }
            const double x = 0.2 * std::sin(2 * M_PI * 220 * i / 48000.0);
            ASSERT_NEAR(clipper.processSample(x), direct.processSample(x), 1e-9) << c.name << " sample " << i;
        }
        EXPECT_EQ(direct.unconverged, 0) << c.name;
    }
}
