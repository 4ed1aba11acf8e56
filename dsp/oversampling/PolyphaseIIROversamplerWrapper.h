#pragma once

#include "core/containers/Array.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/misc/IntTypes.h"
#include "dsp/oversampling/PolyphaseIIR2XDownsampler.h"
#include "dsp/oversampling/PolyphaseIIR2XUpsampler.h"
#include "dsp/oversampling/PolyphaseIIRPrototype.h"
#include "framework/processors/SpecializedAudioProcessor.h"

namespace Corvane
{

template <typename T, int Variant>
class PolyphaseIIROversamplerWrapper;

/** Runs its inner processors at 1, 2, 4 or 8 (up to 2^stages) times its own
    rate: each block goes up through a cascade of 2x half-band stages, through
    the inner processors, and down through the same stages in reverse order.
    Inner processor 0 takes the left (or only) channel, inner processor 1 the
    right one. The owner appends the inner processors and picks the factor;
    rates and block sizes reach them multiplied by the factor. */
template <>
class PolyphaseIIROversamplerWrapper<double, 1> : public SpecializedAudioProcessor<double>
{
public:
    using Upsampler = PolyphaseIIR2XUpsampler<double, 1>;
    using Downsampler = PolyphaseIIR2XDownsampler<double, 1>;

    /** One stage per prototype, the first the outermost (base rate to 2x). */
    PolyphaseIIROversamplerWrapper(const Array<PolyphaseIIRPrototype<double>>& prototypes, float sampleRate);
    ~PolyphaseIIROversamplerWrapper() override;

    /** A power of two up to the maximum factor; any other value is held to the
        power of two at or below it, within 1 .. maximum. A change clears every
        stage's states. */
    void setOversamplingFactor(int32 factor);
    int32 getOversamplingFactor() const noexcept { return factor; }
    int32 getMaximumOversamplingFactor() const noexcept { return maximumFactor; }
    int32 getNumStages() const noexcept { return numStages; }

    /** The owner appends its inner processors here (left first, then right). */
    OwnedPointersArray<AudioProcessor>& getInnerProcessors() noexcept { return innerProcessors; }

    const Upsampler& getUpsampler(int32 stage) const noexcept { return *upsamplers[stage]; }
    const Downsampler& getDownsampler(int32 stage) const noexcept { return *downsamplers[stage]; }

    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;
    float getProcessingLatency() const override;
    void onTempoChanged(float bpm) override;
    void onTransportPositionChanged(std::uint64_t position) override;

    using SpecializedAudioProcessor<double>::processActiveMono;
    using SpecializedAudioProcessor<double>::processActiveStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override;

private:
    void processMonoAt(const double* input, double* output, int32 frames, int32 stageFactor, int32 stage);
    void processStereoAt(const double* input0, const double* input1, double* output0, double* output1,
                         int32 frames, int32 stageFactor, int32 stage);

    OwnedPointersArray<Upsampler> upsamplers;
    OwnedPointersArray<Downsampler> downsamplers;
    int32 maximumFactor = 1;
    int32 numStages = 0;
    int32 factor = 1;
    Array<double*> upsampledLeft;   // stage i: blockCapacity * 2^(i+1) samples
    Array<double*> upsampledRight;
    Array<double*> processedLeft;
    Array<double*> processedRight;
    int32 blockCapacity = 0;
    OwnedPointersArray<AudioProcessor> innerProcessors;
};

} // namespace Corvane
