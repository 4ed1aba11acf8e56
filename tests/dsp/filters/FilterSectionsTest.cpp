/*
 * Checks the fixed-order filter sections against closed-form values and against the reference
 * evaluation in FilterReference. Coefficients are written straight into a section through its
 * pointer getters, so the tests set the analog and digital sets separately and fill the one that
 * the call under test reads. Index i holds the factor of s^i or z^-i. Digital coefficients drive
 * processing and magnitude, analog ones drive the peak gain estimate, and the text output is
 * checked for both.
 */
#include "dsp/filters/FilterReference.h"
#include "dsp/filters/TBilinearFilterExtended.h"
#include "dsp/filters/TBiquadraticFilter.h"
#include "dsp/filters/TZeroOrderFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Corvane;
using FilterReference::Complex;

namespace
{
// Copies as many values as each vector holds and leaves higher coefficients as they were. The
// vectors must therefore fit the section's arrays, and must have full length when a section is
// reused.
template <typename Section>
void setAnalog(Section& s, std::vector<double> num, std::vector<double> den)
{
    for (size_t i = 0; i < num.size(); ++i)
        s.getAnalogNumerator()[i] = num[i];
    for (size_t i = 0; i < den.size(); ++i)
        s.getAnalogDenominator()[i] = den[i];
}

template <typename Section>
void setDigital(Section& s, std::vector<double> num, std::vector<double> den)
{
    for (size_t i = 0; i < num.size(); ++i)
        s.getDigitalNumerator()[i] = num[i];
    for (size_t i = 0; i < den.size(); ++i)
        s.getDigitalDenominator()[i] = den[i];
}
} // namespace

TEST(FilterSections, PeakGainEstimates)
{
    // For first order the expected value is the gain at DC or at infinity, whichever has the
    // larger magnitude, with its sign kept: (-3 + s)/(1 + s) has -3 and 1, which gives -3. In the
    // third case both ends are 0.5.
    struct FirstOrderCase { std::vector<double> num, den; double expected; };
    for (const auto& c : { FirstOrderCase { { 0.0, 2.0 }, { 1.0, 1.0 }, 2.0 },
                           FirstOrderCase { { -3.0, 1.0 }, { 1.0, 1.0 }, -3.0 },
                           FirstOrderCase { { 0.5, 0.25 }, { 1.0, 0.5 }, 0.5 } })
    {
        TBilinearFilterExtended<double> s;
        setAnalog(s, c.num, c.den);
        EXPECT_EQ(s.getPeakGain(), c.expected);
    }

    struct SecondOrderCase { std::vector<double> num, den; double expected; };
    // (s + 100)(s + 1000) over (s + 10)(s + 20): the zeros lie 10 and 50 times farther
    // out than the poles they are paired with, so the estimate is the DC gain 500.
    for (const auto& c : { SecondOrderCase { { 5.0, 0.0, 0.0 }, { 2.0, 3.0, 1.0 }, 2.5 },
                           SecondOrderCase { { 1e5, 1100.0, 1.0 }, { 200.0, 30.0, 1.0 }, 500.0 },
                           SecondOrderCase { { 2.0, 3.0, 1.0 }, { 1e4, 100.0, 1.0 }, 1.0 },
                           SecondOrderCase { { 300.0, 1.0, 0.0 }, { 200.0, 30.0, 1.0 }, 30.0 } })
    {
        TBiquadraticFilter<double> s;
        setAnalog(s, c.num, c.den);
        // The tolerance is relative, so expected values must be positive; a negative one would
        // turn the tolerance negative and the check could not pass.
        EXPECT_NEAR(s.getPeakGain(), c.expected, 1e-9 * c.expected);
    }
}

TEST(FilterSections, MagnitudeMatchesTheTransferFunction)
{
    TBilinearFilterExtended<double> first;
    setDigital(first, { 1.0, 1.0 }, { 1.0, 0.0 });
    EXPECT_NEAR(first.getMagnitude(0.0, false), 2.0, 1e-15);
    // The zero at z = -1 cancels only up to rounding. An error near 1e-16 in a squared magnitude
    // grows to 1e-8 under the square root, hence the wider tolerance than at DC.
    EXPECT_NEAR(first.getMagnitude(3.141592653589793, false), 0.0, 1e-7);

    // The leading denominator coefficient is 2, so the magnitude has to take it into account: at
    // DC the first section gives 0.1/0.9 = 0.111, while an assumed leading 1 would give 1.
    setDigital(first, { 0.3, -0.2 }, { 2.0, -1.1 });
    TBiquadraticFilter<double> second;
    setDigital(second, { 0.4, -0.1, 0.25 }, { 2.0, -1.5, 0.7 });
    for (double w : { 0.0, 0.2, 1.0, 2.5, 3.1 })
    {
        // digitalResponse takes the denominator before the numerator, the reverse of setDigital.
        const double den1[2] = { 2.0, -1.1 }, num1[2] = { 0.3, -0.2 };
        const double den2[3] = { 2.0, -1.5, 0.7 }, num2[3] = { 0.4, -0.1, 0.25 };
        const double h1 = std::abs(FilterReference::digitalResponse(den1, num1, 1, w));
        const double h2 = std::abs(FilterReference::digitalResponse(den2, num2, 2, w));
        EXPECT_NEAR(first.getMagnitude(w, false), h1, 1e-12) << w;
        EXPECT_NEAR(second.getMagnitude(w, false), h2, 1e-12) << w;
        EXPECT_NEAR(second.getMagnitude(w, true), 20.0 * std::log10(h2), 1e-10) << w;
    }

    TZeroOrderFilter<double> gain;
    gain.getDigitalNumerator()[0] = 1.5;
    EXPECT_EQ(gain.getMagnitude(0.3, false), 0.0);
    EXPECT_EQ(gain.processSample(4.0), 6.0);
    EXPECT_EQ(gain.getPeakGain(), 1.5);
}

