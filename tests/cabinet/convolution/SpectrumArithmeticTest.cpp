/*
 * Runs the two complex multiply-add routines on seeded noise, with real and imaginary parts in
 * separate arrays, and compares them with double-precision products. Each pass first chooses the
 * wide or the narrow loop through a setting that is not tied to an object, so it stays in force
 * for later calls until changed.
 */
#include "cabinet/convolution/SpectrumArithmetic.h"
#include "cabinet/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

using namespace Corvane;
using namespace CabinetTest;

// Both the wide and the four-float loop against complex arithmetic in double.
TEST(SpectrumArithmetic, MultiplyAddMatchesComplexProducts)
{
    // The padded count must be a multiple of the padding and no smaller than the 1025 asked for,
    // so the loops can work in whole vectors.
    const int count = SpectrumArithmetic::paddedCount(1025);
    EXPECT_EQ(count % SpectrumArithmetic::spectrumPadding, 0);
    EXPECT_GE(count, 1025);
    const auto aRe = uniformNoise<float>(static_cast<std::size_t>(count), 1u), aIm = uniformNoise<float>(static_cast<std::size_t>(count), 2u);
    const auto bRe = uniformNoise<float>(static_cast<std::size_t>(count), 3u), bIm = uniformNoise<float>(static_cast<std::size_t>(count), 4u);
    const auto cRe = uniformNoise<float>(static_cast<std::size_t>(count), 5u), cIm = uniformNoise<float>(static_cast<std::size_t>(count), 6u);
    for (bool wide : { true, false })
    {
        SpectrumArithmetic::allowWideVectors(wide);
        std::vector<float> outRe(static_cast<std::size_t>(count)), outIm(static_cast<std::size_t>(count));
        SpectrumArithmetic::multiplyAdd(aRe.data(), aIm.data(), bRe.data(), bIm.data(), cRe.data(), cIm.data(),
                                        outRe.data(), outIm.data(), count);
        // The accumulating form adds onto its output, so it starts from copies of c and must then
        // equal c + a x b.
        std::vector<float> accRe(cRe), accIm(cIm);
        SpectrumArithmetic::multiplyAccumulate(aRe.data(), aIm.data(), bRe.data(), bIm.data(), accRe.data(),
                                               accIm.data(), count);
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
        {
            const std::complex<double> expected = std::complex<double>(cRe[k], cIm[k])
                                                  + std::complex<double>(aRe[k], aIm[k]) * std::complex<double>(bRe[k], bIm[k]);
            ASSERT_NEAR(outRe[k], expected.real(), 1e-6) << wide << " " << k;
            ASSERT_NEAR(outIm[k], expected.imag(), 1e-6) << wide << " " << k;
            // Exact equality: both routines must round alike, not just agree within a tolerance.
            ASSERT_EQ(accRe[k], outRe[k]);
            ASSERT_EQ(accIm[k], outIm[k]);
        }
    }
    // Wide vectors are switched back on for whatever runs next in this process.
    SpectrumArithmetic::allowWideVectors(true);
}
