#pragma once

#include <cstdint>

namespace Corvane
{

/** Per-bin complex arithmetic of the convolvers on split spectra. count is a
    multiple of spectrumPadding; the arrays hold at least count floats. The
    processor's widest vectors are used where it has them. */
struct SpectrumArithmetic
{
    /** Split spectra are padded to this many floats, the pad kept at zero. */
    static constexpr std::int32_t spectrumPadding = 8;

    static std::int32_t paddedCount(std::int32_t bins) noexcept
    {
        return (bins + spectrumPadding - 1) / spectrumPadding * spectrumPadding;
    }

    /** acc += a x b. */
    static void multiplyAccumulate(const float* aRe, const float* aIm, const float* bRe, const float* bIm,
                                   float* accRe, float* accIm, std::int32_t count) noexcept;

    /** Lets tests keep to the four-float loop on processors with AVX; both give the same sums to rounding. */
    static void allowWideVectors(bool allowed) noexcept;

    /** out = acc + a x b. */
    static void multiplyAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm,
                            const float* accRe, const float* accIm, float* outRe, float* outIm,
                            std::int32_t count) noexcept;
};

} // namespace Corvane
