#pragma once

#include "dsp/fft/AlignedBufferPair.h"
#include "dsp/fft/AlignedFloatBuffer.h"
#include "dsp/fft/OouraFFTProcessor.h"

#include <cstdint>

namespace Corvane
{

/** Zero-latency convolution with one impulse response: uniformly partitioned
    FFT convolution with overlap-add and a frequency-domain delay line.

    Every call produces output for every sample it receives: a partly filled
    input block is transformed as it stands, so calls of any size (one sample
    included) give the same output as whole blocks. The sum over the older
    partitions is formed once per block, at its first sample.

    Building, copying and setBlockSize (with prepareNow) allocate and
    transform the partitions; process allocates nothing. One thread at a
    time: the owner hands a prepared convolver over to the audio thread. */
template <typename T, int Channels>
class FFTConvolver
{
    static_assert(sizeof(T) == sizeof(float) && Channels == 1, "single-precision mono convolution only");

public:
    /** The 64-sample unit impulse at block size 64: passes its input unchanged. */
    FFTConvolver();

    /** Copies the response after trimming trailing samples below threshold
        (never below 64 samples), at the smallest power-of-two partition size
        not below blockSize. */
    FFTConvolver(const float* samples, int length, int blockSize, float threshold);

    /** Takes the other's response and block size; the history starts empty. */
    FFTConvolver(const FFTConvolver& other);
    FFTConvolver& operator=(const FFTConvolver& other);
    virtual ~FFTConvolver();

    /** B := the smallest power of two >= n; the input block and the overlap are cleared. */
    void setBlockSize(int n, bool prepareNow);

    /** Stores the response as given (no trimming) and prepares at the current B. */
    void setImpulseResponse(const float* samples, int count);

    /** Rebuilds the partitions and the history from the response and B. */
    void prepare();

    /** Convolves n samples; in and out may be the same buffer. */
    void process(const float* in, float* out, int n) noexcept;

    /** Forgets every input received so far: the output restarts from silence. */
    void clearHistory() noexcept;

    const float* getImpulseResponse() const noexcept { return impulseResponse.data; }
    std::int32_t getLength() const noexcept { return length; }
    std::int32_t getBlockSize() const noexcept { return blockSize; }
    std::int32_t getPartitionCount() const noexcept { return partitionCount; }

    /** The stored unit impulse of the default convolver. */
    static const float* unitImpulse() noexcept;
    static constexpr int unitImpulseLength = 64;

private:
    void release() noexcept;
    void assignResponse(const float* samples, int count);
    void releaseSpectra(AlignedBufferPair*& spectra, std::int32_t count) noexcept;
    AlignedBufferPair* makeSpectra(std::int32_t count);

    AlignedFloatBuffer impulseResponse;
    std::int32_t length = 0;
    std::int32_t blockSize = 0;
    std::int32_t fftSize = 0;
    std::int32_t partitionCount = 0;
    std::int32_t binCount = 0;
    std::int32_t ringIndex = 0;
    std::int32_t inputCount = 0;
    AlignedBufferPair* inputSpectra = nullptr;
    AlignedBufferPair* partitionSpectra = nullptr;
    std::int32_t spectraCount = 0;
    AlignedFloatBuffer timeBuffer;
    OouraFFTProcessor fft;
    AlignedBufferPair tailSum;
    AlignedBufferPair spectrum;
    AlignedFloatBuffer overlap;
    AlignedFloatBuffer inputBlock;
};

extern template class FFTConvolver<float, 1>;

} // namespace Corvane
