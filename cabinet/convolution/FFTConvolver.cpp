/*
 * Convolves a mono stream with one impulse response by cutting the response into partitions of B
 * samples and multiplying spectra of 2B points. Constructors, assignment and setters store a block
 * size and a response; prepare() then transforms the partitions and builds the input history, and
 * process() depends on that having run. The history is a ring of input spectra, one per partition,
 * with ringIndex at the block being filled. The second half of each finished block's result waits
 * in overlap for the next block. Buffers are freed by hand through release() and the helpers.
 */
#include "cabinet/convolution/FFTConvolver.h"

#include "cabinet/convolution/SpectrumArithmetic.h"
#include "core/memory/AlignedMemory.h"
#include "core/misc/Assert.h"
#include "core/misc/PowerOfTwo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Corvane
{
namespace
{
constexpr int defaultBlockSize = 64;
// Responses this short are kept whole; trimming never goes below it either.
constexpr int minimumKeptLength = 64;

struct UnitImpulseTable
{
    // Elements without an initialiser are zero, so the table is a one followed by 63 zeros.
    float samples[minimumKeptLength] = { 1.0f };
};

const UnitImpulseTable unitImpulseTable;

// Trailing samples below the threshold are dropped; a NaN stops the trimming.
int trimmedLength(const float* samples, int length, float threshold) noexcept
{
    if (length < minimumKeptLength + 1)
        return length;
    // The comparison below is strict, so a threshold of 0 trims nothing. With 0.001, a 100-sample
    // response of which just the last 20 samples are 0.0001 is cut to 80. The sign of the
    // threshold does not matter.
    const float limit = std::fabs(threshold);
    int kept = length;
    while (kept > minimumKeptLength && limit > std::fabs(samples[kept - 1]))
        --kept;
    return kept;
}

// The pair must not own buffers on entry, because its pointers are overwritten. The buffers hold
// the padded count, not just the bins, since process() runs the spectrum arithmetic over that
// padded count. If one of the two allocations fails, the other is freed before the throw.
void allocatePair(AlignedBufferPair& pair, std::int32_t bins)
{
    const auto padded = static_cast<std::size_t>(SpectrumArithmetic::paddedCount(bins));
    pair.real = allocateAligned<float>(padded);
    pair.imaginary = allocateAligned<float>(padded);
    pair.size = bins;
    if (pair.real == nullptr || pair.imaginary == nullptr)
    {
        freeAlignedBufferPair(pair);
        throw std::bad_alloc();
    }
}

void zeroPair(AlignedBufferPair& pair) noexcept
{
    const auto bytes = static_cast<std::size_t>(SpectrumArithmetic::paddedCount(pair.size)) * sizeof(float);
    if (pair.real != nullptr)
        std::memset(pair.real, 0, bytes);
    if (pair.imaginary != nullptr)
        std::memset(pair.imaginary, 0, bytes);
}

// Keeps the common bins and zeroes the rest; the same count does nothing.
void resizePair(AlignedBufferPair& pair, std::int32_t bins)
{
    if (pair.size == bins && pair.real != nullptr)
        return;
    // The new pair is allocated before the old one is freed, so a failed allocation leaves the
    // caller's pair untouched.
    AlignedBufferPair fresh;
    allocatePair(fresh, bins);
    const std::int32_t kept = std::min(pair.size, bins);
    if (kept > 0 && pair.real != nullptr)
    {
        std::memcpy(fresh.real, pair.real, static_cast<std::size_t>(kept) * sizeof(float));
        std::memcpy(fresh.imaginary, pair.imaginary, static_cast<std::size_t>(kept) * sizeof(float));
    }
    freeAlignedBufferPair(pair);
    pair = fresh;
}

} // namespace

template <typename T, int Channels>
const float* FFTConvolver<T, Channels>::unitImpulse() noexcept
{
    return unitImpulseTable.samples;
}

template <typename T, int Channels>
FFTConvolver<T, Channels>::FFTConvolver() : FFTConvolver(unitImpulseTable.samples, minimumKeptLength, defaultBlockSize, 0.0f)
{
}

template <typename T, int Channels>
FFTConvolver<T, Channels>::FFTConvolver(const float* samples, int count, int n, float threshold)
{
    // A constructor that throws gets no destructor call, so what was allocated up to then has to
    // be released here. Block size and response are both stored before the single prepare(), which
    // needs the two together.
    try
    {
        setBlockSize(n, false);
        assignResponse(samples, samples != nullptr ? trimmedLength(samples, count, threshold) : 0);
        prepare();
    }
    catch (...)
    {
        release();
        throw;
    }
}

template <typename T, int Channels>
FFTConvolver<T, Channels>::FFTConvolver(const FFTConvolver& other)
{
    try
    {
        setBlockSize(other.blockSize, false);
        assignResponse(other.impulseResponse.data, other.length);
        prepare();
    }
    catch (...)
    {
        release();
        throw;
    }
}

template <typename T, int Channels>
FFTConvolver<T, Channels>& FFTConvolver<T, Channels>::operator=(const FFTConvolver& other)
{
    if (this == &other)
        return *this;
    // No release() is needed if this throws: the object is already constructed, and its destructor
    // still frees what it holds.
    setBlockSize(other.blockSize, false);
    assignResponse(other.impulseResponse.data, other.length);
    prepare();
    zeroAlignedFloatBuffer(overlap);
    return *this;
}

template <typename T, int Channels>
FFTConvolver<T, Channels>::~FFTConvolver()
{
    release();
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::release() noexcept
{
    // The count says how many pairs each array holds, so it is reset only after both arrays are
    // gone. partitionCount keeps its value, which is why process() must not follow a release().
    releaseSpectra(inputSpectra, spectraCount);
    releaseSpectra(partitionSpectra, spectraCount);
    spectraCount = 0;
    resizeAlignedFloatBuffer(timeBuffer, 0);
    resizeAlignedFloatBuffer(overlap, 0);
    resizeAlignedFloatBuffer(inputBlock, 0);
    resizeAlignedFloatBuffer(impulseResponse, 0);
    freeAlignedBufferPair(spectrum);
    freeAlignedBufferPair(tailSum);
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::setBlockSize(int n, bool prepareNow)
{
    CORVANE_ASSERT(n >= 1);
    // A request for 100 becomes 128. With prepareNow false the spectra still match the old size,
    // so prepare() has to run before the next process().
    blockSize = PowerOfTwo::atLeast(std::max(n, 1));
    resizeAlignedFloatBufferOrThrow(overlap, blockSize);
    resizeAlignedFloatBufferOrThrow(inputBlock, blockSize);
    zeroAlignedFloatBuffer(overlap);
    zeroAlignedFloatBuffer(inputBlock);
    if (prepareNow)
        prepare();
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::setImpulseResponse(const float* samples, int count)
{
    assignResponse(samples, count);
    prepare();
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::assignResponse(const float* samples, int count)
{
    // An empty response (a caller outside the contract) convolves to silence.
    const int stored = std::max(count, 1);
    // Storing the buffer onto itself at the same length would change nothing, so the allocation
    // and copy are skipped.
    if (samples == impulseResponse.data && stored == length)
        return;
    // Copying into a new buffer before freeing the old one lets samples point into the current
    // response, and keeps that response if the allocation throws. The member then takes over the
    // new buffer.
    AlignedFloatBuffer fresh;
    resizeAlignedFloatBufferOrThrow(fresh, stored);
    if (count > 0)
        std::memcpy(fresh.data, samples, static_cast<std::size_t>(count) * sizeof(float));
    resizeAlignedFloatBuffer(impulseResponse, 0);
    impulseResponse = fresh;
    length = stored;
}

template <typename T, int Channels>
AlignedBufferPair* FFTConvolver<T, Channels>::makeSpectra(std::int32_t count)
{
    auto* spectra = new AlignedBufferPair[static_cast<std::size_t>(count)];
    try
    {
        for (std::int32_t i = 0; i < count; ++i)
            allocatePair(spectra[i], binCount);
    }
    catch (...)
    {
        // Walks the whole array, including pairs the loop had not reached, so a
        // default-constructed pair must be harmless to free.
        releaseSpectra(spectra, count);
        throw;
    }
    return spectra;
}

// Takes the pointer by reference and nulls it, so a repeated call, or one for an array that was
// never made, does nothing.
template <typename T, int Channels>
void FFTConvolver<T, Channels>::releaseSpectra(AlignedBufferPair*& spectra, std::int32_t count) noexcept
{
    if (spectra == nullptr)
        return;
    for (std::int32_t i = 0; i < count; ++i)
        freeAlignedBufferPair(spectra[i]);
    delete[] spectra;
    spectra = nullptr;
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::prepare()
{
    fftSize = 2 * blockSize;
    // Rounds up so that a short last piece gets its own partition: 100 samples at B = 64 give 2
    // partitions, of 64 and 36 samples.
    const auto partitions = static_cast<std::int32_t>(std::ceil(static_cast<float>(length) / static_cast<float>(blockSize)));
    // A real transform of 2B points has B + 1 distinct bins, for example 65 for 128 points.
    const std::int32_t bins = blockSize + 1;

    // Built aside first, so that a failed allocation leaves the convolver as it was.
    const std::int32_t oldBins = binCount;
    // makeSpectra() reads binCount for the size of its pairs, so it must be set first and put back
    // if something throws.
    binCount = bins;
    AlignedBufferPair* newInputs = nullptr;
    AlignedBufferPair* newPartitions = nullptr;
    try
    {
        newInputs = makeSpectra(partitions);
        newPartitions = makeSpectra(partitions);
        resizeAlignedFloatBufferOrThrow(timeBuffer, fftSize);
        resizePair(tailSum, bins);
        resizePair(spectrum, bins);
    }
    catch (...)
    {
        releaseSpectra(newInputs, partitions);
        releaseSpectra(newPartitions, partitions);
        binCount = oldBins;
        throw;
    }

    // The old arrays are freed with the old spectraCount, before it is replaced; the new count may
    // differ.
    releaseSpectra(inputSpectra, spectraCount);
    releaseSpectra(partitionSpectra, spectraCount);
    inputSpectra = newInputs;
    partitionSpectra = newPartitions;
    spectraCount = partitions;
    partitionCount = partitions;

    fft.setSize(static_cast<std::uint64_t>(fftSize));
    for (std::int32_t i = 0; i < partitions; ++i)
    {
        // The upper half must be zero, as must the space after a short last partition. B samples
        // convolved with B samples give 2B - 1, which then fits the transform without wrapping
        // round.
        zeroAlignedFloatBuffer(timeBuffer);
        const std::int32_t start = i * blockSize;
        const std::int32_t end = std::min(length, start + blockSize);
        std::memcpy(timeBuffer.data, impulseResponse.data + start, static_cast<std::size_t>(end - start) * sizeof(float));
        fft.performRealForwardTransform(timeBuffer.data, partitionSpectra[i].real, partitionSpectra[i].imaginary);
    }
    zeroAlignedFloatBuffer(timeBuffer);
    ringIndex = 0;
    inputCount = 0;
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::clearHistory() noexcept
{
    // The partition spectra stay, so process() can continue without another prepare().
    for (std::int32_t i = 0; i < spectraCount; ++i)
        zeroPair(inputSpectra[i]);
    zeroAlignedFloatBuffer(overlap);
    zeroAlignedFloatBuffer(inputBlock);
    inputCount = 0;
    ringIndex = 0;
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::process(const float* in, float* out, int n) noexcept
{
    if (n <= 0 || partitionCount <= 0)
        return;
    const std::int32_t B = blockSize;
    const std::int32_t P = partitionCount;
    const std::int32_t padded = SpectrumArithmetic::paddedCount(binCount);
    float* time = timeBuffer.data;

    int done = 0;
    while (done < n)
    {
        const std::int32_t c = inputCount;
        // Stops at the block boundary. With B = 64, 50 samples waiting and n = 30, the first pass
        // takes 14 and completes the block, the second takes 16.
        const std::int32_t k = std::min<std::int32_t>(n - done, B - c);

        // The input is saved before any output of this pass is written, which is what allows in
        // and out to be the same buffer.
        std::memcpy(inputBlock.data + c, in + done, static_cast<std::size_t>(k) * sizeof(float));
        std::memcpy(time, inputBlock.data, static_cast<std::size_t>(B) * sizeof(float));
        std::memset(time + B, 0, static_cast<std::size_t>(B) * sizeof(float));
        // Each pass over an unfinished block overwrites the same ring slot with the spectrum of
        // all its samples so far; the slot is final once the block is full.
        AlignedBufferPair& current = inputSpectra[ringIndex];
        fft.performRealForwardTransform(time, current.real, current.imaginary);

        // Older spectra do not change while a block fills, so their sum is formed at its first
        // sample and reused by later calls.
        if (c == 0)
        {
            std::memset(tailSum.real, 0, static_cast<std::size_t>(padded) * sizeof(float));
            std::memset(tailSum.imaginary, 0, static_cast<std::size_t>(padded) * sizeof(float));
            for (std::int32_t j = 1; j < P; ++j)
            {
                // ringIndex steps downwards, so the block from j blocks ago lies j slots above it.
                // With P = 3 and ringIndex = 2, j = 1 wraps to slot 0, the previous block.
                std::int32_t slot = ringIndex + j;
                if (slot >= P)
                    slot -= P;
                const AlignedBufferPair& h = partitionSpectra[j];
                const AlignedBufferPair& x = inputSpectra[slot];
                SpectrumArithmetic::multiplyAccumulate(h.real, h.imaginary, x.real, x.imaginary, tailSum.real,
                                                       tailSum.imaginary, padded);
            }
        }

        const AlignedBufferPair& h0 = partitionSpectra[0];
        // The result goes to a separate spectrum because tailSum must survive for the remaining
        // passes of this block.
        SpectrumArithmetic::multiplyAdd(h0.real, h0.imaginary, current.real, current.imaginary, tailSum.real,
                                        tailSum.imaginary, spectrum.real, spectrum.imaginary, padded);
        fft.performRealInverseTransform(time, spectrum.real, spectrum.imaginary);

        // Samples c to c + k - 1 are already final: input still to come stands as zeros and can
        // only affect later output. Adding the previous block's second half completes them.
        const float* previous = overlap.data;
        for (std::int32_t m = 0; m < k; ++m)
            out[done + m] = time[c + m] + previous[c + m];

        inputCount += k;
        done += k;
        if (inputCount == B)
        {
            // Samples not yet received must read as zero when the next block is transformed partly
            // filled.
            std::memset(inputBlock.data, 0, static_cast<std::size_t>(B) * sizeof(float));
            inputCount = 0;
            // The second half is kept only now, because it depends on every sample of the block.
            std::memcpy(overlap.data, time + B, static_cast<std::size_t>(B) * sizeof(float));
            ringIndex = ringIndex == 0 ? P - 1 : ringIndex - 1;
        }
    }
}

// The header declares this instantiation extern, so the member definitions callers link against
// are generated here.
template class FFTConvolver<float, 1>;

} // namespace Corvane
