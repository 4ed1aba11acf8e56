/*
 * Turns a block of mono samples into the sound of a cabinet: resonance, delay, input gain,
 * convolution, high-pass, low-pass and output gain, in that order. Setters leave their values in
 * atomics, in the sections' hand-over or in the convolver hand-over. processActiveMono picks up
 * the latest convolver and filter designs once, at the start of a block, and then cuts the block
 * into pieces that fit the scratch buffer. processPiece runs the whole chain on one piece, in
 * place in the output.
 */
#include "cabinet/ir/IRCabinetProcessor.h"

#include "core/misc/PowerOfTwo.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr float highPassDefaultHz = 10.0f;
constexpr float lowPassDefaultHz = 22000.0f;
constexpr int initialScratch = 512;
constexpr float fadeMs = 10.0f;
} // namespace

// Whole samples in 10 ms, rounded down: 44100 Hz gives 441 and 11025 Hz gives 110. The rate loses
// its fraction first, and a negative rate gives 0.
template <typename T, int Channels>
std::int32_t IRCabinetProcessor<T, Channels>::tenMilliseconds(float sampleRate) noexcept
{
    return static_cast<std::int32_t>(std::max(0.0, std::floor(static_cast<double>(static_cast<int>(sampleRate)) / 100.0)));
}

template <typename T, int Channels>
IRCabinetProcessor<T, Channels>::IRCabinetProcessor(float sampleRate, bool crossfadeDelay)
    : SpecializedAudioProcessor<float>(1, 1, sampleRate),
      highPass(MatchedBiquad::Type::highPass, highPassDefaultHz, sampleRate),
      lowPass(MatchedBiquad::Type::lowPass, lowPassDefaultHz, sampleRate),
      resonanceFilter(new SpeakerResonanceFilter<float>(sampleRate), 1, 0, 0, ResonanceCascade::CrossfadeMode::linear, 1000.0f),
      delay(new DelayMixer<float>(sampleRate, tenMilliseconds(sampleRate)),
            new DelayMixer<float>(sampleRate, tenMilliseconds(sampleRate)), fadeMs, 0)
{
    if (crossfadeDelay)
    {
        // Changes to a parameter with a slot fade from one line to the other; without the slots
        // they reach both lines directly.
        delay.addParameterSlot(DelayMixer<float>::delayTimeMs);
        delay.addParameterSlot(DelayMixer<float>::delaySamples);
    }
    // The lines run fully wet; the channel blends dry and delayed itself, so
    // that a mix change never reaches into the crossfader while it swaps lines.
    delay.setParameter(DelayMixer<float>::mixAmount, 1.0f);
    delay.setMaximumDelayTime(maximumDelayMs);
    // A block longer than any announced size still runs, in pieces of the scratch.
    resizeAlignedFloatBuffer(scratch, initialScratch);
    delay.setMaximumBlockSize(initialScratch);
}

template <typename T, int Channels>
IRCabinetProcessor<T, Channels>::~IRCabinetProcessor()
{
    resizeAlignedFloatBuffer(scratch, 0);
}

// The whole response is checked before anything is published, because one non-finite sample would
// spread through the convolution into the output.
template <typename T, int Channels>
bool IRCabinetProcessor<T, Channels>::setImpulseResponse(const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite(samples[i]))
            return false;
    convolvers.publish(samples, count, 1e-6f);
    return true;
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::clearImpulseResponse()
{
    convolvers.publishUnitImpulse();
}

// Exactly 0 only switches the stage to dry, so the line's delay time is left alone. Other values
// are clamped to the range the lines were sized for: 25 ms becomes 20 ms.
template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setDelay(float ms)
{
    if (ms == 0.0f)
    {
        delayMix.store(0.0f, std::memory_order_relaxed);
        return;
    }
    delayMix.store(1.0f, std::memory_order_relaxed);
    delay.setParameter(DelayMixer<float>::delayTimeMs, std::clamp(ms, 0.0f, maximumDelayMs));
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::processActiveMono(const float* input, float* output, int frames)
{
    // Adopted once per block, so that the pieces share one convolver and its history. A response
    // published meanwhile waits for the next block.
    FFTConvolver<float, 1>& convolver = convolvers.adopt();
    highPass.takeDesign();
    lowPass.takeDesign();
    // At least 1, or the loop below would never advance. With a scratch of 512, a block of 1200
    // frames runs as 512, 512 and 176.
    const int piece = std::max(scratch.size, 1);
    for (int done = 0; done < frames; done += piece)
        processPiece(input + done, output + done, std::min(piece, frames - done), convolver);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::processPiece(const float* in, float* out, int n,
                                                   FFTConvolver<float, 1>& convolver) noexcept
{
    // A non-finite sample would stay in the filters' and the convolver's state
    // for good, so it enters as silence.
    for (int i = 0; i < n; ++i)
        out[i] = std::isfinite(in[i]) ? in[i] : 0.0f;
    in = out;

    float* wet = scratch.data;
    // The output already holds the cleaned input, so the resonance goes to the scratch and both
    // signals are at hand for the blend. The scratch must hold n samples, which the caller's piece
    // size ensures.
    resonanceFilter.processBlock(in, wet, n);
    const float mix = resonanceMix.load(std::memory_order_relaxed);
    if (mix == 0.0f)
    {
        // The cascade keeps running so that a later mix starts from a settled state.
        if (in != out)
            std::copy(in, in + n, out);
    }
    else
    {
        const float dry = 1.0f - mix;
        for (int i = 0; i < n; ++i)
            out[i] = wet[i] * mix + in[i] * dry;
    }

    // The line keeps running while dry, so that a later delay starts from the signal's history.
    const float wetShare = delayMix.load(std::memory_order_relaxed);
    if (wetShare == 0.0f)
    {
        // The resonance result has been used by now, so the scratch can feed the delay line. What
        // the line returns there is dropped and the output stays dry.
        std::copy(out, out + n, wet);
        delay.process(wet, wet, n);
    }
    else
    {
        delay.process(out, out, n);
    }

    // This gain may be negative: its sign carries the polarity.
    const float gainIn = inputGain.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        out[i] *= gainIn;

    convolver.process(out, out, n);

    for (int i = 0; i < n; ++i)
        out[i] = highPass.process(out[i]);
    for (int i = 0; i < n; ++i)
        out[i] = lowPass.process(out[i]);

    const float gainOut = outputGain.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        out[i] *= gainOut;
}

// The convolver is not touched: a response is a list of samples at one rate, so the owner has to
// supply it again for the new rate.
template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::sampleRateChanged(float newRate)
{
    highPass.setSampleRate(newRate);
    lowPass.setSampleRate(newRate);
    resonanceFilter.setSampleRate(newRate);
    delay.setSampleRate(newRate);
}

// The scratch only grows here. The convolver is rebuilt from the latest published response and
// starts with an empty history.
template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::blockSizeChanged(int newFrames)
{
    convolvers.rebuild(newFrames);
    if (scratch.size < newFrames)
        resizeAlignedFloatBuffer(scratch, PowerOfTwo::atLeast(newFrames));
    delay.setMaximumBlockSize(newFrames);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::onReset()
{
    resonanceFilter.reset();
    convolvers.getActive().clearHistory();
    delay.reset();
    highPass.reset();
    lowPass.reset();
}

template class IRCabinetProcessor<float, 1>;

} // namespace Corvane
