/*
 * Checks a wrapper that splits a high-order analog design into a cascade of first- and
 * second-order digital sections. The tests compare the cascade with the analog response on the
 * warped frequency axis, or with a second wrapper that serves as reference. A new design arrives
 * in steps: the wrapped filter is redesigned, publishCoefficients is called, and the next
 * processing call takes it over, at once or through a crossfade. Sections keep state between
 * calls, so a wrapper and its reference need the same samples in the same order. The wide-vector
 * switch is global, so tests that turn it off restore it.
 */
#include "dsp/filters/FactorizerFixtures.h"
#include "dsp/filters/ParametricIIRFilter.h"
#include "dsp/filters/SectionWavefront.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Corvane;
using namespace FactorizerFixtures;
using FilterReference::Complex;
using FilterReference::pi;

namespace
{
// The rate decides where an analog pole lands on the z plane: a pole at −300 rad/s maps to about
// 0.986 at 22.05 kHz and to about 0.998 at 192 kHz, much closer to the unit circle.
const std::vector<float> allRates { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f };

// Advances the wrapper's state, so a second call goes on where the first one stopped. The warm-up
// runs depend on that.
template <typename W>
std::vector<double> runSamples(W& w, const std::vector<double>& in)
{
    std::vector<double> out;
    for (double x : in)
        out.push_back(w.processSample(x));
    return out;
}

// The phase shifts only the slow sine. The click of 0.8 lands on samples 0, 97, 194 and so on,
// whatever the phase, and keeps exciting transients that the sines alone would not.
std::vector<double> testSignal(int n, double phase = 0.0)
{
    std::vector<double> x;
    for (int k = 0; k < n; ++k)
        x.push_back(0.5 * std::sin(0.031 * k + phase) + 0.3 * std::sin(0.47 * k) + (k % 97 == 0 ? 0.8 : 0.0));
    return x;
}

// The denominator a0 + a1·z⁻¹ + a2·z⁻² has the roots of a0·z² + a1·z + a2. The square root is
// complex so that a negative discriminant gives a conjugate pair instead of NaN: 1, 0, 0.25 has
// the poles ±0.5i and returns 0.5. An order other than 1 is read as 2, so a[2] has to exist.
double largestSectionPole(const TBaseFilter<double>& s)
{
    const double* a = s.getDigitalDenominator();
    if (s.getOrder() == 1)
        return std::abs(a[1] / a[0]);
    const Complex root = std::sqrt(Complex(a[1] * a[1] - 4.0 * a[0] * a[2], 0.0));
    return std::max(std::abs((-a[1] + root) / (2.0 * a[0])), std::abs((-a[1] - root) / (2.0 * a[0])));
}
} // namespace

// The cascade is the full transfer function: the product of the section responses, and
// the transform of what the running cascade outputs for an impulse, against the analog
// design on the warped axis.
TEST(FilterFactorizerWrapper, CascadeReproducesTheFullTransferFunction)
{
    const float fs = 48000.0f;
    std::unique_ptr<Wrapper<double, 10>> w(makeWrapper<double, 10>(fs, tenthOrderZeros(), tenthOrderPoles(), 3.0e7));
    // Three complex pole pairs and four real poles.
    EXPECT_EQ(w->getNumSections(), 7);
    const auto& filter = w->getFilter();

    // 65536 samples last about 1.4 s at 48 kHz. What the cascade would still ring after that is
    // missing from the sum below, so it has to be small against the 1e-6 tolerance.
    std::vector<double> impulse(1 << 16, 0.0), response(impulse.size());
    impulse[0] = 1.0;
    w->processBlock(impulse.data(), response.data(), static_cast<int32>(impulse.size()));

    for (double hz : { 5.0, 60.0, 400.0, 2000.0, 9000.0, 20000.0 })
    {
        const double wd = 2.0 * pi * hz / fs;
        // The bilinear transform bends the frequency axis, so the analog design is read at the
        // warped frequency. At 20 kHz wd/2 is 1.309, and 2·48000·tan(1.309) is about 358 000 rad/s
        // instead of 2π·20000 ≈ 125 664.
        const Complex analog = FilterReference::analogResponse(filter.getAnalogDenominator(), filter.getAnalogNumerator(),
                                                               10, FilterReference::warpedAnalogFrequency(wd, fs));
        // The complex ratio makes the tolerance relative, equally strict where the response is
        // small, and lets a phase error count as much as a magnitude error.
        EXPECT_NEAR(std::abs(cascadeResponse(*w, wd) / analog - 1.0), 0.0, 1e-9) << hz;
        Complex measured = 0.0;
        // The Fourier sum of the impulse response at this one frequency, so the running recursion
        // is tested and not only its coefficients.
        for (size_t n = 0; n < response.size(); ++n)
            measured += response[n] * std::polar(1.0, -wd * static_cast<double>(n));
        // Summing 65536 terms of a response 60 dB above the one at 20 kHz: 1e-6 relative.
        EXPECT_NEAR(std::abs(measured / analog - 1.0), 0.0, 1e-6) << hz;
    }
}

