#pragma once

#include "cabinet/ir/IRCabinetProcessor.h"

#include <atomic>

namespace Corvane
{

/** Two impulse-response cabinet channels side by side, with a linear pan on
    the mono-to-stereo and stereo layouts (0 sends everything to the first
    output, 0.5 halves each side). The owner writes each channel's settings
    itself; nothing is copied between the channels. */
template <typename T, int Channels>
class IRCabinetDualChannelProcessor : public SpecializedAudioProcessor<float>
{
public:
    explicit IRCabinetDualChannelProcessor(float sampleRate, bool crossfadeDelay = true);

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveStereo;
    using AudioProcessor::processActiveDualMono;
    void processActiveMono(const float* input, float* output, int frames) override;
    void processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames) override;
    void processActiveStereo(const float* input0, const float* input1, float* output0, float* output1,
                             int frames) override;
    void processActiveDualMono(const float* input0, const float* input1, float* output0, float* output1,
                               int frames) override;
    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;

    void setPan(float p) noexcept { pan.store(p, std::memory_order_relaxed); }
    float getPan() const noexcept { return pan.load(std::memory_order_relaxed); }

    IRCabinetProcessor<T, Channels> channel1;
    IRCabinetProcessor<T, Channels> channel2;

private:
    void applyPan(float* output0, float* output1, int frames) const noexcept;

    std::atomic<float> pan { 0.0f };
};

extern template class IRCabinetDualChannelProcessor<float, 1>;

} // namespace Corvane
