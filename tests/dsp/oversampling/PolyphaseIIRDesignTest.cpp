/*
 * Checks the half-band filter design from several sides: known coefficients, the resulting
 * frequency response, the phase delay, and the section count derived from an attenuation. The
 * response is computed here directly from the all-pass factors, so it does not share the
 * polynomial route and can serve as an independent reference. The polynomial arithmetic and the
 * table of stage prototypes are tested on their own at the end.
 */
#include "dsp/oversampling/Polynomial.h"
#include "dsp/oversampling/PolyphaseIIRDesign.h"
#include "dsp/oversampling/PolyphaseIIRPrototype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace Corvane;

namespace
{
std::vector<double> toVector(const Array<double>& a)
{
    return std::vector<double>(a.begin(), a.end());
}

// 0.5 (A0(z^2) + z^-1 A1(z^2)) straight from the all-pass factors, at f as a
// fraction of the stage's high rate: no polynomial expansion involved.
std::complex<double> halfBandResponse(const std::vector<double>& a, const std::vector<double>& b, double f)
{
    // z1 is z^-1 on the unit circle and z2 a delay of two samples. At f = 0 both chains are 1 and
    // the sum is 1; at f = 0.5 z1 is -1 while z2 is 1, so the chains cancel to 0.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h0 = 1.0, h1 = 1.0;
    for (double c : a)
        h0 *= (c + z2) / (1.0 + c * z2);
    for (double c : b)
        h1 *= (c + z2) / (1.0 + c * z2);
    return 0.5 * (h0 + z1 * h1);
}

struct StageCase
{
    double transition;
    int sections;
    double stopBandDb; // largest stop-band gain
    double latency;    // samples of the high rate
};

// The latencies and stop-band gains are expected results; the transition and section count are the
// inputs to the design.
const StageCase applicationStages[] = {
    { 0.01, 8, -139.9, 5.242 },
    { 0.025, 4, -86.7, 3.234 },
    { 0.05, 2, -53.6, 1.983 },
};
} // namespace

TEST(PolyphaseIIRDesign, chainCoefficientsOfTheOuterAndInnerStages)
{
    Array<double> a, b;
    PolyphaseIIRDesign::designChains({ 0.01, 0.0, 8 }, a, b);
    // The two lists interleave in rising order: 0.0213 (a), 0.0816 (b), 0.1716 (a), 0.2791 (b) and
    // so on. Swapping the chains would therefore fail at the first element.
    const double outerA[] = { 0.0212748, 0.1716363, 0.3919603, 0.5989125, 0.7547235, 0.8590885, 0.9262534, 0.9718135 };
    const double outerB[] = { 0.0815978, 0.2791082, 0.5006244, 0.6838133, 0.8125717, 0.8963038, 0.9508424, 0.9907808 };
    ASSERT_EQ(a.size(), 8);
    ASSERT_EQ(b.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(a[i], outerA[i], 1e-7) << i;
        EXPECT_NEAR(b[i], outerB[i], 1e-7) << i;
    }

    PolyphaseIIRDesign::designChains({ 0.05, 0.0, 2 }, a, b);
    ASSERT_EQ(a.size(), 2);
    EXPECT_NEAR(a[0], 0.1207321, 1e-7);
    EXPECT_NEAR(a[1], 0.6632020, 1e-7);
    EXPECT_NEAR(b[0], 0.3903622, 1e-7);
    EXPECT_NEAR(b[1], 0.8907868, 1e-7);
}

TEST(PolyphaseIIRDesign, applicationStagesMeetTheirPassAndStopBands)
{
    for (const StageCase& stage : applicationStages)
    {
        Array<double> ca, cb;
        PolyphaseIIRDesign::designChains({ stage.transition, 0.0, stage.sections }, ca, cb);
        const auto a = toVector(ca), b = toVector(cb);

        // The edges lie symmetrically around a quarter of the high rate: a transition of 0.01
        // gives 0.245 and 0.255.
        const double passEdge = 0.25 - stage.transition / 2.0;
        const double stopEdge = 0.25 + stage.transition / 2.0;
        double worstPass = 0.0, worstStop = 0.0;
        // The sweep includes both ends of each band, so the edges themselves, next to the
        // transition, are measured.
        for (int i = 0; i <= 20000; ++i)
        {
            const double fp = passEdge * i / 20000.0;
            worstPass = std::max(worstPass, std::abs(std::abs(halfBandResponse(a, b, fp)) - 1.0));
            const double fs = stopEdge + (0.5 - stopEdge) * i / 20000.0;
            worstStop = std::max(worstStop, std::abs(halfBandResponse(a, b, fs)));
        }
        EXPECT_LT(worstPass, 1e-5) << stage.transition;
        // This is a two-sided check: a stop band that is deeper than listed by more than 0.3 dB
        // fails too, because it would mean a different design.
        EXPECT_NEAR(20.0 * std::log10(worstStop), stage.stopBandDb, 0.3) << stage.transition;
    }
}

