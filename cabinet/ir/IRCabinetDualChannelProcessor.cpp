/*
 * Runs two cabinet channels in parallel and adds the layouts of a two-output processor on top of
 * them. Single-input layouts go through the first channel only; two-input layouts give each input
 * its own channel. The mono-to-stereo and stereo paths finish with applyPan, while mono and dual
 * mono leave the channel output as it is. Rate, block size and reset are passed on to both
 * channels, so the idle one stays prepared for a change of layout.
 */
#include "cabinet/ir/IRCabinetDualChannelProcessor.h"

#include <algorithm>

namespace Corvane
{
namespace
{
// The channels start at this rate and take the processor's own rate at once.
constexpr float channelConstructionRate = 44100.0f;
} // namespace

template <typename T, int Channels>
IRCabinetDualChannelProcessor<T, Channels>::IRCabinetDualChannelProcessor(float sampleRate, bool crossfadeDelay)
    : SpecializedAudioProcessor<float>(2, 2, sampleRate),
      channel1(channelConstructionRate, crossfadeDelay),
      channel2(channelConstructionRate, crossfadeDelay)
{
    channel1.setSampleRate(sampleRate);
    channel2.setSampleRate(sampleRate);
}

// The pan is read once, so both outputs of a block are scaled from the same value even if setPan
// runs meanwhile. At 0.25 the first output is scaled by 0.75 and the second by 0.25. Nothing
// clamps the value.
template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::applyPan(float* output0, float* output1, int frames) const noexcept
{
    const float p = pan.load(std::memory_order_relaxed);
    const float left = 1.0f - p;
    for (int i = 0; i < frames; ++i)
        output0[i] *= left;
    for (int i = 0; i < frames; ++i)
        output1[i] *= p;
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processActiveMono(const float* input, float* output, int frames)
{
    channel1.processMono(input, output, frames);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processActiveMonoToStereo(const float* input, float* output0,
                                                                            float* output1, int frames)
{
    channel1.processMono(input, output0, frames);
    // The channel runs once and its result is copied: a second run would advance its filter, delay
    // and convolver state twice for one block.
    if (frames > 0)
        std::copy(output0, output0 + frames, output1);
    applyPan(output0, output1, frames);
}

// The first channel writes output0 before the second reads input1, so those two must not share
// memory.
template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processActiveStereo(const float* input0, const float* input1,
                                                                      float* output0, float* output1, int frames)
{
    channel1.processMono(input0, output0, frames);
    channel2.processMono(input1, output1, frames);
    applyPan(output0, output1, frames);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processActiveDualMono(const float* input0, const float* input1,
                                                                        float* output0, float* output1, int frames)
{
    channel1.processMono(input0, output0, frames);
    channel2.processMono(input1, output1, frames);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::sampleRateChanged(float newRate)
{
    channel1.setSampleRate(newRate);
    channel2.setSampleRate(newRate);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::blockSizeChanged(int newFrames)
{
    channel1.setBlockSize(newFrames);
    channel2.setBlockSize(newFrames);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::onReset()
{
    channel1.reset();
    channel2.reset();
}

template class IRCabinetDualChannelProcessor<float, 1>;

} // namespace Corvane
