#pragma once

#include "dsp/fft/BaseFFTProcessor.h"

#include <cstdint>

namespace Corvane
{

/** The real FFT behind the convolvers, the pitch detector and the spectrum
    processor (layouts in BaseFFTProcessor).

    A real transform of n samples runs as a complex transform of n/2 points on
    the even/odd sample pairs, followed by the split into the half spectrum.
    The complex transform is radix-4 decimation in frequency going forward
    (natural order in, bit-reversed out) and radix-4 decimation in time going
    back, so neither direction needs a separate reordering pass: the split
    reads the bit-reversed points directly and the inverse's merge writes
    them that way. The butterflies run two points per instruction where the
    processor has AVX, one otherwise, with the same arithmetic per point.

    Tables are built by setSize only; transforms allocate nothing. Every
    transform runs in the processor's own work buffer, so one processor
    serves one thread at a time. */
class OouraFFTProcessor : public BaseFFTProcessor
{
public:
    OouraFFTProcessor() = default;
    explicit OouraFFTProcessor(std::uint64_t n);
    OouraFFTProcessor(const OouraFFTProcessor& other);
    OouraFFTProcessor& operator=(const OouraFFTProcessor& other);
    ~OouraFFTProcessor() override;

    /** n is a power of two, at least 2. The same size again costs nothing. */
    void setSize(std::uint64_t n) override;
    std::uint64_t getSize() const noexcept { return size; }

    void performRealForwardTransform(const double* input, double* real, double* imaginary) override;
    void performRealForwardTransformInterleaved(const double* input, double* output) override;
    void performRealForwardTransformInPlace(double* buffer) override;
    void performRealForwardTransform(const float* input, float* real, float* imaginary) override;
    void performRealForwardTransformInterleaved(const float* input, float* output) override;
    void performRealForwardTransformInPlace(float* buffer) override;
    void performRealInverseTransform(double* output, const double* real, const double* imaginary) override;
    void performRealInverseTransform(float* output, const float* real, const float* imaginary) override;

    /** The forward transform of input[0 .. length) followed by zeros up to n;
        nothing past length is read. Where length is at most n/4 the first
        stage skips the zero quarters, with the same results. */
    void performRealForwardTransformZeroPadded(const double* input, std::uint64_t length, double* real,
                                               double* imaginary);
    /** The inverse transform, writing only output[0 .. length). Where length
        is at most n/4 the last stage works out that quarter alone, with the
        same results. */
    void performRealInverseTransformTruncated(double* output, std::uint64_t length, const double* real,
                                              const double* imaginary);

    /** Lets tests and diagnostics keep to the two-lane kernels on processors
        with AVX. Read by setSize; both kernels give the same results. */
    static void allowWideVectors(bool allowed) noexcept { wideVectorsAllowed = allowed; }

    /** Inverse of the double in-place forward transform: reads buffer[0 .. n]
        (buffer[1] is ignored) and writes the n samples into buffer[0 .. n-1]. */
    void performRealInverseTransformInPlace(double* buffer);

private:
    static constexpr int maxStages = 32;
    static inline bool wideVectorsAllowed = true;

    void release() noexcept;
    void buildTables();

    template <typename T> void forward(const T* input);
    template <typename Sink> void splitSpectrum(Sink&& sink) const;
    template <typename Source> void mergeSpectrum(Source&& source);
    template <typename T> void inverse(T* output) const;

    void complexForward() noexcept { forwardStagesFrom(numRadix4Stages - 1); }
    void complexInverse() noexcept { inverseStagesTo(numRadix4Stages); }
    void forwardStagesFrom(int firstStage) noexcept;
    void inverseStagesTo(int endStage) noexcept;

    std::uint64_t size = 0;
    std::uint32_t* bitReversal = nullptr; // bit-reversed position of each of the n/2 points
    double* stageTwiddles = nullptr;      // per radix-4 stage, w^j, w^2j, w^3j as {re, re} and {-im, im} arrays
    double* splitTwiddles = nullptr;      // e^(-2 pi i k/n) for k = 0 .. n/4, as {re, re, -im, im}
    double* work = nullptr;               // n doubles: the n/2 complex points
    float scale = 0.0f;                   // 2/n
    int numRadix4Stages = 0;
    bool hasRadix2Stage = false;
    bool useAvx = false;                  // the processor can run two points per instruction
    int stageOffset[maxStages] = {};      // into stageTwiddles, stage 0 the shortest
};

} // namespace Corvane
