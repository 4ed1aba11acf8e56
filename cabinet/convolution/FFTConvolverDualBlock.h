#pragma once

#include "cabinet/convolution/FFTConvolver.h"
#include "dsp/fft/AlignedFloatBuffer.h"

#include <cstdint>

namespace Corvane
{

/** Zero-latency convolution with a long impulse response at the cost of a
    short one per call: a head stage with small partitions runs every call, a
    middle stage (also small partitions) whenever a small partition of input
    is complete, heard one large block later, and a tail stage with large
    partitions once per large block, heard two large blocks later. The sum is
    the exact convolution with the whole response.

    The tail stage runs through two virtual hooks so that a subclass may run
    it elsewhere; here it runs at once on the calling thread. */
template <typename T, int Channels>
class FFTConvolverDualBlock
{
    static_assert(sizeof(T) == sizeof(float) && Channels == 1, "single-precision mono convolution only");

public:
    /** Head and tail partitions 64 and 2048, holding the 64-sample unit impulse. */
    FFTConvolverDualBlock();
    FFTConvolverDualBlock(const FFTConvolverDualBlock& other);
    FFTConvolverDualBlock& operator=(const FFTConvolverDualBlock& other);
    virtual ~FFTConvolverDualBlock();

    /** Splits the response over the stages; h and T are the powers of two at
        or above the smaller and the larger block size. A block size of 0 only
        clears the history and keeps the previous partitioning. */
    void setup(int headBlockSize, int tailBlockSize, const float* samples, int length);

    /** Convolves n samples of any count; in and out may be the same buffer. */
    void process(const float* in, float* out, int n) noexcept;

    /** Forgets every input received so far. */
    void clearHistory() noexcept;

    std::int32_t getHeadBlockSize() const noexcept { return headBlockSize; }
    std::int32_t getTailBlockSize() const noexcept { return tailBlockSize; }
    std::int32_t getHeadLength() const noexcept { return headLength; }
    std::int32_t getMiddleLength() const noexcept { return middleLength; }
    std::int32_t getTailLength() const noexcept { return tailLength; }
    const FFTConvolver<T, Channels>& getHeadStage() const noexcept { return headStage; }
    const FFTConvolver<T, Channels>& getMiddleStage() const noexcept { return middleStage; }
    const FFTConvolver<T, Channels>& getTailStage() const noexcept { return tailStage; }

protected:
    /** The tail stage convolves T samples of tailJobInput into tailComputing. */
    virtual void runTailStage() noexcept;
    /** Returns once a tail stage run elsewhere has finished. */
    virtual void awaitTailStage() noexcept {}

private:
    void processPiece(const float* in, float* out, int n) noexcept;
    void clearStageBuffers() noexcept;
    void copyBuffers(const FFTConvolverDualBlock& other);

    FFTConvolver<T, Channels> headStage;
    FFTConvolver<T, Channels> middleStage;
    FFTConvolver<T, Channels> tailStage;
    AlignedFloatBuffer stageInput;
    AlignedFloatBuffer middleComputing;
    AlignedFloatBuffer tailComputing;
    AlignedFloatBuffer middleReady;
    AlignedFloatBuffer tailReady;
    AlignedFloatBuffer tailJobInput;
    std::int32_t headBlockSize = 0;
    std::int32_t tailBlockSize = 0;
    std::int32_t headLength = 0;
    std::int32_t middleLength = 0;
    std::int32_t tailLength = 0;
    std::int32_t stageFill = 0;
    std::int32_t readyPosition = 0;
    AlignedFloatBuffer inputCopy;
};

extern template class FFTConvolverDualBlock<float, 1>;

} // namespace Corvane
