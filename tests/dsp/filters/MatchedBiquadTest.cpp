/*
 * Checks MatchedBiquad by evaluating its coefficients directly as a transfer function and
 * comparing gains and poles with analog prototypes. A design fills the parameters of the struct
 * and then calls computeCoefficients, which writes b0 to a2 into the same struct; processSample
 * uses these together with the x1 to y2 history. Gains are linear amplitudes and angular
 * frequencies are in radians per sample. Later tests cover frequency limits, stability over a wide
 * parameter grid, state continuity and the single-precision path.
 */
#include "dsp/filters/FilterReference.h"
#include "dsp/filters/MatchedBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using Corvane::MatchedBiquad;
using FilterReference::Complex;
using FilterReference::pi;
using Type = MatchedBiquad::Type;

namespace
{
// The parameters have to be in place before computeCoefficients reads them. Output gain and mix
// keep their defaults, so the helpers below see the bare design.
MatchedBiquad design(std::int32_t type, float fs, float f, float q, float gain)
{
    MatchedBiquad s;
    s.sampleRate = fs;
    s.frequency = f;
    s.q = q;
    s.gain = gain;
    s.type = type;
    MatchedBiquad::computeCoefficients<double>(s);
    return s;
}

// The denominator's leading coefficient is not stored and counts as 1.
Complex response(const MatchedBiquad& s, double w)
{
    const Complex z1 = std::polar(1.0, -w);
    return (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
}

double gainAt(const MatchedBiquad& s, double hz)
{
    return std::abs(response(s, 2.0 * pi * hz / s.sampleRate));
}

// Solves z² + a1·z + a2 = 0. The discriminant is made complex so that a negative one yields a
// conjugate pair instead of NaN. The filter is stable if the larger magnitude is below 1.
double largestPole(const MatchedBiquad& s)
{
    const Complex root = std::sqrt(Complex(s.a1 * s.a1 - 4.0 * s.a2, 0.0));
    return std::max(std::abs((-s.a1 + root) / 2.0), std::abs((-s.a1 - root) / 2.0));
}

const std::vector<float> allRates { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f };
} // namespace

TEST(MatchedBiquad, GainsAtDcCentreAndNyquist)
{
    struct Case
    {
        const char* name;
        std::int32_t type;
        float gain;
        double atDc, atCentre, atNyquist; // negative: not checked
        double tolerance;
    };
    // With q = 0.7071 the low-pass and high-pass gain at the centre equals q, which is sqrt(0.5).
    // The shelves reach the square root of their gain there, so a gain of 4 gives 2.
    const double h = std::sqrt(0.5);
    // The magnitude match is exact at DC and at the centre and close at Nyquist; the
    // cookbook shelves are exact at DC, centre and Nyquist.
    const std::vector<Case> cases {
        { "low-pass", Type::lowPass, 1.0f, 1.0, h, -1.0, 1e-6 },
        { "high-pass", Type::highPass, 1.0f, 0.0, h, 1.0, 1e-5 },
        { "band-pass", Type::bandPass, 1.0f, 0.0, 1.0, -1.0, 1e-6 },
        { "peak boost", Type::peak, 4.0f, 1.0, 4.0, -1.0, 1e-5 },
        { "peak cut", Type::peak, 0.25f, 1.0, 0.25, -1.0, 1e-6 },
        { "constant-Q boost", Type::peakConstantQ, 4.0f, 1.0, 4.0, -1.0, 1e-5 },
        { "constant-Q cut", Type::peakConstantQ, 0.25f, 1.0, 0.25, -1.0, 1e-6 },
        { "high shelf", Type::highShelf, 4.0f, 1.0, 2.0, 4.0, 1e-6 },
        { "low shelf", Type::lowShelf, 4.0f, 4.0, 2.0, 1.0, 1e-6 },
        { "first-order high shelf", Type::highShelfFirstOrder, 4.0f, 1.0, -1.0, -1.0, 1e-9 },
        { "first-order low shelf", Type::lowShelfFirstOrder, 4.0f, 4.0, -1.0, -1.0, 1e-6 },
    };
    for (const Case& c : cases)
    {
        const MatchedBiquad s = design(c.type, 48000.0f, 1000.0f, 0.70710677f, c.gain);
        if (c.atDc >= 0.0)
        {
            // The tolerance has a floor of one times c.tolerance, because several types expect 0
            // at DC and a purely relative tolerance would be zero. The centre and Nyquist checks
            // have no zero targets and stay relative.
            EXPECT_NEAR(gainAt(s, 0.0), c.atDc, c.tolerance * std::max(1.0, c.atDc)) << c.name;
        }
        if (c.atCentre >= 0.0)
        {
            EXPECT_NEAR(gainAt(s, 1000.0), c.atCentre, c.tolerance * c.atCentre) << c.name;
        }
        if (c.atNyquist >= 0.0)
        {
            EXPECT_NEAR(gainAt(s, 24000.0), c.atNyquist, c.tolerance * c.atNyquist) << c.name;
        }
    }
}

// Poles are the analog prototype's, s = w·(−ζ ± j·sqrt(1 − ζ²)), mapped by z = e^(s/fs).
TEST(MatchedBiquad, PolesAreTheMappedAnalogPoles)
{
    // poleQuality is the quality of the poles, which can differ from q. A peak with gain 4 has
    // 1.5·sqrt(4) = 3. The constant-Q peak keeps 1.5 when boosting, but when cutting to 0.25 it
    // has 1.5·0.25 = 0.375.
    struct Case { std::int32_t type; float q; float gain; double poleQuality; };
    for (const Case c : { Case { Type::lowPass, 0.7f, 1.0f, 0.7 }, Case { Type::bandPass, 3.0f, 1.0f, 3.0 },
                          Case { Type::peak, 1.5f, 4.0f, 3.0 }, Case { Type::peakConstantQ, 1.5f, 4.0f, 1.5 },
                          Case { Type::peakConstantQ, 1.5f, 0.25f, 0.375 }, Case { Type::highPass, 0.4f, 1.0f, 0.4 } })
    {
        const float fs = 44100.0f;
        // Dividing by the rate here already gives s/fs, so the poles below only need the
        // exponential.
        const double w0 = 2.0 * pi * 2500.0 / fs;
        const MatchedBiquad s = design(c.type, fs, 2500.0f, c.q, c.gain);
        const double zeta = 1.0 / (2.0 * c.poleQuality);
        // Holds for zeta up to 1. Above that the clamp keeps the root real, and the next two lines
        // use the pair of real poles instead.
        const Complex analog = w0 * Complex(-zeta, std::sqrt(std::max(0.0, 1.0 - zeta * zeta)))
                             + w0 * Complex(0.0, 0.0);
        const Complex other = w0 * (zeta <= 1.0 ? std::conj(analog / w0) : Complex(-zeta - std::sqrt(zeta * zeta - 1.0), 0.0));
        // For the high-pass with q = 0.4, zeta is 1.25 and the analog poles are at -0.5·w0 and
        // -2·w0. With w0 = 0.356 they map to 0.837 and 0.490, so a1 = -1.327 and a2 = 0.410.
        const Complex p1 = std::exp(zeta <= 1.0 ? analog : w0 * Complex(-zeta + std::sqrt(zeta * zeta - 1.0), 0.0));
        const Complex p2 = std::exp(other);
        EXPECT_NEAR(s.a1, -(p1 + p2).real(), 1e-6) << c.type;
        EXPECT_NEAR(s.a2, (p1 * p2).real(), 1e-6) << c.type;
    }
}

// Against the analog prototype 1/(1 + s/(q·w) + (s/w)²): the match holds in the pass band
// and at the corner, where a bilinear design at this corner would be far off.
TEST(MatchedBiquad, LowPassFollowsTheAnalogPrototypeUpToTheCorner)
{
    const float fs = 44100.0f;
    const float f = 8000.0f;
    const double q = 0.70710677;
    const MatchedBiquad s = design(Type::lowPass, fs, f, static_cast<float>(q), 1.0f);
    const double w = 2.0 * pi * f;
    // Steps by a factor of 1.25. The last point tried is about 6617 Hz, since the next one, 8272
    // Hz, is past f.
    for (double hz = 20.0; hz <= f; hz *= 1.25)
    {
        const Complex jw(0.0, 2.0 * pi * hz);
        const double analog = std::abs(1.0 / (1.0 + jw / (q * w) + (jw / w) * (jw / w)));
        // 0.5 dB: the tolerance that a one-pole-pair matched design keeps below its corner.
        EXPECT_NEAR(20.0 * std::log10(gainAt(s, hz)), 20.0 * std::log10(analog), 0.5) << hz;
    }
}

TEST(MatchedBiquad, BoostAndCutOfTheSamePeakCancel)
{
    for (std::int32_t type : { Type::peak, Type::peakConstantQ })
    {
        // Boost and cut are matched separately, so they cancel only approximately: within
        // 1e-3 for a 1 kHz band at 48 kHz.
        const MatchedBiquad boost = design(type, 48000.0f, 1000.0f, 0.70710677f, 4.0f);
        const MatchedBiquad cut = design(type, 48000.0f, 1000.0f, 0.70710677f, 0.25f);
        // The gains 4 and 0.25 are reciprocal, so at each frequency the two filters in series
        // should give about 1.
        for (double hz = 10.0; hz < 24000.0; hz *= 1.1)
            EXPECT_NEAR(gainAt(boost, hz) * gainAt(cut, hz), 1.0, 1e-3) << type << " " << hz;
    }
}

TEST(MatchedBiquad, FirstOrderShelvesHaveTheirDcGainExactly)
{
    const MatchedBiquad high = design(Type::highShelfFirstOrder, 48000.0f, 2000.0f, 0.7f, 3.0f);
    const MatchedBiquad low = design(Type::lowShelfFirstOrder, 48000.0f, 2000.0f, 0.7f, 3.0f);
    // At DC z^-1 is 1, so the gain is the sum of the numerator over the sum of the denominator.
    // First-order designs need only b0, b1 and a1.
    EXPECT_NEAR((high.b0 + high.b1) / (1.0 + high.a1), 1.0, 1e-12);
    EXPECT_NEAR((low.b0 + low.b1) / (1.0 + low.a1), 3.0, 1e-12);
    // Just below half the rate only a loose match is asked for, within 10 percent of the shelf's
    // other end; exactness is required at DC alone.
    EXPECT_NEAR(gainAt(high, 23999.0), 3.0, 0.3);
    EXPECT_NEAR(gainAt(low, 23999.0), 1.0, 0.1);
}

TEST(MatchedBiquad, FrequenciesAboveTheLimitDesignTheLimit)
{
    // Stepping through the types relies on them being consecutive integers from lowPass to
    // lowShelfFirstOrder.
    for (std::int32_t type = Type::lowPass; type <= Type::lowShelfFirstOrder; ++type)
    {
        const float fs = 48000.0f;
        const MatchedBiquad above = design(type, fs, 0.8f * fs, 0.9f, 2.0f);
        const MatchedBiquad limit = design(type, fs, MatchedBiquad::maximumNormalisedFrequency * fs, 0.9f, 2.0f);
        EXPECT_DOUBLE_EQ(above.a1, limit.a1) << type;
        EXPECT_DOUBLE_EQ(above.b0, limit.b0) << type;
    }
    // These two shelves also have an absolute limit of 22000 Hz. At 96 kHz, 30000 Hz is only 0.31
    // of the rate, so the limit relative to the rate does not explain the match.
    for (std::int32_t type : { Type::highShelf, Type::lowShelf })
    {
        const MatchedBiquad above = design(type, 96000.0f, 30000.0f, 0.9f, 2.0f);
        const MatchedBiquad limit = design(type, 96000.0f, 22000.0f, 0.9f, 2.0f);
        EXPECT_DOUBLE_EQ(above.a1, limit.a1);
        EXPECT_DOUBLE_EQ(above.b2, limit.b2);
    }
}

// Every design at every supported rate, frequencies up to past half the rate: stable,
// finite, and a peak set above the band stays at the top of the band instead of folding
// back into it.
TEST(MatchedBiquad, EveryDesignIsStableAtEverySampleRate)
{
    // Each type goes through 7 rates, 9 frequencies, 4 q values and 3 gains, which is 756 designs.
    // The last two frequencies lie above half the rate and exercise the limit.
    for (float fs : allRates)
        for (std::int32_t type = Type::lowPass; type <= Type::lowShelf; ++type)
            for (float f : { 20.0f, 200.0f, 2000.0f, 12000.0f, 16000.0f, 20000.0f, 0.45f * fs, 0.6f * fs, 0.9f * fs })
                for (float q : { 0.3f, 0.70710677f, 2.0f, 8.0f })
                    for (float g : { 0.125f, 1.0f, 8.0f })
                    {
                        const MatchedBiquad s = design(type, fs, f, q, g);
                        // Finiteness is tested first because std::max in largestPole can drop a
                        // NaN, depending on which argument holds it.
                        ASSERT_TRUE(std::isfinite(s.a1) && std::isfinite(s.a2) && std::isfinite(s.b0)
                                    && std::isfinite(s.b1) && std::isfinite(s.b2))
                            << fs << " type " << type << " f " << f << " q " << q << " g " << g;
                        ASSERT_LT(largestPole(s), 1.0) << fs << " type " << type << " f " << f << " q " << q;
                    }

    // 16000 Hz lies above the 11025 Hz band edge of this rate. If it folded back, the peak would
    // appear at 22050 - 16000 = 6050 Hz; the scan demands a maximum above 9922.5 Hz.
    const MatchedBiquad high = design(Type::peak, 22050.0f, 16000.0f, 2.0f, 8.0f);
    double loudest = 0.0;
    double loudestHz = 0.0;
    for (double hz = 20.0; hz < 11025.0; hz += 5.0)
        if (gainAt(high, hz) > loudest)
        {
            loudest = gainAt(high, hz);
            loudestHz = hz;
        }
    EXPECT_GT(loudestHz, 0.45 * 22050.0);
}

TEST(MatchedBiquad, OutputGainScalesOnlyTheNumerator)
{
    MatchedBiquad s = design(Type::peak, 48000.0f, 700.0f, 1.0f, 2.0f);
    MatchedBiquad doubled = s;
    // The output gain takes effect only when the coefficients are computed again. It is folded
    // into b0, b1 and b2, so the poles must not change by even one bit.
    doubled.outputGain = 2.0f;
    MatchedBiquad::computeCoefficients<double>(doubled);
    EXPECT_DOUBLE_EQ(doubled.b0, 2.0 * s.b0);
    EXPECT_DOUBLE_EQ(doubled.b1, 2.0 * s.b1);
    EXPECT_DOUBLE_EQ(doubled.b2, 2.0 * s.b2);
    EXPECT_EQ(doubled.a1, s.a1);
    EXPECT_EQ(doubled.a2, s.a2);
}

TEST(MatchedBiquad, MixAndRedesignKeepTheStateRunning)
{
    MatchedBiquad wet = design(Type::lowPass, 48000.0f, 500.0f, 0.7f, 1.0f);
    MatchedBiquad dry = wet;
    // With a mix of 0 the output is the untouched input, but the history still stores the filtered
    // value, as the check on y1 shows. Raising the mix later therefore continues from a settled
    // filter.
    dry.mix = 0.0f;
    for (int n = 0; n < 64; ++n)
    {
        const double x = std::sin(0.05 * n) + (n == 3 ? 1.0 : 0.0);
        const double y = MatchedBiquad::processSample(wet, x);
        ASSERT_EQ(MatchedBiquad::processSample(dry, x), x);
        ASSERT_EQ(dry.y1, y);
    }

    // The history holds past inputs and outputs, not sums weighted by coefficients, so a redesign
    // can leave it alone and the recurrence goes on with the new coefficients.
    MatchedBiquad before = wet;
    wet.frequency = 900.0f;
    MatchedBiquad::computeCoefficients<double>(wet);
    EXPECT_EQ(wet.x1, before.x1);
    EXPECT_EQ(wet.x2, before.x2);
    EXPECT_EQ(wet.y1, before.y1);
    EXPECT_EQ(wet.y2, before.y2);
    // Has to be computed before processSample shifts the history. The order of the additions stays
    // close to rounding level with the tested result.
    const double expected = wet.b2 * wet.x2 + (wet.b0 * 0.5 + wet.b1 * wet.x1) - wet.a1 * wet.y1 - wet.a2 * wet.y2;
    EXPECT_DOUBLE_EQ(MatchedBiquad::processSample(wet, 0.5), expected);

    MatchedBiquad::reset(wet);
    EXPECT_EQ(wet.x1 + wet.x2 + wet.y1 + wet.y2, 0.0);
}

TEST(MatchedBiquad, SinglePrecisionShelvesAgreeWithDouble)
{
    for (std::int32_t type : { Type::highShelf, Type::lowShelf })
    {
        MatchedBiquad f = design(type, 44100.0f, 6000.0f, 0.8f, 3.0f);
        // Keeps the double-precision design before the next line overwrites the coefficients of f.
        const MatchedBiquad d = f;
        MatchedBiquad::computeCoefficients<float>(f);
        // A different last digit shows that the float path was really taken; the gains still have
        // to agree to 1e-5.
        EXPECT_NE(f.b0, d.b0);
        for (double hz : { 50.0, 6000.0, 20000.0 })
            EXPECT_NEAR(gainAt(f, hz), gainAt(d, hz), 1e-5 * gainAt(d, hz));
        // A value that survives the trip through float was computed or rounded in single
        // precision.
        EXPECT_EQ(static_cast<double>(static_cast<float>(f.a1)), f.a1);
    }
}