TEST(FilterSections, ImpulseResponseAndStateCopy)
{
    TBiquadraticFilter<double> s;
    setDigital(s, { 0.5, 0.2, -0.1 }, { 1.0, -0.6, 0.2 });
    // This sample leaves state behind that reset must clear, or the impulse response would not
    // start at b0 = 0.5. The second output is b1 - a1·0.5 = 0.2 + 0.3, because feedback is
    // subtracted.
    s.processSample(3.0);
    s.reset();
    EXPECT_EQ(s.processSample(1.0), 0.5);
    EXPECT_DOUBLE_EQ(s.processSample(0.0), 0.2 - (-0.6) * 0.5);

    // Both sections get equal coefficients, so identical output after copyState depends on the
    // state alone.
    TBilinearFilterExtended<double> a, b;
    setDigital(a, { 0.7, 0.1 }, { 1.0, -0.3 });
    setDigital(b, { 0.7, 0.1 }, { 1.0, -0.3 });
    for (int n = 0; n < 9; ++n)
        a.processSample(std::sin(n * 1.0));
    b.copyState(a);
    EXPECT_EQ(b.getInputHistory()[2], a.getInputHistory()[2]);
    for (int n = 0; n < 9; ++n)
        ASSERT_EQ(a.processSample(0.1 * n), b.processSample(0.1 * n));

    std::vector<double> block { 1.0, 0.0, -2.0, 0.5 }, out(4);
    TBiquadraticFilter<double> blockwise, samplewise;
    setDigital(blockwise, { 0.5, 0.2, -0.1 }, { 1.0, -0.6, 0.2 });
    setDigital(samplewise, { 0.5, 0.2, -0.1 }, { 1.0, -0.6, 0.2 });
    // Input and output are the same buffer, so each input must be read before its output
    // overwrites it. The inputs are gone afterwards, which is why the loop below spells them out
    // again.
    blockwise.processBlock(block.data(), block.data(), 4);
    for (size_t n = 0; n < 4; ++n)
        out[n] = samplewise.processSample(std::vector<double> { 1.0, 0.0, -2.0, 0.5 }[n]);
    EXPECT_EQ(block, out);

    s.clearCoefficients();
    EXPECT_EQ(s.getDigitalNumerator()[0] + s.getDigitalDenominator()[0] + s.getAnalogNumerator()[2], 0.0);
}

TEST(FilterSections, TransferFunctionText)
{
    TBilinearFilterExtended<double> s;
    setDigital(s, { 0.5, 0.25 }, { 1.0, -0.5 });
    setAnalog(s, { 1.0, 2.0 }, { 1.0, 0.5 });
    // The indent equals the length of the label "Digital Filter TF = ", which lines the numerator
    // and denominator up with the rule. The rule is as long as the longer polynomial, here the
    // denominator with 25 characters.
    const std::string indent20(20, ' ');
    const std::string digital = "\n" + indent20 + "0.500000 + 0.250000*z^-1\n"
                              + "Digital Filter TF = " + std::string(25, '-') + "\n"
                              + indent20 + "1.000000 + -0.500000*z^-1\n";
    EXPECT_EQ(s.digitalTransferFunctionToString().toStdString(), digital);

    const std::string indent19(19, ' ');
    // Without an argument the gain shown is the peak gain estimate: the larger of 1/1 at DC and
    // 2/0.5 = 4 at infinity.
    const std::string analog = "\n" + indent19 + "1.000000 + 2.000000*s\n"
                             + "Analog Filter TF = " + std::string(21, '-') + " Gain = 4.000000\n"
                             + indent19 + "1.000000 + 0.500000*s\n";
    EXPECT_EQ(s.analogTransferFunctionToString().toStdString(), analog);

    TBiquadraticFilter<double> q;
    setAnalog(q, { 1.0, 0.0, 3.0 }, { 1.0, 2.0, 1.0 });
    // A string passed in takes the place of the computed gain.
    const std::string text = q.analogTransferFunctionToString(String("x")).toStdString();
    EXPECT_NE(text.find("3.000000*s^2\n"), std::string::npos);
    EXPECT_NE(text.find(" Gain = x\n"), std::string::npos);
}
