/*
 * Runs a windowed overlap-add transform chain around a subclass's spectral processing. process
 * cuts the stream into hops; each full hop enters the input history, the latest frame is windowed
 * and transformed, processSpectrum fills the output spectrum, and the inverse transform is
 * windowed again and added to the running output. All sizes follow from frame length, hop and
 * transform factor, which change only with the rate factor. A rate change that alters them
 * rebuilds the buffers before the subclass is told.
 */
#include "dsp/transposer/FrequencySpectrumProcessor.h"

#include "core/memory/AlignedMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Corvane
{
template <typename T>
FrequencySpectrumProcessor<T>::FrequencySpectrumProcessor(int32 frameLength_, int32 hop_, int32 transformFactor_,
                                                          float sampleRate_)
    : sampleRate(sampleRate_),
      rateFactor(rateFactorFor(sampleRate_)),
      frameLength(frameLength_ * rateFactor),
      hop(hop_ * rateFactor),
      transformFactor(transformFactor_ * rateFactor),
      overlap(frameLength_ / hop_)
{
    // sizesChanged is not called from here, as a subclass does not exist yet during this
    // constructor; it has to size its own state when it is built.
    resize();
}

template <typename T>
FrequencySpectrumProcessor<T>::~FrequencySpectrumProcessor()
{
    releaseFrameBuffers();
}

template <typename T>
int32 FrequencySpectrumProcessor<T>::rateFactorFor(float fs) noexcept
{
    const int32 wanted = std::max<int32>(1, static_cast<int32>(fs / 44100.0f));
    int32 factor = 1;
    // Rates are truncated to multiples of 44100 and then rounded up to a power of two: 48000 gives
    // 1, 96000 gives 2, and 132300, three times the base, gives 4.
    while (factor < wanted)
        factor *= 2;
    return factor;
}

template <typename T>
void FrequencySpectrumProcessor<T>::releaseFrameBuffers() noexcept
{
    freeAligned(frame);
    freeAligned(analysisWindow);
    freeAligned(synthesisWindow);
    freeAligned(inputSpectrum.re);
    freeAligned(inputSpectrum.im);
    freeAligned(outputSpectrum.re);
    freeAligned(outputSpectrum.im);
    frame = analysisWindow = synthesisWindow = nullptr;
    inputSpectrum = Spectrum {};
    outputSpectrum = Spectrum {};
}

template <typename T>
void FrequencySpectrumProcessor<T>::resize()
{
    // Frame length and transform factor both carry the rate factor, so the transform grows with
    // its square: doubling the factor makes it four times as long.
    const int32 n = frameLength * transformFactor;
    bins = n / 2 + 1;
    overlap = frameLength / hop;
    fft.setSize(static_cast<std::uint64_t>(n));
    hopFifo.setHop(hop);
    overlapAdd.resize(frameLength, hop, transformFactor);

    releaseFrameBuffers();
    frame = allocateAligned<T>(static_cast<std::size_t>(n));
    analysisWindow = allocateAligned<T>(static_cast<std::size_t>(frameLength));
    synthesisWindow = allocateAligned<T>(static_cast<std::size_t>(frameLength));
    for (Spectrum* s : { &inputSpectrum, &outputSpectrum })
    {
        s->re = allocateAligned<T>(static_cast<std::size_t>(bins));
        s->im = allocateAligned<T>(static_cast<std::size_t>(bins));
        s->length = bins;
    }

    const double twoPi = 2.0 * 3.14159265358979323846;
    for (int32 j = 0; j < frameLength; ++j)
    {
        const T w = static_cast<T>((1.0 - std::cos(twoPi * j / (frameLength - 1))) / 2.0);
        analysisWindow[j] = w;
        synthesisWindow[j] = w;
    }

    // Scale the synthesis window so that the overlapped products of the two
    // windows sum to one at every position of a hop.
    std::vector<double> sums(static_cast<std::size_t>(hop), 0.0);
    // Positions j, j + hop, j + 2 hop and so on overlap in the output, so their window products
    // share one sum. With four overlapping Hann frames each sum is about 1.5, and the synthesis
    // window is divided by it.
    for (int32 j = 0; j < frameLength; ++j)
        sums[static_cast<std::size_t>(j % hop)] += static_cast<double>(analysisWindow[j]) * synthesisWindow[j];
    for (int32 j = 0; j < frameLength; ++j)
    {
        const double s = sums[static_cast<std::size_t>(j % hop)];
        // A sum can be zero where only a zero end of the window covers a position, as when the hop
        // equals the frame length.
        synthesisWindow[j] = s > 0.0 ? static_cast<T>(synthesisWindow[j] / s) : T(0);
    }
}

template <typename T>
void FrequencySpectrumProcessor<T>::setSampleRate(float fs)
{
    if (fs == sampleRate)
        return;
    sampleRate = fs;
    const int32 newFactor = rateFactorFor(fs);
    if (newFactor != rateFactor)
    {
        // The sizes are multiples of the old factor, so dividing first is exact and recovers the
        // size at 44.1 kHz.
        const int32 newFrame = frameLength / rateFactor * newFactor;
        const int32 newHop = hop / rateFactor * newFactor;
        const int32 newTransform = transformFactor / rateFactor * newFactor;
        if (newFrame != frameLength || newHop != hop || newTransform != transformFactor)
        {
            frameLength = newFrame;
            hop = newHop;
            transformFactor = newTransform;
            // The buffers and bin count must be new before the hook runs, because a subclass reads
            // them there to size its own arrays.
            resize();
            sizesChanged(frameLength, hop, transformFactor);
        }
    }
    rateFactor = newFactor;
    sampleRateChanged(static_cast<double>(fs));
}

template <typename T>
void FrequencySpectrumProcessor<T>::setMaximumBlockSize(int32 n)
{
    maximumBlockSize = n;
    blockSizeChanged(n);
}

template <typename T>
void FrequencySpectrumProcessor<T>::reset()
{
    hopFifo.clear();
    overlapAdd.clear();
    onReset();
}

template <typename T>
void FrequencySpectrumProcessor<T>::process(const T* in, T* out, int32 n)
{
    hopFifo.process(in, out, n, [this](T* samples, int32) { processHop(samples); });
}

template <typename T>
void FrequencySpectrumProcessor<T>::processHop(T* samples)
{
    beforeHop(samples, hop);
    overlapAdd.pushHop(samples);

    const T* history = overlapAdd.getHistory();
    // The window goes onto a copy, since later frames need the unwindowed history again.
    for (int32 i = 0; i < frameLength; ++i)
        frame[i] = history[i] * analysisWindow[i];
    fft.performRealForwardTransformZeroPadded(frame, static_cast<std::uint64_t>(frameLength), inputSpectrum.re,
                                              inputSpectrum.im);
    processSpectrum(inputSpectrum, outputSpectrum, bins);
    T* time = overlapAdd.getTime();
    // Only the frame's own samples are overlap-added.
    fft.performRealInverseTransformTruncated(time, static_cast<std::uint64_t>(frameLength), outputSpectrum.re,
                                             outputSpectrum.im);
    for (int32 i = 0; i < frameLength; ++i)
        time[i] *= synthesisWindow[i];

    // The finished hop replaces the input in samples, so afterHop sees output where beforeHop saw
    // input.
    overlapAdd.overlapAdd(samples);
    afterHop(samples, hop);
}

template class FrequencySpectrumProcessor<double>;
} // namespace Corvane