TEST(PolyphaseIIRDesign, stageLatencyIsThePhaseDelayNearDC)
{
    for (const StageCase& stage : applicationStages)
    {
        Array<double> a, b;
        PolyphaseIIRDesign::designChains({ stage.transition, 0.0, stage.sections }, a, b);
        const float latency = PolyphaseIIRDesign::computeStageLatency(a.begin(), b.begin(), stage.sections);

        // Independent phase delay, from the all-pass factors at a lower probe frequency.
        const double f = 1e-5;
        // Phase delay is -phase / (2 pi f). At f = 1e-5 a delay of 5.242 samples is only about
        // 0.00033 radians, so the argument is far from wrapping at pi.
        const double independent = -std::arg(halfBandResponse(toVector(a), toVector(b), f)) / (2.0 * std::numbers::pi * f);
        EXPECT_NEAR(latency, independent, 1e-4) << stage.transition;
        EXPECT_NEAR(latency, stage.latency, 1e-3) << stage.transition;
    }
}

TEST(PolyphaseIIRDesign, derivedSectionCounts)
{
    struct Case
    {
        double transition, attenuation;
        int sections;
    };
    // The last case asks for a mere 1 dB and still gets two sections, as many as 53.6 dB needs at
    // the same transition.
    const Case cases[] = { { 0.01, 140.0, 8 }, { 0.025, 86.69, 4 }, { 0.05, 53.6, 2 }, { 0.05, 1.0, 2 } };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PolyphaseIIRDesign::computeSectionsPerChain(c.attenuation, c.transition), c.sections)
            << c.transition << " " << c.attenuation;
        Array<double> a, b;
        // A section count of 0 makes the design derive it from the attenuation, so both chains
        // must come out at the length computed above.
        PolyphaseIIRDesign::designChains({ c.transition, c.attenuation, 0 }, a, b);
        EXPECT_EQ(a.size(), c.sections);
        EXPECT_EQ(b.size(), c.sections);
    }
}

TEST(PolyphaseIIRDesign, frequencyResponseOfAOnePoleFilter)
{
    // H(z) = (1 + z^-1) / (1 - 0.5 z^-1), evaluated in closed form.
    const double b[] = { 1.0, 1.0 };
    // The denominator includes its leading 1, and the order passed below is 1, the degree,
    // although each array has two coefficients. At 0 Hz the result is 2 / 0.5 = 4, and at 24000 Hz
    // the numerator vanishes.
    const double a[] = { 1.0, -0.5 };
    for (double f : { 0.0, 1000.0, 12000.0, 24000.0 })
    {
        const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi * f / 48000.0);
        const std::complex<double> expected = (1.0 + w) / (1.0 - 0.5 * w);
        const auto h = PolyphaseIIRDesign::evaluateFrequencyResponse(b, a, 1, f, 48000.0);
        EXPECT_NEAR(h.real(), expected.real(), 1e-12) << f;
        EXPECT_NEAR(h.imag(), expected.imag(), 1e-12) << f;
    }
}

TEST(Polynomial, productIsTheConvolutionAndSumPadsTheShorter)
{
    const double p[] = { 1.0, 2.0 };
    const double q[] = { 3.0, 1.0, -1.0 };
    const Polynomial<double> product = Polynomial<double>(p, 1) * Polynomial<double>(q, 2);
    ASSERT_EQ(product.getDegree(), 3);
    // The constructor takes the degree, not the number of coefficients. Here (1 + 2x)(3 + x - x^2)
    // = 3 + 7x + x^2 - 2x^3.
    const double expected[] = { 3.0, 7.0, 1.0, -2.0 };
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(product[i], expected[i]) << i;

    const Polynomial<double> sum = Polynomial<double>(p, 1) + Polynomial<double>(q, 2);
    ASSERT_EQ(sum.getDegree(), 2);
    EXPECT_EQ(sum[0], 4.0);
    EXPECT_EQ(sum[1], 3.0);
    EXPECT_EQ(sum[2], -1.0);

    // The constant 1 is the neutral start for a running product, so multiplying it by a polynomial
    // of degree 1 must leave degree 1.
    Polynomial<double> running = Polynomial<double>::one();
    running.multiply(Polynomial<double>(p, 1));
    EXPECT_EQ(running.getDegree(), 1);
    EXPECT_EQ(Polynomial<double>::one().getDegree(), 0);
    EXPECT_EQ(Polynomial<double>::one()[0], 1.0);
}

TEST(PolyphaseIIRPrototype, applicationTableIsOutermostFirst)
{
    const auto table = createOversamplerPrototypes();
    ASSERT_EQ(table.size(), 3);
    // The extra parentheses keep the commas inside the braces from splitting the macro argument.
    EXPECT_TRUE((table[0] == PolyphaseIIRPrototype<double> { 0.01, 0.0, 8 }));
    EXPECT_TRUE((table[1] == PolyphaseIIRPrototype<double> { 0.025, 0.0, 4 }));
    EXPECT_TRUE((table[2] == PolyphaseIIRPrototype<double> { 0.05, 0.0, 2 }));
    // A difference in the attenuation alone is enough to make two prototypes unequal.
    EXPECT_FALSE((table[2] == PolyphaseIIRPrototype<double> { 0.05, 1.0, 2 }));
}
