#pragma once

#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"
#include "dsp/fft/OouraFFTProcessor.h"
#include "dsp/transposer/FixedSizeBufferConverter.h"
#include "dsp/transposer/OverlapAddBuffer.h"

namespace Corvane
{
/** Short-time Fourier framework of the spectral pitch shifters: streams
    blocks of any length through Hann-windowed frames, hands each frame's
    spectrum to the subclass and overlap-adds the inverse transforms with a
    synthesis window normalised to unity gain.

    The delay from input to output is exactly the frame length: frame length
    minus hop from the overlap-add, plus one hop from the hop FIFO, whatever
    the block sizes. Nothing is allocated while processing. */
template <typename T>
class FrequencySpectrumProcessor : private Uncopyable
{
public:
    /** One half spectrum: bins values of each part. */
    struct Spectrum
    {
        T* re = nullptr;
        T* im = nullptr;
        int32 length = 0;
    };

    /** Sizes at 44.1 kHz; at higher rates each is scaled by the rate factor. */
    FrequencySpectrumProcessor(int32 frameLength, int32 hop, int32 transformFactor, float sampleRate);
    virtual ~FrequencySpectrumProcessor();

    virtual void beforeHop(T* samples, int32 n) {}
    virtual void processSpectrum(Spectrum& in, Spectrum& out, int32 bins) = 0;
    virtual void afterHop(T* samples, int32 n) {}
    virtual void sampleRateChanged(double fs) {}
    virtual void blockSizeChanged(int32 n) {}
    virtual void onReset() {}
    virtual void sizesChanged(int32 newFrameLength, int32 newHop, int32 newTransformFactor) {}

    /** May rebuild every buffer: call it while no audio is processed. */
    void setSampleRate(float fs);
    void setMaximumBlockSize(int32 n);
    void reset();
    /** Any n; in and out may be the same buffer. */
    void process(const T* in, T* out, int32 n);

    /** The smallest power of two at least max(1, trunc(fs / 44100)). */
    static int32 rateFactorFor(float fs) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    int32 getRateFactor() const noexcept { return rateFactor; }
    int32 getFrameLength() const noexcept { return frameLength; }
    int32 getHop() const noexcept { return hop; }
    int32 getTransformFactor() const noexcept { return transformFactor; }
    int32 getOverlap() const noexcept { return overlap; }
    int32 getNumBins() const noexcept { return bins; }
    int32 getFftSize() const noexcept { return frameLength * transformFactor; }
    /** Samples from input to output. */
    int32 getLatency() const noexcept { return frameLength; }
    int32 getMaximumBlockSize() const noexcept { return maximumBlockSize; }

protected:
    void resize();

private:
    void processHop(T* samples);
    void releaseFrameBuffers() noexcept;

    FixedSizeBufferConverter<T> hopFifo;
    OverlapAddBuffer<T> overlapAdd;
    OouraFFTProcessor fft;
    float sampleRate;
    int32 rateFactor;
    int32 frameLength;
    int32 hop;
    int32 transformFactor;
    int32 overlap;
    int32 bins = 0;
    int32 maximumBlockSize = 512;
    T* frame = nullptr;
    T* analysisWindow = nullptr;
    T* synthesisWindow = nullptr;
    Spectrum inputSpectrum;
    Spectrum outputSpectrum;
};

extern template class FrequencySpectrumProcessor<double>;
} // namespace Corvane