// In ascending order the real poles of the fifth-order design are 25, 200 and 4000. The last two
// merge to carry the complex zero pair, 25 stays alone and the complex poles form the third
// section.
TEST(FilterFactorizerWrapper, OddOrderAndSinglePrecisionCascades)
{
    const Complex i(0.0, 1.0);
    std::unique_ptr<Wrapper<double, 5>> five(makeWrapper<double, 5>(
        44100.0f, { -30.0, -900.0 + 400.0 * i, -900.0 - 400.0 * i }, { -200.0, -4000.0, -1500.0 + 8000.0 * i, -1500.0 - 8000.0 * i, -25.0 }, 1e4));
    // The zero pair goes with the second and third real poles, which form one section.
    EXPECT_EQ(five->getNumSections(), 3);
    std::unique_ptr<Wrapper<float, 4>> four(makeWrapper<float, 4>(
        44100.0f, { -100.0, -300.0 }, { -600.0 + 700.0 * i, -600.0 - 700.0 * i, -5000.0 + 400.0 * i, -5000.0 - 400.0 * i }, 2e6));
    for (double hz : { 30.0, 700.0, 4000.0, 15000.0 })
    {
        const double wd = 2.0 * pi * hz / 44100.0;
        const double omega = FilterReference::warpedAnalogFrequency(wd, 44100.0);
        const auto& f5 = five->getFilter();
        const Complex a5 = FilterReference::analogResponse(f5.getAnalogDenominator(), f5.getAnalogNumerator(), 5, omega);
        EXPECT_NEAR(std::abs(cascadeResponse(*five, wd) / a5 - 1.0), 0.0, 1e-9) << hz;

        const auto& f4 = four->getFilter();
        const Complex a4 = FilterReference::analogResponse(f4.getAnalogDenominator(), f4.getAnalogNumerator(), 4, omega);
        // The loop over the sections is written out because the tolerance needs their condition
        // numbers as well as the product of their responses.
        Complex h = 1.0;
        double condition = 0.0;
        for (int s = 0; s < four->getNumSections(); ++s)
        {
            const auto& section = four->getSection(s);
            h *= FilterReference::digitalResponse(section.getDigitalDenominator(), section.getDigitalNumerator(),
                                                  section.getOrder(), wd);
            // Small relative errors of factors add up in a product, so the condition numbers are
            // summed. A total of 10 allows 1e-6 + 16·1.2e-7·10, about 2.0e-5.
            condition += FilterReference::evaluationCondition(section.getDigitalDenominator(), section.getOrder(), wd)
                       + FilterReference::evaluationCondition(section.getDigitalNumerator(), section.getOrder(), wd);
        }
        // Single-precision coefficients: a few float ulps times the sections' condition.
        EXPECT_NEAR(std::abs(h / a4 - 1.0), 0.0, 1e-6 + 16.0 * 1.2e-7 * condition) << hz;
    }
}

// Seven rates, five root scales and four dampings make 140 designs. The poles are checked section
// by section, then 512 samples show that the running cascade stays finite as well.
TEST(FilterFactorizerWrapper, EveryCascadeIsStableAtEverySampleRate)
{
    for (float fs : allRates)
        for (double scale : { 0.05, 0.3, 1.0, 3.0, 10.0 })
            for (double damping : { 0.02, 0.5, 1.0, 4.0 })
            {
                std::unique_ptr<Wrapper<double, 10>> w(
                    makeWrapper<double, 10>(fs, tenthOrderZeros(scale), tenthOrderPoles(scale, damping), 1.0));
                // With no sections the pole loop would not run, and the check would pass without
                // having tested anything.
                ASSERT_GT(w->getNumSections(), 0);
                for (int s = 0; s < w->getNumSections(); ++s)
                    ASSERT_LT(largestSectionPole(w->getSection(s)), 1.0) << fs << " " << scale << " " << damping;
                std::vector<double> x = testSignal(512), y(512);
                w->processBlock(x.data(), y.data(), 512);
                for (double v : y)
                    ASSERT_TRUE(std::isfinite(v));
            }
}

// The length is counted in samples but stands for a time, so a new rate has to rescale it: 10 ms
// are 441 samples at 44.1 kHz and 960 at 96 kHz.
TEST(FilterFactorizerWrapper, CrossfadeLengthKeepsItsDuration)
{
    struct Case { float fs; int32 tenMs; };
    for (const Case c : { Case { 44100.0f, 441 }, Case { 48000.0f, 480 } })
    {
        std::unique_ptr<Wrapper<double, 4>> w(makeWrapper<double, 4>(c.fs, {}, { -100.0, -200.0, -300.0, -400.0 }, 1e8));
        EXPECT_EQ(w->getCrossfadeLength(), c.tenMs);
    }
    std::unique_ptr<Wrapper<double, 4>> w(makeWrapper<double, 4>(44100.0f, {}, { -100.0, -200.0, -300.0, -400.0 }, 1e8));
    w->setSampleRate(96000.0f);
    EXPECT_EQ(w->getCrossfadeLength(), 960);
    EXPECT_EQ(w->getFilter().getSampleRate(), 96000.0f);

    // A length set by hand is rescaled from its own value and does not fall back to 10 ms: 6615
    // samples at 44.1 kHz are 150 ms, which is 7200 samples at 48 kHz.
    std::unique_ptr<Wrapper<double, 4>> amp(makeWrapper<double, 4>(44100.0f, {}, { -100.0, -200.0, -300.0, -400.0 }, 1e8));
    amp->setCrossfadeLength(6615);
    amp->setSampleRate(48000.0f);
    EXPECT_EQ(amp->getCrossfadeLength(), 7200);
}

