/*
 * Checks a real-input FFT processor against a directly summed DFT, closed forms and its own
 * inverse, in double and float and in split, interleaved and in-place layouts. Split output
 * carries the imaginary sign of the e^(-i·angle) DFT, while interleaved output carries the
 * opposite one. The switch for four-lane kernels is static and so shared between processors; tests
 * that change it do so before constructing one and set it back to true afterwards. Further tests
 * cover copying, resizing, zero-padded input and truncated output.
 */
#include "dsp/fft/OouraFFTProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

using Corvane::OouraFFTProcessor;
using Corvane::test::uniformNoise;

namespace
{
using Spectrum = std::vector<std::complex<long double>>;

// X[k] by the defining sum, in long double with exact angle reduction.
std::complex<long double> directBin(const std::vector<double>& x, std::size_t k)
{
    const std::size_t n = x.size();
    // The table survives between calls and is rebuilt when the length changes, so checking many
    // bins of one signal computes its cosines and sines once.
    static std::vector<std::complex<long double>> roots;
    if (roots.size() != n)
    {
        roots.resize(n);
        for (std::size_t p = 0; p < n; ++p)
        {
            const long double angle = -2.0L * std::numbers::pi_v<long double> * static_cast<long double>(p) / static_cast<long double>(n);
            roots[p] = { std::cos(angle), std::sin(angle) };
        }
    }
    std::complex<long double> sum = 0;
    // Reducing j·k modulo n picks the equivalent angle below one turn: with n = 8, j = 3 and k = 3
    // the product 9 becomes entry 1.
    for (std::size_t j = 0; j < n; ++j)
        sum += static_cast<long double>(x[j]) * roots[(j * k) % n];
    return sum;
}

// Bins checked against the direct sum: all of them up to 4096 points, a spread
// of 64 (including both edges) above, where the direct sum gets slow.
std::vector<std::size_t> binsToCheck(std::size_t n)
{
    std::vector<std::size_t> bins;
    const std::size_t half = n / 2;
    if (n <= 4096)
    {
        for (std::size_t k = 0; k <= half; ++k)
            bins.push_back(k);
        return bins;
    }
    // Seeding with n makes the sampled bins the same on each run. Eight fixed bins come first and
    // 56 random ones follow, possibly with repeats. The modulus half + 1 lets the last bin, n/2,
    // be drawn too.
    std::mt19937 rng(static_cast<unsigned>(n));
    bins = { 0, 1, 2, 3, half - 1, half, half / 2, half / 2 + 1 };
    while (bins.size() < 64)
        bins.push_back(rng() % (half + 1));
    return bins;
}

// Rounding of an FFT grows with log2(n) and the signal's norm.
double tolerance(std::size_t n, double eps)
{
    // With eps 2.2e-16, 1024 points allow 8 · 2.2e-16 · 10 · 32, about 5.6e-13. The smallest size
    // tested, 2, has a logarithm of 1, so the tolerance does not vanish.
    return 8.0 * eps * std::log2(static_cast<double>(n)) * std::sqrt(static_cast<double>(n));
}

// Sizes, and whether the processor may use its four-lane kernels (where the
// machine has them) or must keep to the two-lane ones.
class FFTSizes : public ::testing::TestWithParam<std::tuple<std::size_t, bool>>
{
protected:
    // Runs before the test body, so the kernel choice is already made when the body constructs its
    // processor.
    void SetUp() override { OouraFFTProcessor::allowWideVectors(std::get<1>(GetParam())); }
    void TearDown() override { OouraFFTProcessor::allowWideVectors(true); }
};
} // namespace

