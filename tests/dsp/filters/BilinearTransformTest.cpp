/*
 * Compares the bilinear transform's digital filters with the analog designs they come from, by
 * frequency response, closed form and limiting gains. Coefficients run in ascending powers, of s
 * on the analog side and of z^-1 on the digital side, where the leading denominator entry comes
 * out as 1. A table of prototypes from first to tenth order drives the broad response test; the
 * other tests feed small hand-set polynomials, including ones for order reduction, NaN and float
 * precision.
 */
#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/FilterReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Corvane;
using FilterReference::Complex;
using FilterReference::pi;

namespace
{
// One analog transfer function in ascending powers of s. Both vectors need the same length, order
// + 1, because the order is taken from den alone; shorter numerators are padded with zeros.
struct AnalogPrototype
{
    const char* name;
    std::vector<double> den;
    std::vector<double> num;
};

std::vector<AnalogPrototype> prototypes()
{
    const double w1 = 2.0 * pi * 1000.0;
    const double w2 = 2.0 * pi * 120.0;
    // The resonant entry is w1² / (w1² + (w1/4)·s + s²), a quality factor of 4. The band-pass
    // denominator factors into (1 + 2.2e-4·s)(1 + 4.7e-5·s), since 2.2e-4 · 4.7e-5 = 1.034e-8.
    std::vector<AnalogPrototype> list {
        { "first-order low-pass", { 1.0, 1.0 / w1 }, { 1.0, 0.0 } },
        { "first-order high-pass", { 1.0, 1.0 / w1 }, { 0.0, 1.0 / w1 } },
        { "resonant low-pass", { w1 * w1, w1 / 4.0, 1.0 }, { w1 * w1, 0.0, 0.0 } },
        { "circuit-valued band-pass", { 1.0, 2.2e-4 + 4.7e-5, 1.034e-8 }, { 0.0, 4.7e-5, 0.0 } },
    };
    // Fourth and tenth order: cascades of resonant low-passes and a high-pass pair, with
    // roots spread over decades like the power amplifier's load.
    std::vector<double> den { 1.0 };
    std::vector<double> num { 1.0 };
    // Polynomial product by convolution: {1, a} times {1, b} gives {1, a + b, a·b}. The result is
    // built in r because p is still being read.
    const auto multiply = [](std::vector<double>& p, std::vector<double> f)
    {
        std::vector<double> r(p.size() + f.size() - 1, 0.0);
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = 0; j < f.size(); ++j)
                r[i + j] += p[i] * f[j];
        p = r;
    };
    multiply(den, { 1.0, 1.0 / (0.7 * w2), 1.0 / (w2 * w2) });
    multiply(num, { 0.0, 0.0, 1.0 / (w2 * w2) });
    multiply(den, { 1.0, 1.0 / (2.0 * w1), 1.0 / (w1 * w1) });
    multiply(num, { 1.0, 0.3 / w1, 0.0 });
    list.push_back({ "fourth order", den, num });
    // The fourth-order pair is already copied into the list, so the same vectors can keep growing:
    // three more quadratics take 5 coefficients to 11.
    for (double f : { 40.0, 900.0, 4000.0 })
    {
        const double w = 2.0 * pi * f;
        multiply(den, { 1.0, 1.0 / (1.3 * w), 1.0 / (w * w) });
        multiply(num, { 1.0, 0.2 / w, 0.0 });
    }
    list.push_back({ "tenth order", den, num });
    return list;
}
} // namespace