// A far move of the roots crossfades: output = new·f + old·(1 − f), f rising from 0 by
// 1/length per sample, with the law f/(9 − 8f) in mode 2. With state mode 2 the new
// cascade starts from silence, so fresh wrappers give both references.
TEST(FilterFactorizerWrapper, CrossfadeBlendsOldAndNewCascades)
{
    // Two of the four poles move by a factor of ten, which is far enough for a crossfade; the
    // other two stay where they are.
    const std::vector<Complex> oldPoles { -300.0, -2000.0, -900.0, -40000.0 };
    const std::vector<Complex> newPoles { -3000.0, -20000.0, -900.0, -40000.0 };
    for (int32 mode : { 1, 2 })
        for (bool blocks : { false, true })
        {
            std::unique_ptr<Wrapper<double, 4>> w(makeWrapper<double, 4>(48000.0f, {}, oldPoles, 1e14));
            std::unique_ptr<Wrapper<double, 4>> oldRef(makeWrapper<double, 4>(48000.0f, {}, oldPoles, 1e14));
            w->setStateMode(2);
            w->setCrossfadeMode(mode);
            // The warm-up leaves signal in the old sections. Both wrappers get the same samples,
            // so oldRef later continues exactly as the outgoing half of the blend does.
            const auto warmUp = testSignal(300);
            runSamples(*w, warmUp);
            runSamples(*oldRef, warmUp);

            // The redesign and the publication leave the running cascade alone. The crossfade
            // starts with the first sample processed below.
            w->getFilter().designFromRoots({}, newPoles, 1e15);
            w->publishCoefficients();
            // Gets no warm-up: samples fed to it here would give it a state that the new cascade
            // in w does not have.
            std::unique_ptr<Wrapper<double, 4>> newRef(makeWrapper<double, 4>(48000.0f, {}, newPoles, 1e15));

            const int length = w->getCrossfadeLength();
            const auto x = testSignal(length + 50, 1.0);
            std::vector<double> y(x.size());
            if (blocks)
                w->processBlock(x.data(), y.data(), static_cast<int32>(x.size()));
            else
                y = runSamples(*w, x);
            const auto yOld = runSamples(*oldRef, x);
            const auto yNew = runSamples(*newRef, x);
            // The new cascade's weight is exactly 0 on the first sample, so this comparison needs
            // no tolerance.
            EXPECT_EQ(y[0], yOld[0]);
            for (int n = 0; n < length; ++n)
            {
                // Sample 120 of 480 gives f = 0.25. Mode 2 turns that into 0.25/(9 − 2), about
                // 0.036, so the new cascade comes in late, yet the law still reaches 1 at f = 1.
                double f = static_cast<double>(n) / length;
                if (mode == 2)
                    f = f / (9.0 - 8.0 * f);
                ASSERT_NEAR(y[static_cast<size_t>(n)], yNew[static_cast<size_t>(n)] * f + yOld[static_cast<size_t>(n)] * (1.0 - f), 1e-9)
                    << "mode " << mode << " n " << n;
            }
            // Starts one past length, because the call with index length is the one that ends the
            // crossfade; it is compared by neither loop.
            for (size_t n = static_cast<size_t>(length) + 1; n < x.size(); ++n)
                ASSERT_NEAR(y[n], yNew[n], 1e-9);
            EXPECT_FALSE(w->isCrossfading());
        }
    // Halfway through, mode 2 has brought in only a tenth of the new cascade.
    EXPECT_NEAR(0.5 / (9.0 - 8.0 * 0.5), 0.1, 1e-15);
}

// Roots that move less than the threshold switch at once; the state is carried over, so
// republishing an unchanged design leaves the output exactly as if nothing happened.
TEST(FilterFactorizerWrapper, SmallChangeSwitchesAtOnceWithTheStateCarriedOver)
{
    // State mode 2 silences the new cascade of a crossfade. A switch at once has to carry the
    // state in that mode too, or the output would jump at a publication.
    for (int32 stateMode : { 0, 2 })
    {
        std::unique_ptr<Wrapper<double, 10>> w(makeWrapper<double, 10>(48000.0f, tenthOrderZeros(), tenthOrderPoles(), 3e7));
        std::unique_ptr<Wrapper<double, 10>> ref(makeWrapper<double, 10>(48000.0f, tenthOrderZeros(), tenthOrderPoles(), 3e7));
        w->setStateMode(stateMode);
        const auto x = testSignal(2000);
        std::vector<double> y;
        for (size_t n = 0; n < x.size(); ++n)
        {
            // Publishes seven times, at samples 7, 307 and so on up to 1807, while the sections
            // hold signal.
            if (n % 300 == 7)
                w->publishCoefficients();
            y.push_back(w->processSample(x[n]));
            // A crossfade between two equal cascades could pass unnoticed in the output, so its
            // absence is checked separately.
            ASSERT_FALSE(w->isCrossfading());
        }
        EXPECT_EQ(y, runSamples(*ref, x)) << stateMode;
    }
}