TEST_P(FFTSizes, everyFormMatchesTheDirectDFT)
{
    const std::size_t n = std::get<0>(GetParam());
    const auto x = uniformNoise<double>(n, 1234u + static_cast<unsigned>(n));
    const std::vector<float> xf(x.begin(), x.end());

    OouraFFTProcessor fft(n);
    // Double outputs start at 7.0 so that a value the transform fails to write shows up.
    // Interleaved data needs n + 2 values for n/2 + 1 complex bins: 10 for n = 8. The in-place
    // buffer holds n samples on entry, and its last two values must be overwritten.
    std::vector<double> re(n / 2 + 1, 7.0), im(n / 2 + 1, 7.0), inter(n + 2, 7.0), inPlace(n + 2, 7.0);
    std::vector<float> ref_(n / 2 + 1), imf(n / 2 + 1), interf(n + 2), inPlacef(n + 2);
    fft.performRealForwardTransform(x.data(), re.data(), im.data());
    fft.performRealForwardTransformInterleaved(x.data(), inter.data());
    std::copy(x.begin(), x.end(), inPlace.begin());
    fft.performRealForwardTransformInPlace(inPlace.data());
    fft.performRealForwardTransform(xf.data(), ref_.data(), imf.data());
    fft.performRealForwardTransformInterleaved(xf.data(), interf.data());
    std::copy(xf.begin(), xf.end(), inPlacef.begin());
    fft.performRealForwardTransformInPlace(inPlacef.data());

    const std::size_t half = n / 2;
    const double tol = tolerance(n, 2.2e-16);
    // Float input is exact, so the float forms differ from the reference only by the final rounding to float.
    const double tolf = 2.0 * 6e-8 * std::sqrt(static_cast<double>(n)) + tol;
    for (std::size_t k : binsToCheck(n))
    {
        const auto X = directBin(x, k);
        const double xr = static_cast<double>(X.real());
        const double xi = static_cast<double>(X.imag());
        ASSERT_NEAR(re[k], xr, tol) << "bin " << k;
        // For real input the first and last bins are purely real, but the direct sum can leave
        // rounding residue there, so zero is the reference instead.
        ASSERT_NEAR(im[k], (k == 0 || k == half) ? 0.0 : xi, tol) << "bin " << k;
        ASSERT_NEAR(ref_[k], xr, tolf) << "bin " << k;
        ASSERT_NEAR(imf[k], (k == 0 || k == half) ? 0.0 : xi, tolf) << "bin " << k;
        if (k == 0 || k == half)
        {
            EXPECT_EQ(im[k], 0.0);
            // The interleaved edge bins are checked once after the loop, where their imaginary
            // slots must be exactly zero.
            continue;
        }
        ASSERT_NEAR(inter[2 * k], xr, tol) << "bin " << k;
        ASSERT_NEAR(inter[2 * k + 1], -xi, tol) << "bin " << k;
        ASSERT_NEAR(interf[2 * k], xr, tolf) << "bin " << k;
        ASSERT_NEAR(interf[2 * k + 1], -xi, tolf) << "bin " << k;
    }
    EXPECT_NEAR(inter[0], static_cast<double>(directBin(x, 0).real()), tol);
    EXPECT_NEAR(inter[n], static_cast<double>(directBin(x, half).real()), tol);
    EXPECT_EQ(inter[1], 0.0);
    EXPECT_EQ(inter[n + 1], 0.0);
    EXPECT_EQ(interf[1], 0.0f);
    EXPECT_EQ(interf[n + 1], 0.0f);
    // Exact equality of whole vectors also covers the bins that were not sampled at the larger
    // sizes.
    EXPECT_EQ(inPlace, inter);
    EXPECT_EQ(inPlacef, interf);
}

TEST_P(FFTSizes, inversesReturnTheInput)
{
    const std::size_t n = std::get<0>(GetParam());
    const auto x = uniformNoise<double>(n, 99u + static_cast<unsigned>(n));
    const std::vector<float> xf(x.begin(), x.end());
    OouraFFTProcessor fft(n);

    std::vector<double> re(n / 2 + 1), im(n / 2 + 1), back(n);
    fft.performRealForwardTransform(x.data(), re.data(), im.data());
    fft.performRealInverseTransform(back.data(), re.data(), im.data());

    std::vector<double> buffer(n + 2);
    std::copy(x.begin(), x.end(), buffer.begin());
    fft.performRealForwardTransformInPlace(buffer.data());
    const double keptN = buffer[n];
    // The inverse must ignore the imaginary part of the last bin and write no more than n samples.
    // The value 42 tests both: it would disturb the samples if used, and it must still be there
    // afterwards.
    buffer[n + 1] = 42.0;
    fft.performRealInverseTransformInPlace(buffer.data());

    std::vector<float> ref_(n / 2 + 1), imf(n / 2 + 1), backf(n);
    fft.performRealForwardTransform(xf.data(), ref_.data(), imf.data());
    fft.performRealInverseTransform(backf.data(), ref_.data(), imf.data());

    // Going forward and back returns to the scale of the samples, so the sqrt(n) factor is divided
    // out again; 1024 points leave about 1.8e-14.
    const double tol = tolerance(n, 2.2e-16) / std::sqrt(static_cast<double>(n));
    const double tolf = 1e-6 * std::log2(static_cast<double>(n)) + 1e-6;
    for (std::size_t j = 0; j < n; ++j)
    {
        ASSERT_NEAR(back[j], x[j], tol) << "sample " << j;
        ASSERT_NEAR(buffer[j], x[j], tol) << "sample " << j;
        ASSERT_NEAR(backf[j], xf[j], tolf) << "sample " << j;
    }
    EXPECT_EQ(buffer[n], keptN);
    EXPECT_EQ(buffer[n + 1], 42.0);
}

