/*
 * Splits a long impulse response into three consecutive pieces and sums their convolutions, each
 * piece played as late as its offset in the response demands. setup() sizes the stages and
 * buffers, and a stage buffer of size 0 marks a stage as inactive. process() cuts calls into
 * pieces for processPiece(), which runs the head at once, collects input in stageInput, and fills
 * "computing" buffers that are swapped with the "ready" ones at large-block boundaries. stageFill
 * and readyPosition advance and reset together within a large block.
 */
#include "cabinet/convolution/FFTConvolverDualBlock.h"

#include "core/misc/PowerOfTwo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Corvane
{
namespace
{
void copyContents(AlignedFloatBuffer& to, const AlignedFloatBuffer& from)
{
    // An empty source still resizes the target to 0, which matters because sizes tell which stages
    // are active.
    resizeAlignedFloatBufferOrThrow(to, from.size);
    if (from.size > 0)
        std::memcpy(to.data, from.data, static_cast<std::size_t>(from.size) * sizeof(float));
}

constexpr int defaultHeadBlockSize = 64;
constexpr int defaultTailBlockSize = 2048;
} // namespace

template <typename T, int Channels>
FFTConvolverDualBlock<T, Channels>::FFTConvolverDualBlock()
{
    resizeAlignedFloatBufferOrThrow(inputCopy, defaultHeadBlockSize);
    setup(defaultHeadBlockSize, defaultTailBlockSize, FFTConvolver<T, Channels>::unitImpulse(),
          FFTConvolver<T, Channels>::unitImpulseLength);
}

template <typename T, int Channels>
FFTConvolverDualBlock<T, Channels>::FFTConvolverDualBlock(const FFTConvolverDualBlock& other)
    : headStage(other.headStage), middleStage(other.middleStage), tailStage(other.tailStage)
{
    copyBuffers(other);
}

template <typename T, int Channels>
FFTConvolverDualBlock<T, Channels>& FFTConvolverDualBlock<T, Channels>::operator=(const FFTConvolverDualBlock& other)
{
    if (this == &other)
        return *this;
    headStage = other.headStage;
    middleStage = other.middleStage;
    tailStage = other.tailStage;
    copyBuffers(other);
    return *this;
}

template <typename T, int Channels>
FFTConvolverDualBlock<T, Channels>::~FFTConvolverDualBlock()
{
    // The three stages free their own memory; only the buffers held directly here are released by
    // hand.
    for (AlignedFloatBuffer* b : { &inputCopy, &stageInput, &middleComputing, &tailComputing, &middleReady,
                                   &tailReady, &tailJobInput })
        resizeAlignedFloatBuffer(*b, 0);
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::copyBuffers(const FFTConvolverDualBlock& other)
{
    copyContents(stageInput, other.stageInput);
    copyContents(middleComputing, other.middleComputing);
    copyContents(tailComputing, other.tailComputing);
    copyContents(middleReady, other.middleReady);
    copyContents(tailReady, other.tailReady);
    copyContents(tailJobInput, other.tailJobInput);
    copyContents(inputCopy, other.inputCopy);
    headBlockSize = other.headBlockSize;
    tailBlockSize = other.tailBlockSize;
    headLength = other.headLength;
    middleLength = other.middleLength;
    tailLength = other.tailLength;
    stageFill = other.stageFill;
    readyPosition = other.readyPosition;
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::clearStageBuffers() noexcept
{
    // The computing buffers must be cleared along with the ready ones: the first tail swap happens
    // before any tail result exists and has to bring in silence.
    for (AlignedFloatBuffer* b : { &stageInput, &middleComputing, &tailComputing, &middleReady, &tailReady,
                                   &tailJobInput })
        zeroAlignedFloatBuffer(*b);
    stageFill = 0;
    readyPosition = 0;
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::clearHistory() noexcept
{
    headStage.clearHistory();
    middleStage.clearHistory();
    tailStage.clearHistory();
    clearStageBuffers();
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::setup(int a, int b, const float* samples, int L)
{
    // The history is cleared before the early return, so a block size of 0 still has this effect.
    clearHistory();
    if (a == 0 || b == 0)
        return;
    a = std::max(a, 1);
    b = std::max(b, 1);
    L = samples != nullptr ? std::max(L, 0) : 0;
    const std::int32_t h = PowerOfTwo::atLeast(std::min(a, b));
    const std::int32_t T_ = PowerOfTwo::atLeast(std::max(a, b));

    // The head covers the first T_ samples, the middle up to T_ more, and the tail the rest. With
    // h = 64, T_ = 2048 and L = 10000 that is 2048, 2048 and 5904 samples, in 32, 32 and 3
    // partitions.
    const std::int32_t head = std::min(L, T_);
    // Passing false avoids preparing twice, since setImpulseResponse() prepares at the new size
    // anyway.
    headStage.setBlockSize(h, false);
    headStage.setImpulseResponse(samples, head);
    // Grows but does not shrink here. Its size also sets the piece length in process().
    if (inputCopy.size < std::max(h, T_))
        resizeAlignedFloatBufferOrThrow(inputCopy, std::max(h, T_));

    std::int32_t middle = 0;
    if (L > head)
    {
        middle = std::min(L - head, head);
        middleStage.setBlockSize(h, false);
        middleStage.setImpulseResponse(samples + head, middle);
        resizeAlignedFloatBufferOrThrow(middleComputing, T_);
        resizeAlignedFloatBufferOrThrow(middleReady, T_);
    }
    else
    {
        // Size 0 switches the stage off in processPiece(); the stage object itself keeps its
        // earlier response, unused.
        resizeAlignedFloatBufferOrThrow(middleComputing, 0);
        resizeAlignedFloatBufferOrThrow(middleReady, 0);
    }

    std::int32_t tail = 0;
    if (L > head + middle)
    {
        tail = L - head - middle;
        tailStage.setBlockSize(T_, false);
        tailStage.setImpulseResponse(samples + head + middle, tail);
        resizeAlignedFloatBufferOrThrow(tailComputing, T_);
        resizeAlignedFloatBufferOrThrow(tailReady, T_);
        resizeAlignedFloatBufferOrThrow(tailJobInput, T_);
    }
    else
    {
        resizeAlignedFloatBufferOrThrow(tailComputing, 0);
        resizeAlignedFloatBufferOrThrow(tailReady, 0);
        resizeAlignedFloatBufferOrThrow(tailJobInput, 0);
    }

    // Without a middle or tail there is nothing to collect input for, and size 0 makes
    // processPiece() return right after the head.
    resizeAlignedFloatBufferOrThrow(stageInput, middleReady.size > 0 || tailReady.size > 0 ? T_ : 0);
    clearStageBuffers();
    headBlockSize = h;
    tailBlockSize = T_;
    headLength = head;
    middleLength = middle;
    tailLength = tail;
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::runTailStage() noexcept
{
    // Exactly one full partition of the tail stage per run, so its input block starts empty each
    // time.
    tailStage.process(tailJobInput.data, tailComputing.data, tailBlockSize);
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::process(const float* in, float* out, int n) noexcept
{
    // Calls longer than the input copy run in pieces that fit it.
    const int piece = std::max<int>(inputCopy.size, 1);
    for (int done = 0; done < n; done += piece)
        processPiece(in + done, out + done, std::min(piece, n - done));
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::processPiece(const float* in, float* out, int n) noexcept
{
    // The head stage may overwrite the input when in and out are the same buffer, so the later
    // stages read this copy.
    std::memcpy(inputCopy.data, in, static_cast<std::size_t>(n) * sizeof(float));
    headStage.process(in, out, n);
    if (stageInput.size == 0 || n <= 0)
        return;

    const std::int32_t h = headBlockSize;
    const std::int32_t T_ = tailBlockSize;
    const bool middleActive = middleReady.size > 0;
    const bool tailActive = tailReady.size > 0;
    int done = 0;
    while (done < n)
    {
        // Stops at each small-block boundary, so the middle stage gets whole blocks. T_ is a
        // multiple of h, so no step crosses a large block either. With h = 64, stageFill = 100 and
        // n = 200 the steps are 28, 64, 64 and 44.
        const std::int32_t k = std::min<std::int32_t>(n - done, h - (stageFill % h));
        // The ready buffers are read before any swap below, as these samples still belong to the
        // current large block.
        if (middleActive)
            for (std::int32_t m = 0; m < k; ++m)
                out[done + m] += middleReady.data[readyPosition + m];
        if (tailActive)
            for (std::int32_t m = 0; m < k; ++m)
                out[done + m] += tailReady.data[readyPosition + m];
        readyPosition += k;

        std::memcpy(stageInput.data + stageFill, inputCopy.data + done, static_cast<std::size_t>(k) * sizeof(float));
        stageFill += k;

        if (middleActive && stageFill % h == 0)
        {
            const std::int32_t at = stageFill - h;
            middleStage.process(stageInput.data + at, middleComputing.data + at, h);
            // The last small block completes the buffer exactly at the large-block end. Swapped in
            // now, it is heard T_ samples after its input, matching the middle piece's offset of
            // T_ in the response.
            if (stageFill == T_)
                std::swap(middleReady, middleComputing);
        }
        if (tailActive && stageFill == T_ && tailJobInput.size == T_ && tailComputing.size == T_)
        {
            // A subclass may still be writing tailComputing, so the run must have finished before
            // the buffers are swapped and the job input is overwritten.
            awaitTailStage();
            // Brings in the result of the previous large block, before the run below starts on the
            // block just completed. Input from block 0 is computed at its end, swapped in at the
            // end of block 1 and heard in block 2: a delay of 2 * T_, the tail's offset.
            std::swap(tailReady, tailComputing);
            // The job gets its own copy because stageInput starts refilling with the next block
            // while a run elsewhere may still be reading.
            std::memcpy(tailJobInput.data, stageInput.data, static_cast<std::size_t>(T_) * sizeof(float));
            runTailStage();
        }
        if (stageFill == T_)
        {
            stageFill = 0;
            readyPosition = 0;
        }
        done += k;
    }
}

// Generates the code for the instantiation that the header declares extern.
template class FFTConvolverDualBlock<float, 1>;

} // namespace Corvane