// The bilinear transform without prewarping maps the analog response at
// Omega = 2·fs·tan(w/2) exactly onto the digital one at w; checked in magnitude and phase.
TEST(BilinearTransform, DigitalResponseIsTheAnalogResponseOnTheWarpedAxis)
{
    for (const AnalogPrototype& p : prototypes())
    {
        const int order = static_cast<int>(p.den.size()) - 1;
        for (float fs : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        {
            std::vector<double> dDen(static_cast<size_t>(order + 1)), dNum(static_cast<size_t>(order + 1));
            bilinearTransform<double>(fs, p.den.data(), p.num.data(), dDen.data(), dNum.data(), order);
            EXPECT_DOUBLE_EQ(dDen[0], 1.0);
            for (double w : { 1e-3, 0.01, 0.1, 0.5, 1.0, 2.0, 3.0 })
            {
                const Complex analog = FilterReference::analogResponse(p.den.data(), p.num.data(), order,
                                                                       FilterReference::warpedAnalogFrequency(w, fs));
                const Complex digital = FilterReference::digitalResponse(dDen.data(), dNum.data(), order, w);
                // Rounding each digital coefficient by a few ulps moves the response by the
                // evaluation's condition number times that; direct-form coefficients of low
                // poles at high rates are badly conditioned, so the tolerance follows it.
                const double condition = FilterReference::evaluationCondition(dDen.data(), order, w)
                                       + FilterReference::evaluationCondition(dNum.data(), order, w);
                const double tolerance = 1e-12 + 16.0 * (order + 1) * 2.2e-16 * condition;
                EXPECT_NEAR(std::abs(digital), std::abs(analog), tolerance * std::abs(analog))
                    << p.name << " fs " << fs << " w " << w;
                // Taking the angle of the ratio avoids a false mismatch at the wrap: phases 3.14
                // and -3.14 differ by 6.28 as numbers but by about 0.003 as angles.
                EXPECT_NEAR(std::arg(digital / analog), 0.0, tolerance) << p.name << " fs " << fs << " w " << w;
            }
        }
    }
}

TEST(BilinearTransform, FirstOrderMatchesClosedForm)
{
    const double a[2] = { 3.0, 2e-4 };
    const double b[2] = { 1.5, -5e-4 };
    double dA[2], dB[2];
    const float fs = 44100.0f;
    bilinearTransform<double>(fs, a, b, dA, dB, 1);
    // Substituting s = k·(1 - z^-1)/(1 + z^-1) and clearing the fraction gives a[0] + k·a[1] and
    // a[0] - k·a[1]. Here k·a[1] = 17.64, so dA[1] = -14.64 / 20.64, about -0.709.
    const double k = 2.0 * fs;
    EXPECT_DOUBLE_EQ(dA[0], 1.0);
    EXPECT_NEAR(dA[1], (a[0] - k * a[1]) / (a[0] + k * a[1]), 1e-15);
    EXPECT_NEAR(dB[0], (b[0] + k * b[1]) / (a[0] + k * a[1]), 1e-15);
    EXPECT_NEAR(dB[1], (b[0] - k * b[1]) / (a[0] + k * a[1]), 1e-15);
}

TEST(BilinearTransform, ConstantResponseAndZeroTopCoefficientsReduceTheOrder)
{
    const double a[4] = { 4.0, 0.0, 0.0, 0.0 };
    const double b[4] = { 2.0, 0.0, 0.0, 0.0 };
    // Prefilled with 9 so an entry left unwritten shows. At the full order 3 the constant 4 would
    // turn into 4·(1 + z^-1)^3, normalised to 1, 3, 3, 1, so the expected zeros require the order
    // to be lowered.
    double dA[4] = { 9, 9, 9, 9 }, dB[4] = { 9, 9, 9, 9 };
    bilinearTransform<double>(48000.0f, a, b, dA, dB, 3);
    EXPECT_EQ(std::vector<double>(dA, dA + 4), (std::vector<double> { 1.0, 0.0, 0.0, 0.0 }));
    EXPECT_EQ(std::vector<double>(dB, dB + 4), (std::vector<double> { 0.5, 0.0, 0.0, 0.0 }));

    const double a2[3] = { 1.0, 1e-4, 0.0 };
    const double b2[3] = { 0.5, 3e-4, 0.0 };
    double first[2][2], second[2][3];
    bilinearTransform<double>(48000.0f, a2, b2, first[0], first[1], 1);
    bilinearTransform<double>(48000.0f, a2, b2, second[0], second[1], 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ(second[0][i], first[0][i]);
        EXPECT_DOUBLE_EQ(second[1][i], first[1][i]);
    }
    EXPECT_EQ(second[0][2], 0.0);
    EXPECT_EQ(second[1][2], 0.0);
}

TEST(BilinearTransform, GainAtDcAndNyquistFollowTheEndCoefficients)
{
    const double a[4] = { 2.0, 3e-4, 1e-8, 0.0 };
    const double b[4] = { 5.0, 1e-4, 4e-8, 0.0 };
    double dA[4], dB[4];
    bilinearTransform<double>(44100.0f, a, b, dA, dB, 3);
    // z^-1 is 1 at DC and -1 at Nyquist, so the plain and alternating sums give the responses
    // there. They must match s = 0, where 5/2 = 2.5, and s at infinity, where 4e-8/1e-8 = 4. The
    // zero cubic terms must be dropped first, or both alternating sums would vanish.
    double sumA = 0, sumB = 0, altA = 0, altB = 0;
    for (int i = 0; i < 4; ++i)
    {
        sumA += dA[i];
        sumB += dB[i];
        altA += (i % 2 ? -1.0 : 1.0) * dA[i];
        altB += (i % 2 ? -1.0 : 1.0) * dB[i];
    }
    EXPECT_NEAR(sumB / sumA, b[0] / a[0], 1e-12);
    EXPECT_NEAR(altB / altA, b[2] / a[2], 1e-9);
}

// The -3 dB point of 1/(1 + s/wc) lands at (fs/pi)·atan(wc/(2·fs)).
TEST(BilinearTransform, CutoffIsCompressedByTheTangentMapping)
{
    // expectedHz is a literal that guards the closed form itself: a 10000 Hz cutoff at a 44100 Hz
    // rate moves down to about 8689 Hz.
    struct Case { double fc; float fs; double expectedHz; };
    for (const Case c : { Case { 1000.0, 48000.0f, 998.6 }, Case { 10000.0, 44100.0f, 8689.0 } })
    {
        const double wc = 2.0 * pi * c.fc;
        const double a[2] = { 1.0, 1.0 / wc };
        const double b[2] = { 1.0, 0.0 };
        double dA[2], dB[2];
        bilinearTransform<double>(c.fs, a, b, dA, dB, 1);
        const double closedForm = c.fs / pi * std::atan(wc / (2.0 * c.fs));
        const double w = 2.0 * pi * closedForm / c.fs;
        EXPECT_NEAR(std::abs(FilterReference::digitalResponse(dA, dB, 1, w)), std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(closedForm, c.expectedHz, 0.5);
    }
}

TEST(BilinearTransform, NanTopCoefficientStopsTheOrderSearch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is not equal to zero, so it has to count as a top coefficient and reach the output;
    // dropping it would give a finite first-order filter.
    const double a[3] = { 1.0, 1e-4, nan };
    const double b[3] = { 1.0, 0.0, 0.0 };
    double dA[3], dB[3];
    bilinearTransform<double>(48000.0f, a, b, dA, dB, 2);
    EXPECT_TRUE(std::isnan(dA[1]) || std::isnan(dA[2]));
}

TEST(BilinearTransform, FloatAgreesWithDoubleToSinglePrecision)
{
    const double w = 2.0 * pi * 800.0;
    const double a[3] = { 1.0, 1.0 / (0.9 * w), 1.0 / (w * w) };
    const double b[3] = { 1.0, 0.0, 0.0 };
    const float af[3] = { 1.0f, static_cast<float>(a[1]), static_cast<float>(a[2]) };
    const float bf[3] = { 1.0f, 0.0f, 0.0f };
    double dA[3], dB[3];
    float fA[3], fB[3];
    bilinearTransform<double>(48000.0f, a, b, dA, dB, 2);
    bilinearTransform<float>(48000.0f, af, bf, fA, fB, 2);
    for (int i = 0; i < 3; ++i)
    {
        // The floors keep the tolerances from shrinking with tiny coefficients. The numerator gets
        // a lower one because its values are small, with dB[0] only about 0.0026.
        EXPECT_NEAR(fA[i], dA[i], 1e-5 * std::max(1.0, std::abs(dA[i])));
        EXPECT_NEAR(fB[i], dB[i], 1e-5 * std::max(1e-3, std::abs(dB[i])));
    }
}