// Sixteen sizes times two kernel settings give 32 runs of each fixture test. Size 4096 is the
// largest with all its bins checked.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FFTSizes,
                         ::testing::Combine(::testing::Values<std::size_t>(2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048,
                                                                           4096, 8192, 16384, 32768, 65536),
                                            ::testing::Bool()));

// The inverse against its synthesis formula, on a spectrum that is not the
// transform of anything this processor produced.
TEST(OouraFFTProcessor, splitInverseMatchesTheSynthesisSumAndIgnoresTheEdgeImaginaries)
{
    for (std::size_t n : { 2u, 8u, 64u, 512u })
    {
        const auto re = uniformNoise<double>(n / 2 + 1, 5u);
        auto im = uniformNoise<double>(n / 2 + 1, 6u);
        // Non-zero imaginary parts at the two edges have no counterpart in a real signal; the
        // expected sum below leaves them out, so the transform has to as well.
        im[0] = 123.0;
        im[n / 2] = -77.0;

        OouraFFTProcessor fft(n);
        std::vector<double> out(n);
        fft.performRealInverseTransform(out.data(), re.data(), im.data());

        for (std::size_t j = 0; j < n; ++j)
        {
            // Bins 0 and n/2 occur once in the full spectrum, and the latter changes sign with the
            // parity of the sample. The inner bins stand for themselves and their conjugate
            // mirrors, hence the factor 2 below. For n = 2 the inner loop is empty and the outputs
            // are (re[0] + re[1])/2 and (re[0] - re[1])/2.
            long double sum = re[0] + re[n / 2] * ((j % 2) ? -1.0L : 1.0L);
            for (std::size_t k = 1; k < n / 2; ++k)
            {
                const long double angle = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>((j * k) % n) / static_cast<long double>(n);
                sum += 2.0L * (re[k] * std::cos(angle) - im[k] * std::sin(angle));
            }
            ASSERT_NEAR(out[j], static_cast<double>(sum / static_cast<long double>(n)), 1e-14 * static_cast<double>(n))
                << "n " << n << " sample " << j;
        }
    }
}

// The closed forms that fix the two sign conventions independently of any reference code.
TEST(OouraFFTProcessor, impulseConstantAndAlternatingInputsGiveTheirClosedForms)
{
    const std::size_t n = 16;
    OouraFFTProcessor fft(n);
    std::vector<double> x(n, 0.0), re(n / 2 + 1), im(n / 2 + 1), inter(n + 2);

    // An impulse at sample 1 rather than 0 gives the bins a phase, which exposes the sign. At k =
    // 4, s = sin(pi/2) = 1, so im[4] is -1 and inter[9] is +1.
    x[1] = 1.0;
    fft.performRealForwardTransform(x.data(), re.data(), im.data());
    fft.performRealForwardTransformInterleaved(x.data(), inter.data());
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        const double s = std::sin(2.0 * std::numbers::pi * static_cast<double>(k) / n);
        EXPECT_NEAR(im[k], -s, 1e-15);
        EXPECT_NEAR(inter[2 * k + 1], s, 1e-15);
    }

    std::fill(x.begin(), x.end(), 1.0);
    fft.performRealForwardTransformInterleaved(x.data(), inter.data());
    EXPECT_NEAR(inter[0], 16.0, 1e-14);
    EXPECT_EQ(inter[1], 0.0);
    for (std::size_t i = 2; i < n + 2; ++i)
        EXPECT_NEAR(inter[i], 0.0, 1e-14) << i;

    // Alternating signs put the whole sum of 16 into bin n/2, which is re[8] and inter[16].
    for (std::size_t j = 0; j < n; ++j)
        x[j] = (j % 2) ? -1.0 : 1.0;
    fft.performRealForwardTransform(x.data(), re.data(), im.data());
    fft.performRealForwardTransformInterleaved(x.data(), inter.data());
    EXPECT_NEAR(re[n / 2], 16.0, 1e-14);
    EXPECT_NEAR(inter[n], 16.0, 1e-14);
    EXPECT_NEAR(re[0], 0.0, 1e-14);
}

TEST(OouraFFTProcessor, resizingAndCopyingKeepEachProcessorWorking)
{
    OouraFFTProcessor fft;
    EXPECT_EQ(fft.getSize(), 0u);
    fft.setSize(8);
    fft.setSize(32);
    fft.setSize(32);
    EXPECT_EQ(fft.getSize(), 32u);

    OouraFFTProcessor copy(fft);
    // Starts at a different size, so the assignment has to replace the existing setup.
    OouraFFTProcessor assigned(4);
    assigned = fft;
    fft.setSize(8); // the copies own their tables

    const auto x = uniformNoise<double>(32, 3u);
    for (OouraFFTProcessor* p : { &copy, &assigned })
    {
        std::vector<double> re(17), im(17);
        p->performRealForwardTransform(x.data(), re.data(), im.data());
        for (std::size_t k = 0; k <= 16; ++k)
            EXPECT_NEAR(re[k], static_cast<double>(directBin(x, k).real()), 1e-13);
    }
}