// A resonance whose poles turn from two real ones into a complex pair merges two
// first-order sections into a second-order one, and the reverse splits it. The carried
// state keeps the signal continuous: the output stays within the design change itself
// (a few per mille here) of the old design's, where dropping the state leaves a transient
// several times larger.
TEST(FilterFactorizerWrapper, RegroupedSectionsContinueTheSignal)
{
    const double w0 = 2.0 * pi * 200.0;
    const auto resonance = [&](double q)
    {
        // Ascending powers of s² + (w0/q)·s + w0². The discriminant w0²·(1/q² − 4) changes sign at
        // q = 0.5: 0.49 gives 1/q² ≈ 4.16 and two real poles, 0.51 gives 3.84 and a complex pair.
        // With w0² as numerator the gain at DC is 1 for both.
        return std::vector<double> { w0 * w0, w0 / q, 1.0 };
    };
    struct Case { double fromQ, toQ; int fromSections, toSections; };
    for (const Case c : { Case { 0.49, 0.51, 2, 1 }, Case { 0.51, 0.49, 1, 2 } })
        for (int32 stateMode : { 0, 1 })
        {
            // The pointer is kept so that the test can redesign the filter inside the wrapper
            // further down.
            auto* filter = new RootPlacedFilter<double, 2>(48000.0f);
            filter->design({ w0 * w0 }, resonance(c.fromQ));
            Wrapper<double, 2> w(filter, 1, 0, stateMode, 1, 1000.0);
            auto* refFilter = new RootPlacedFilter<double, 2>(48000.0f);
            refFilter->design({ w0 * w0 }, resonance(c.fromQ));
            // This one is never redesigned, so it shows how the old design would have gone on.
            Wrapper<double, 2> ref(refFilter, 1, 0, 0, 1, 1000.0);
            const auto warm = testSignal(4000);
            runSamples(w, warm);
            runSamples(ref, warm);
            EXPECT_EQ(w.getNumSections(), c.fromSections);

            filter->design({ w0 * w0 }, resonance(c.toQ));
            w.publishCoefficients();
            const auto x = testSignal(200, 2.0);
            // The first of these samples takes over the published design, which is why the new
            // section count is checked after the run and not straight after publishing.
            const auto y = runSamples(w, x);
            EXPECT_EQ(w.getNumSections(), c.toSections);
            EXPECT_FALSE(w.isCrossfading());
            const auto yRef = runSamples(ref, x);
            double worst = 0.0;
            for (size_t n = 0; n < y.size(); ++n)
                worst = std::max(worst, std::abs(y[n] - yRef[n]));
            // Mode 0 carries the state through the regrouping, mode 1 drops it. The lower bound
            // for mode 1 shows that the signal is strong enough to reveal a lost state, so the
            // limit of 0.015 in mode 0 means something.
            if (stateMode == 0)
            {
                EXPECT_LT(worst, 0.015) << c.fromQ;
            }
            else
            {
                EXPECT_GT(worst, 0.04) << c.fromQ;
            }
        }
}

// Each gain is the product of its poles (300·2000 = 6e5, 3000·20000 = 6e7, 30000·700 = 2.1e7), so
// all three designs have a gain of 1 at DC and differ only in their roots.
TEST(FilterFactorizerWrapper, PublicationsDuringACrossfadeWaitAndTheLastOneWins)
{
    const std::vector<Complex> a { -300.0, -2000.0 };
    const std::vector<Complex> b { -3000.0, -20000.0 };
    const std::vector<Complex> c { -30000.0, -700.0 };
    std::unique_ptr<Wrapper<double, 2>> w(makeWrapper<double, 2>(48000.0f, {}, a, 6e5));
    w->getFilter().designFromRoots({}, b, 6e7);
    w->publishCoefficients();
    // This call takes the design over and counts as sample 0 of the crossfade.
    w->processSample(0.0);
    ASSERT_TRUE(w->isCrossfading());

    // Neither publication may disturb the running crossfade, and the second replaces the first. If
    // a were kept instead of c, section 0 would show 300 at the end and not 700.
    w->getFilter().designFromRoots({}, a, 6e5);
    w->publishCoefficients();
    w->getFilter().designFromRoots({}, c, 2.1e7);
    w->publishCoefficients();
    // Samples 1 to length − 1 are still blended and the call after the loop ends the crossfade, so
    // a length of 480 takes 481 calls in all.
    for (int n = 1; n < w->getCrossfadeLength(); ++n)
    {
        w->processSample(0.0);
        ASSERT_TRUE(w->isCrossfading());
    }
    w->processSample(0.0);
    EXPECT_FALSE(w->isCrossfading());
    // The waiting design is picked up one call after the crossfade has ended. Its roots are far
    // from those of b, so it starts a crossfade of its own.
    w->processSample(0.0);
    EXPECT_TRUE(w->isCrossfading());
    // The cascade now holds the poles of c, sorted ascending.
    ASSERT_EQ(w->getNumSections(), 2);
    // A first-order section has the analog denominator p + s, so element 0 is the pole's distance
    // from zero. The sections seen here are already the new ones although the crossfade has only
    // begun.
    EXPECT_NEAR(w->getSection(0).getAnalogDenominator()[0], 700.0, 1e-9);
    EXPECT_NEAR(w->getSection(1).getAnalogDenominator()[0], 30000.0, 1e-7);
}

