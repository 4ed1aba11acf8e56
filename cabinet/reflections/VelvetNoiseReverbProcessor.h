/*
 * Declares a mono processor that adds a generated noise tail to its input, with atomic gains
 * between the parameter side and the audio side.
 */
#pragma once

#include "cabinet/reflections/VelvetNoiseFFTConvolver.h"
#include "dsp/fft/AlignedFloatBuffer.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>

namespace Corvane
{
// A short velvet-noise room tail mixed with the dry signal: "Status",
// "Dry Level" and "Wet Level", mono, no latency.
template <typename T>
class VelvetNoiseReverbProcessor : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    enum Parameter
    {
        status = 0,
        dryLevel = 1,
        wetLevel = 2,
        numParameters = 3
    };

    VelvetNoiseReverbProcessor(const String& name, float sampleRate);
    ~VelvetNoiseReverbProcessor() override;

    using AudioProcessor::processActiveMono;
    void processActiveMono(const float* input, float* output, int frames) override;
    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    // Public so that an owner can write its settings and then call regenerate(), as Azimut4Core
    // does.
    VelvetNoiseFFTConvolver<T> convolver;

private:
    // Both gains start at the defaults declared for their parameters.
    std::atomic<float> dryGain { 1.0f };
    std::atomic<float> wetGain { 0.5f };
    // Holds the dry input while output is overwritten; its size limits how much is processed in
    // one piece.
    AlignedFloatBuffer dryBuffer;
};

extern template class VelvetNoiseReverbProcessor<float>;
} // namespace Corvane