// The padded forward and truncated inverse skip work on the zero quarters and
// the unwanted output: they must give exactly what the full transforms give,
// read nothing past the input's length and write nothing past the output's.
TEST(OouraFFTProcessor, zeroPaddedForwardAndTruncatedInverseMatchTheFullTransforms)
{
    // Lengths 1024 and 1025 straddle the quarter mark of 4096 points, and 4095 lies just under
    // that of 16384.
    const std::size_t cases[][2] = {
        // n, length: a quarter or less (the pruned stages), odd lengths, more than a quarter, all of it.
        { 4096, 1024 }, { 4096, 1023 }, { 4096, 1021 }, { 4096, 1 }, { 4096, 2 }, { 4096, 3 },
        { 16384, 2048 }, { 16384, 4095 }, { 4096, 1025 }, { 4096, 4096 }, { 32, 8 }, { 32, 5 }, { 8, 2 }, { 2, 1 },
    };
    for (const bool wide : { true, false })
    {
        OouraFFTProcessor::allowWideVectors(wide);
        for (const auto& c : cases)
        {
            const std::size_t n = c[0], length = c[1];
            OouraFFTProcessor fft(n);
            std::vector<double> padded = uniformNoise<double>(n, 7u + static_cast<unsigned>(length));
            std::fill(padded.begin() + static_cast<std::ptrdiff_t>(length), padded.end(), 0.0);
            // Garbage past length must not be read.
            std::vector<double> input(padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(length));
            // NaN spreads through arithmetic and never compares equal, so one stray read that
            // reaches the output fails the exact comparison below.
            input.resize(n, std::nan(""));

            std::vector<double> re(n / 2 + 1), im(n / 2 + 1), rePadded(n / 2 + 1), imPadded(n / 2 + 1);
            fft.performRealForwardTransform(padded.data(), re.data(), im.data());
            fft.performRealForwardTransformZeroPadded(input.data(), length, rePadded.data(), imPadded.data());
            for (std::size_t k = 0; k <= n / 2; ++k)
            {
                ASSERT_EQ(rePadded[k], re[k]) << "n " << n << " length " << length << " wide " << wide << " bin " << k;
                ASSERT_EQ(imPadded[k], im[k]) << "n " << n << " length " << length << " wide " << wide << " bin " << k;
            }

            // The output is allocated at full length and filled with 42 so that a write past
            // length can be seen.
            std::vector<double> full(n), truncated(n, 42.0);
            fft.performRealInverseTransform(full.data(), re.data(), im.data());
            fft.performRealInverseTransformTruncated(truncated.data(), length, re.data(), im.data());
            for (std::size_t j = 0; j < n; ++j)
                ASSERT_EQ(truncated[j], j < length ? full[j] : 42.0)
                    << "n " << n << " length " << length << " wide " << wide << " sample " << j;
        }
    }
    OouraFFTProcessor::allowWideVectors(true);
}

// The two-lane and four-lane kernels (butterflies, split and merge) must agree
// bit for bit, so results never depend on the machine.
TEST(OouraFFTProcessor, wideAndNarrowKernelsGiveTheSameResults)
{
    for (const std::size_t n : { 8u, 16u, 32u, 64u, 2048u, 4096u, 8192u })
    {
        const auto x = uniformNoise<double>(n, 3u + static_cast<unsigned>(n));
        std::vector<double> re[2], im[2], back[2];
        // The flag doubles as the array index: false fills slot 0 and true fills slot 1.
        for (const bool wide : { false, true })
        {
            OouraFFTProcessor::allowWideVectors(wide);
            OouraFFTProcessor fft(n);
            re[wide].resize(n / 2 + 1);
            im[wide].resize(n / 2 + 1);
            back[wide].resize(n);
            fft.performRealForwardTransform(x.data(), re[wide].data(), im[wide].data());
            fft.performRealInverseTransform(back[wide].data(), re[wide].data(), im[wide].data());
        }
        OouraFFTProcessor::allowWideVectors(true);
        EXPECT_EQ(re[1], re[0]) << n;
        EXPECT_EQ(im[1], im[0]) << n;
        EXPECT_EQ(back[1], back[0]) << n;
    }
}