// A constant denominator has no poles and so gives no sections, but the gain 6/4 = 1.5 still has
// to reach the output on both processing paths. The values are exact in binary, hence the exact
// comparisons.
TEST(FilterFactorizerWrapper, ConstantDenominatorRunsTheGainSection)
{
    auto* filter = new RootPlacedFilter<double, 4>(44100.0f);
    filter->design({ 6.0 }, { 4.0 });
    Wrapper<double, 4> w(filter, 1, 0, 0, 1, 1000.0);
    EXPECT_EQ(w.getNumSections(), 0);
    EXPECT_EQ(w.processSample(2.0), 3.0);
    std::vector<double> in { 1.0, -2.0 }, out(2);
    w.processBlock(in.data(), out.data(), 2);
    EXPECT_EQ(out, (std::vector<double> { 1.5, -3.0 }));
}

// A minus sign in three of the four sections would still give the right product, so the sign of
// each section is checked as well as the whole response.
TEST(FilterFactorizerWrapper, NegativeGainSitsInTheFirstSection)
{
    std::unique_ptr<Wrapper<double, 4>> w(makeWrapper<double, 4>(48000.0f, { -50.0 }, { -100.0, -1000.0, -5000.0, -20000.0 }, -4e12));
    ASSERT_EQ(w->getNumSections(), 4);
    for (int s = 0; s < 4; ++s)
    {
        // At w = 0, z⁻¹ is 1, so this is the sum of the numerator coefficients over the sum of the
        // denominator coefficients.
        const double dc = FilterReference::digitalResponse(w->getSection(s).getDigitalDenominator(),
                                                           w->getSection(s).getDigitalNumerator(),
                                                           w->getSection(s).getOrder(), 0.0).real();
        EXPECT_EQ(dc < 0.0, s == 0) << s;
    }
    const auto& f = w->getFilter();
    const double wd = 0.05;
    const Complex analog = FilterReference::analogResponse(f.getAnalogDenominator(), f.getAnalogNumerator(), 4,
                                                           FilterReference::warpedAnalogFrequency(wd, 48000.0));
    // A lost sign would make the ratio −1 and the error 2, which a comparison of magnitudes would
    // miss.
    EXPECT_NEAR(std::abs(cascadeResponse(*w, wd) / analog - 1.0), 0.0, 1e-9);
}

// Poles and zeros at exactly s = 0 (a coupling capacitor against a load at DC) cancel
// instead of building a 0/0 section.
TEST(FilterFactorizerWrapper, PoleAndZeroAtDcCancel)
{
    // Without the pair at zero the poles 300, 3000 and 9000 remain. The slowest maps to z = (96000
    // − 300)/(96000 + 300), about 0.9969, which is clearly inside the limit of 1 − 1e-6 used
    // below.
    std::unique_ptr<Wrapper<double, 4>> w(makeWrapper<double, 4>(48000.0f, { 0.0, -30.0 }, { 0.0, -300.0, -3000.0, -9000.0 }, 8e6));
    const auto x = testSignal(1000);
    std::vector<double> y(x.size());
    w->processBlock(x.data(), y.data(), static_cast<int32>(x.size()));
    for (double v : y)
        ASSERT_TRUE(std::isfinite(v));
    // A section left with its pole at s = 0 would sit on the unit circle at z = 1.
    for (int s = 0; s < w->getNumSections(); ++s)
        EXPECT_LT(largestSectionPole(w->getSection(s)), 1.0 - 1e-6);
    const double wd = 0.02;
    const double omega = FilterReference::warpedAnalogFrequency(wd, 48000.0);
    const Complex s(0.0, omega);
    // Written from the three poles and the one zero that remain, so the expected value does not
    // rest on the filter's own polynomials.
    const Complex reduced = 8e6 * (s + 30.0) / ((s + 300.0) * (s + 3000.0) * (s + 9000.0));
    EXPECT_NEAR(std::abs(cascadeResponse(*w, wd) / reduced - 1.0), 0.0, 1e-9);
}

// One NaN in the numerator makes the design unusable. The exact match with a twin that was never
// redesigned shows that publishing it changed neither the coefficients nor the state in use.
TEST(FilterFactorizerWrapper, UnusableDesignKeepsThePreviousCascade)
{
    std::unique_ptr<Wrapper<double, 4>> w(makeWrapper<double, 4>(48000.0f, { -50.0 }, { -100.0, -1000.0, -5000.0, -20000.0 }, 4e12));
    std::unique_ptr<Wrapper<double, 4>> ref(makeWrapper<double, 4>(48000.0f, { -50.0 }, { -100.0, -1000.0, -5000.0, -20000.0 }, 4e12));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    w->getFilter().design({ 1.0, nan }, { 1.0, 1e-3, 1e-7, 1e-12, 1e-18 });
    w->publishCoefficients();
    const auto x = testSignal(500);
    EXPECT_EQ(runSamples(*w, x), runSamples(*ref, x));
}

