/*
 * Mixes a mono signal with its convolution by a velvet-noise tail. Parameter changes store the two
 * gains as atomics, and each block reads them once and adopts the latest tail once, so neither
 * changes within a block. Rate and block size changes are passed to the convolver, which prepares
 * a new one for the audio thread to adopt.
 */
#include "cabinet/reflections/VelvetNoiseReverbProcessor.h"

#include "framework/components/ParameterRange.h"
#include "framework/processors/ProcessingMode.h"

#include <algorithm>

namespace Corvane
{
template <typename T>
VelvetNoiseReverbProcessor<T>::VelvetNoiseReverbProcessor(const String& name, float fs)
    : ProgrammableSpecializedAudioProcessor<float>(1, 1, fs, name, numParameters), convolver(fs)
{
    resizeAlignedFloatBuffer(dryBuffer, 512);
    convolver.decay = 0.23f;
    // The convolver's own constructor built its tail with a decay of 0, so it is generated again
    // with the new value.
    convolver.regenerate();
    const ParameterRange unit(0.0f, 1.0f);
    declareParameter(status, "Status", 1.0f, unit);
    declareParameter(dryLevel, "Dry Level", 1.0f, unit);
    declareParameter(wetLevel, "Wet Level", 0.5f, unit);
}

template <typename T>
VelvetNoiseReverbProcessor<T>::~VelvetNoiseReverbProcessor()
{
    resizeAlignedFloatBuffer(dryBuffer, 0);
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::processActiveMono(const float* input, float* output, int frames)
{
    FFTConvolverDualBlock<T, 1>& active = convolver.adopt();
    const float dry = dryGain.load(std::memory_order_relaxed);
    const float wet = wetGain.load(std::memory_order_relaxed);
    // A block longer than the dry buffer is done in pieces: with 512 samples of buffer, 1200
    // frames run as 512, 512 and 176. The lower limit of 1 keeps the loop advancing.
    const int piece = std::max(dryBuffer.size, 1);
    for (int done = 0; done < frames; done += piece)
    {
        const int n = std::min(piece, frames - done);
        // The dry signal is saved first because input and output may be the same buffer, as they
        // are in Azimut4Core::runChain.
        std::copy(input + done, input + done + n, dryBuffer.data);
        active.process(input + done, output + done, n);
        for (int i = 0; i < n; ++i)
            output[done + i] = output[done + i] * wet + dryBuffer.data[i] * dry;
    }
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::sampleRateChanged(float newRate)
{
    convolver.setSampleRate(newRate);
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::blockSizeChanged(int newFrames)
{
    convolver.setBlockSize(newFrames);
    // The buffer only grows, so going back to smaller blocks allocates nothing.
    if (dryBuffer.size < newFrames)
        resizeAlignedFloatBuffer(dryBuffer, newFrames);
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::onReset()
{
    convolver.reset();
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::parameterChanged(int index, float value)
{
    switch (index)
    {
        case status:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case dryLevel:
            dryGain.store(value, std::memory_order_relaxed);
            break;
        case wetLevel:
            wetGain.store(value, std::memory_order_relaxed);
            break;
        default:
            break;
    }
}

template class VelvetNoiseReverbProcessor<float>;
} // namespace Corvane
