#pragma once

#include <cstdint>

namespace Corvane
{

/** Real-input FFT of a power-of-two size n.

    Spectrum layouts, with X[k] = sum x[j] e^(-2 pi i jk/n), k = 0 .. n/2:
    - split: real[k] = Re X[k], imaginary[k] = Im X[k] (n/2 + 1 values each);
    - interleaved and in place: out[2k] = Re X[k], out[2k+1] = -Im X[k] for
      0 < k < n/2, out[0] = X[0], out[1] = 0, out[n] = X[n/2], out[n+1] = 0.
    Inverse transforms undo the forward ones exactly (scaling included). */
class BaseFFTProcessor
{
public:
    virtual ~BaseFFTProcessor() = default;

    virtual void setSize(std::uint64_t n) = 0;

    virtual void performRealForwardTransform(const double* input, double* real, double* imaginary) = 0;
    virtual void performRealForwardTransformInterleaved(const double* input, double* output) = 0;
    virtual void performRealForwardTransformInPlace(double* buffer) = 0;
    virtual void performRealForwardTransform(const float* input, float* real, float* imaginary) = 0;
    virtual void performRealForwardTransformInterleaved(const float* input, float* output) = 0;
    virtual void performRealForwardTransformInPlace(float* buffer) = 0;
    virtual void performRealInverseTransform(double* output, const double* real, const double* imaginary) = 0;
    virtual void performRealInverseTransform(float* output, const float* real, const float* imaginary) = 0;
};

} // namespace Corvane