// Resetting during a crossfade clears the old cascade too: a NaN that entered both
// cascades is gone from the very next sample.
TEST(FilterFactorizerWrapper, ResetClearsBothCascadesOfACrossfade)
{
    std::unique_ptr<Wrapper<double, 2>> w(makeWrapper<double, 2>(48000.0f, {}, { -300.0, -2000.0 }, 6e5));
    w->getFilter().designFromRoots({}, { -3000.0, -20000.0 }, 6e7);
    w->publishCoefficients();
    // The first sample of the crossfade goes through both cascades. A NaN in a recursive state
    // feeds itself from sample to sample and stays until the state is cleared.
    w->processSample(std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(w->isCrossfading());
    w->reset();
    // NaN times any weight, even 0, is NaN, so a blend would not hide one left in either cascade.
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(std::isfinite(w->processSample(0.5))) << n;
}

namespace
{
// Fifth-order stand-in for a tone stack: four knobs move its roots.
class KnobFilter : public ParametricIIRFilter<double, 5, 4>
{
public:
    // The knobs are set before the first design reads them. That design is made here because a
    // base class constructor cannot reach this override.
    explicit KnobFilter(float fs) : ParametricIIRFilter(fs)
    {
        for (int k = 0; k < 4; ++k)
            parameters[k] = 0.5f;
        updateCoefficients();
    }

    void updateCoefficients() override
    {
        const Complex i(0.0, 1.0);
        // With the knobs at 0.5, bass is 250, mid 1250 and treble 6000 rad/s.
        const double bass = 50.0 + 400.0 * parameters[0];
        const double mid = 500.0 + 1500.0 * parameters[1];
        const double treble = 3000.0 + 6000.0 * parameters[2];
        // Complex roots come in conjugate pairs, so the product is real and polynomialFromRoots
        // loses nothing when it drops the imaginary parts.
        const auto num = FilterReference::polynomialFromRoots({ -bass, -mid * (0.3 + i), -mid * (0.3 - i) }, 1e3 + 1e4 * parameters[3]);
        // For knob values from 0 to 1 the real parts of all five poles stay negative, so the
        // design stays stable.
        const auto den = FilterReference::polynomialFromRoots({ -2.0 * bass, -mid, -treble * (0.5 + i), -treble * (0.5 - i), -2e4 });
        for (int k = 0; k <= 5; ++k)
        {
            // Three zeros give four coefficients while order 5 needs six, so powers 4 and 5 are
            // set to 0 instead of reading past the end of num.
            analogNumerator[k] = k < static_cast<int>(num.size()) ? num[static_cast<size_t>(k)] : 0.0;
            analogDenominator[k] = den[static_cast<size_t>(k)];
        }
        updateDigitalCoefficients();
    }
};

// Compares the sections with the design the filter holds now, so a cascade that has not yet taken
// over a redesign shows up as a large error. The rate passed in has to be the one the filter was
// designed for.
template <typename W>
double worstResponseError(const W& w, float fs)
{
    const auto& f = w.getFilter();
    double worst = 0.0;
    for (double hz : { 20.0, 200.0, 1000.0, 5000.0, 15000.0 })
    {
        const double wd = 2.0 * pi * hz / fs;
        const Complex analog = FilterReference::analogResponse(f.getAnalogDenominator(), f.getAnalogNumerator(), 5,
                                                               FilterReference::warpedAnalogFrequency(wd, fs));
        worst = std::max(worst, std::abs(cascadeResponse(w, wd) / analog - 1.0));
    }
    return worst;
}
} // namespace

// The owner's road: a knob redesigns the wrapped filter, the owner publishes, and the next
// processing call runs the new cascade; a new rate is designed and published the same way.
TEST(FilterFactorizerWrapper, ParameterAndRateChangesReachTheCascade)
{
    FilterFactorizerWrapper<double, ParametricIIRFilter<double, 5, 4>, 5> w(new KnobFilter(44100.0f), 1, 0, 0, 1, 1000.0);
    EXPECT_LT(worstResponseError(w, 44100.0f), 1e-9);

    const auto before = cascadeResponse(w, 0.01);
    w.getFilter().setParameter(0, 1.0f, false);
    w.getFilter().setParameter(3, 0.9f, true);
    // The sections have coefficients of their own. Neither the redesign nor the publication may
    // change them before the next processing call.
    EXPECT_EQ(cascadeResponse(w, 0.01), before);
    w.publishCoefficients();
    EXPECT_EQ(cascadeResponse(w, 0.01), before);
    w.processSample(0.0);
    EXPECT_LT(worstResponseError(w, 44100.0f), 1e-9);

    w.setSampleRate(96000.0f);
    // One sample has to be processed first to take over the new rate. Before that isCrossfading
    // can still be false, and the loop would end at once.
    w.processSample(0.0);
    while (w.isCrossfading())
        w.processSample(0.0);
    EXPECT_LT(worstResponseError(w, 96000.0f), 1e-9);
}

// A block runs the sections as a wavefront; each section must still compute its own
// difference equation, so the block output is the sample-by-sample cascade's bit for bit,
// in place or not, whatever the block length and however many sections there are, in
// two-lane and in four-lane registers.
TEST(FilterFactorizerWrapper, BlocksGiveExactlyTheSampleBySampleCascade)
{
    const Complex i(0.0, 1.0);
    struct Design
    {
        std::vector<Complex> zeros, poles;
        double gain;
        int sections;
    };
    // None of the section counts is a multiple of four, so groups of four leave sections over: 1
    // of 9, 2 of 10, 3 of 7.
    const Design designs[] = {
        { tenthOrderZeros(), tenthOrderPoles(), 3.0e7, 7 },
        { { -30.0, -900.0 + 400.0 * i, -900.0 - 400.0 * i }, { -200.0, -4000.0, -1500.0 + 8000.0 * i, -1500.0 - 8000.0 * i, -25.0 }, 1e4, 3 },
        { { -100.0 }, { -600.0 + 700.0 * i, -600.0 - 700.0 * i, -5000.0 }, 2e6, 2 },
        { { 0.0, 0.0 }, { -20.0, -90.0, -400.0, -1500.0, -6000.0, -2.0e4, -5.0e4, -9.0e4, -1.5e5, -2.0e5 }, 1e40, 10 },
        // The power amplifier's shape: eight first-order sections and one second-order.
        { { 0.0, 0.0 },
          { -20.0, -90.0, -400.0, -1500.0, -6000.0, -2.0e4, -5.0e4, -9.0e4, -1.5e5 + 1.0e5 * i, -1.5e5 - 1.0e5 * i },
          1e40,
          9 },
    };
    // A failed ASSERT returns from the test early. The destructor still runs then, so later tests
    // do not inherit the two-lane setting.
    struct RestoreWide
    {
        ~RestoreWide() { SectionWavefront::allowWideVectors(true); }
    } restoreWide;
    for (const bool wide : { false, true })
    for (const Design& d : designs)
    {
        SectionWavefront::allowWideVectors(wide);
        // Blocks of 1, 2 and 3 samples are shorter than the larger cascades, so the wavefront has
        // to start and finish before there is a sample for every section.
        for (int block : { 1, 2, 3, 7, 64, 513 })
        {
            for (bool inPlace : { false, true })
            {
                SCOPED_TRACE(testing::Message() << d.sections << " sections, block " << block << (inPlace ? " in place" : "")
                                                << (wide ? ", four lanes" : ", two lanes"));
                // Both are built anew for each combination, so they start from the same state.
                std::unique_ptr<Wrapper<double, 10>> blocks(makeWrapper<double, 10>(48000.0f, d.zeros, d.poles, d.gain));
                std::unique_ptr<Wrapper<double, 10>> samples(makeWrapper<double, 10>(48000.0f, d.zeros, d.poles, d.gain));
                ASSERT_EQ(blocks->getNumSections(), d.sections);
                const std::vector<double> x = testSignal(2000);
                const std::vector<double> expected = runSamples(*samples, x);
                std::vector<double> y(x.size()), work = x;
                for (size_t at = 0; at < x.size(); at += static_cast<size_t>(block))
                {
                    // The last block may be shorter: 513 fits three times into 2000 and leaves
                    // 461.
                    const int32 count = static_cast<int32>(std::min(x.size() - at, static_cast<size_t>(block)));
                    // An empty block between them changes nothing.
                    blocks->processBlock(x.data() + at, y.data() + at, 0);
                    if (inPlace)
                        blocks->processBlock(work.data() + at, work.data() + at, count);
                    else
                        blocks->processBlock(x.data() + at, y.data() + at, count);
                }
                const std::vector<double>& got = inPlace ? work : y;
                // No rounding difference is allowed, and a NaN would fail too because it equals
                // nothing.
                for (size_t k = 0; k < x.size(); ++k)
                    ASSERT_EQ(got[k], expected[k]) << k;
            }
        }
    }
}

// Two channels' cascades in one pass: each channel's output is its own cascade's sample by
// sample, bit for bit, whether the two share a shape (one pass, other coefficients and
// signals) or not (one after the other), and with the four-lane steps turned off.
TEST(FilterFactorizerWrapper, ChannelPairsGiveEachChannelItsOwnCascade)
{
    const Complex i(0.0, 1.0);
    struct Design
    {
        std::vector<Complex> zeros, poles;
        double gain;
    };
    // Takes the design by value, so the original stays as it is. A positive factor keeps real
    // roots real, pairs conjugate and the order of the roots, so the sections are grouped alike
    // while their coefficients differ.
    const auto scaled = [](Design d, double by) {
        for (Complex& p : d.poles)
            p *= by;
        for (Complex& z : d.zeros)
            z *= by;
        return d;
    };
    const Design powerAmp { { 0.0, 0.0 },
                            { -20.0, -90.0, -400.0, -1500.0, -6000.0, -2.0e4, -5.0e4, -9.0e4, -1.5e5 + 1.0e5 * i,
                              -1.5e5 - 1.0e5 * i },
                            1e40 };
    const Design toneStack { { -30.0, -900.0 + 400.0 * i, -900.0 - 400.0 * i },
                             { -200.0, -4000.0, -1500.0 + 8000.0 * i, -1500.0 - 8000.0 * i, -25.0 },
                             1e4 };
    // onePass is the result expected from processPair. It is false with wide vectors turned off,
    // even for equal shapes.
    struct Case
    {
        const char* name;
        Design a, b;
        bool wide, onePass;
    };
    const Case cases[] = {
        { "same shape", powerAmp, scaled(powerAmp, 1.07), true, true },
        { "same shape, tone stack", toneStack, scaled(toneStack, 0.93), true, true },
        { "same shape, two lanes", powerAmp, scaled(powerAmp, 1.07), false, false },
        { "other shapes", powerAmp, toneStack, true, false },
    };
    struct RestoreWide
    {
        ~RestoreWide() { SectionWavefront::allowWideVectors(true); }
    } restoreWide;
    for (const Case& c : cases)
    {
        SectionWavefront::allowWideVectors(c.wide);
        for (int block : { 1, 3, 64, 513 })
        {
            for (bool inPlace : { false, true })
            {
                SCOPED_TRACE(testing::Message() << c.name << ", block " << block << (inPlace ? " in place" : ""));
                using W = Wrapper<double, 10>;
                std::unique_ptr<W> a(makeWrapper<double, 10>(48000.0f, c.a.zeros, c.a.poles, c.a.gain));
                std::unique_ptr<W> b(makeWrapper<double, 10>(48000.0f, c.b.zeros, c.b.poles, c.b.gain));
                // These run each channel alone, sample by sample, and supply the expected output.
                std::unique_ptr<W> aAlone(makeWrapper<double, 10>(48000.0f, c.a.zeros, c.a.poles, c.a.gain));
                std::unique_ptr<W> bAlone(makeWrapper<double, 10>(48000.0f, c.b.zeros, c.b.poles, c.b.gain));
                {
                    // Fresh twins, thrown away: does the pair run as one pass?
                    std::unique_ptr<W> pa(makeWrapper<double, 10>(48000.0f, c.a.zeros, c.a.poles, c.a.gain));
                    std::unique_ptr<W> pb(makeWrapper<double, 10>(48000.0f, c.b.zeros, c.b.poles, c.b.gain));
                    // processPair needs sections it can change, while getSection returns them as
                    // const. The cast touches only these twins, so the states of a and b are not
                    // advanced.
                    std::vector<TBaseFilter<double>*> sa, sb;
                    for (int32 k = 0; k < pa->getNumSections(); ++k)
                        sa.push_back(const_cast<TBaseFilter<double>*>(&pa->getSection(k)));
                    for (int32 k = 0; k < pb->getNumSections(); ++k)
                        sb.push_back(const_cast<TBaseFilter<double>*>(&pb->getSection(k)));
                    const std::vector<double> in = testSignal(64);
                    std::vector<double> out(64);
                    // The sizes are compared first because processPair gets a single count for
                    // both arrays. The power amplifier has 9 sections and the tone stack 3, so
                    // that case stops here. Both channels may write to the same buffer, as only
                    // the return value is used.
                    EXPECT_EQ(sa.size() == sb.size()
                                  && SectionWavefront::processPair(sa.data(), sb.data(), static_cast<int>(sa.size()),
                                                                   in.data(), out.data(), in.data(), out.data(), 64),
                              c.onePass);
                }
                // The second channel gets another phase, so swapped or mixed channels would show
                // even between similar designs.
                const std::vector<double> xa = testSignal(2000), xb = testSignal(2000, 1.3);
                const std::vector<double> expectedA = runSamples(*aAlone, xa), expectedB = runSamples(*bAlone, xb);
                std::vector<double> ya(xa.size()), yb(xb.size()), workA = xa, workB = xb;
                for (size_t at = 0; at < xa.size(); at += static_cast<size_t>(block))
                {
                    const int32 count = static_cast<int32>(std::min(xa.size() - at, static_cast<size_t>(block)));
                    // Called on a with b as its partner, and the empty block has to leave the
                    // state of both as it was.
                    a->processBlockPair(*b, xa.data() + at, ya.data() + at, xb.data() + at, yb.data() + at, 0);
                    if (inPlace)
                        a->processBlockPair(*b, workA.data() + at, workA.data() + at, workB.data() + at,
                                            workB.data() + at, count);
                    else
                        a->processBlockPair(*b, xa.data() + at, ya.data() + at, xb.data() + at, yb.data() + at, count);
                }
                const std::vector<double>& gotA = inPlace ? workA : ya;
                const std::vector<double>& gotB = inPlace ? workB : yb;
                for (size_t k = 0; k < xa.size(); ++k)
                {
                    ASSERT_EQ(gotA[k], expectedA[k]) << "channel a, " << k;
                    ASSERT_EQ(gotB[k], expectedB[k]) << "channel b, " << k;
                }
            }
        }
    }
}
