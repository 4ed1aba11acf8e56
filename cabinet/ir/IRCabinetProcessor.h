#pragma once

#include "cabinet/ir/ConvolverHandOver.h"
#include "cabinet/ir/PublishedSection.h"
#include "cabinet/ir/SpeakerResonanceFilter.h"
#include "dsp/delay/DelayMixer.h"
#include "dsp/delay/ProcessorCrossfader.h"
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/fft/AlignedFloatBuffer.h"
#include "framework/processors/SpecializedAudioProcessor.h"

#include <atomic>

namespace Corvane
{

/** One channel of an impulse-response cabinet: speaker resonance blended in
    by a mix, a crossfaded delay, a signed input gain, zero-latency
    convolution with the impulse response, a matched high-pass and low-pass
    and an output gain. Mono, float samples, no latency.

    Settings may be written from any thread while blocks run. A new impulse
    response is prepared on the writer's thread and heard from the next block
    start, with an empty history and no crossfade. */
template <typename T, int Channels>
class IRCabinetProcessor : public SpecializedAudioProcessor<float>
{
    static_assert(sizeof(T) == sizeof(float) && Channels == 1, "single-precision mono channel only");

public:
    using Delay = ProcessorCrossfader<DelayMixer<float>, float>;
    using ResonanceCascade = FilterFactorizerWrapper<float, IIRFilter<float, 4, TDFII, 0>, 4>;

    /** Longest delay the owner may set, in milliseconds; the lines are sized for it ahead. */
    static constexpr float maximumDelayMs = 20.0f;

    /** crossfadeDelay false applies delay changes to both lines at once
        (a channel that only renders, never heard live). */
    explicit IRCabinetProcessor(float sampleRate, bool crossfadeDelay = true);
    ~IRCabinetProcessor() override;

    using AudioProcessor::processActiveMono;
    void processActiveMono(const float* input, float* output, int frames) override;
    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;

    /** Writer: the response is copied, trimmed below 1e-6 (keeping at least 64 samples).
        A response holding a non-finite sample is refused (false) and the current one keeps playing. */
    bool setImpulseResponse(const float* samples, int count);
    /** Writer: back to the 64-sample unit impulse. */
    void clearImpulseResponse();
    /** Writer: 0 ms passes the dry signal and keeps the delay time; other times crossfade to the new time. */
    void setDelay(float ms);
    /** With no block running (or on the audio thread): a delay change still
        queued or fading takes effect at once. */
    void settleDelay() { delay.settle(); }

    void setInputGain(float g) noexcept { inputGain.store(g, std::memory_order_relaxed); }
    void setOutputGain(float g) noexcept { outputGain.store(g, std::memory_order_relaxed); }
    void setResonanceMix(float m) noexcept { resonanceMix.store(m, std::memory_order_relaxed); }
    float getInputGain() const noexcept { return inputGain.load(std::memory_order_relaxed); }
    float getOutputGain() const noexcept { return outputGain.load(std::memory_order_relaxed); }
    float getResonanceMix() const noexcept { return resonanceMix.load(std::memory_order_relaxed); }
    /** 0: the delay stage passes its input; 1: it outputs the delayed signal only. */
    float getDelayMix() const noexcept { return delayMix.load(std::memory_order_relaxed); }

    /** Kept for the owner, which folds the polarity into the sign of the input gain. */
    bool polarityInverted = false;

    PublishedSection highPass;
    PublishedSection lowPass;

    const Delay& getDelay() const noexcept { return delay; }
    /** Owner's preparation, before audio runs (an owner may make the lines fractional). */
    Delay& getDelay() noexcept { return delay; }
    ConvolverHandOver& getConvolvers() noexcept { return convolvers; }
    int getScratchCapacity() const noexcept { return scratch.size; }

private:
    void processPiece(const float* input, float* output, int frames, FFTConvolver<float, 1>& convolver) noexcept;
    static std::int32_t tenMilliseconds(float sampleRate) noexcept;

    ResonanceCascade resonanceFilter;
    ConvolverHandOver convolvers;
    Delay delay;
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> outputGain { 1.0f };
    std::atomic<float> resonanceMix { 0.0f };
    std::atomic<float> delayMix { 0.0f };
    AlignedFloatBuffer scratch;
};

extern template class IRCabinetProcessor<float, 1>;

} // namespace Corvane
