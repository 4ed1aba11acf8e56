#pragma once

#include "cabinet/convolution/FFTConvolverDualBlock.h"
#include "cabinet/reflections/AbstractVelvetNoiseConvolver.h"
#include "core/misc/IntTypes.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/TripleBufferSlots.h"

#include <vector>

namespace Corvane
{
// Convolves with a velvet-noise tail through a dual-block partitioned
// convolver. A regenerated tail is prepared on the caller's thread and
// handed to the audio thread through a triple buffer, so any number of
// regenerations may follow each other before the audio thread takes the
// latest, and none touches the convolver that is running.
template <typename T>
class VelvetNoiseFFTConvolver : public AbstractVelvetNoiseConvolver<T>
{
    static_assert(sizeof(T) == sizeof(float), "single-precision convolution only");

public:
    static constexpr int tailBlockSize = 2048;

    // 16000 pulses per second, 400 ms (in whole samples), no decay, seed 1.
    explicit VelvetNoiseFFTConvolver(float sampleRate);

    void setSampleRate(float sampleRate) override;
    void setBlockSize(int blockSize) override;
    // Audio thread, or while no block runs: forgets the running history.
    void reset() override;
    void regenerate() override;

    // Audio thread, at a block start: the convolver to run.
    FFTConvolverDualBlock<T, 1>& adopt() noexcept { return blocks[slots.adopt()]; }

    // Writer side: the response last generated.
    std::vector<float> getLatestResponse() const;

    // Settings, written by the owner before regenerate().
    float sampleRate;
    int32 pulsesPerSecond = 16000;
    float lengthMs;
    float decay = 0.0f;
    uint32 seed = 1;

private:
    void publishLatest();

    FFTConvolverDualBlock<T, 1> blocks[3];
    TripleBufferSlots slots;
    CriticalSection writerLock;
    std::vector<float> latestResponse;
    int headBlockSize = 64;
};

extern template class VelvetNoiseFFTConvolver<float>;
} // namespace Corvane
