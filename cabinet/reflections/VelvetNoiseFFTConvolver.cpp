/*
 * Generates a velvet-noise response and prepares a convolver for it in the back slot of a triple
 * buffer, then publishes that slot. A new response and a new block size both end in
 * publishLatest(), which the writers call with writerLock held.
 */
#include "cabinet/reflections/VelvetNoiseFFTConvolver.h"

#include "cabinet/reflections/VelvetNoiseSequence.h"
#include "core/threads/ScopedLock.h"

#include <cmath>

namespace Corvane
{
namespace
{
// 400 ms rounded down to whole samples.
float defaultLengthMs(float fs)
{
    return fs > 0.0f ? std::trunc(0.4f * fs) * 1000.0f / fs : 400.0f;
}
} // namespace

template <typename T>
VelvetNoiseFFTConvolver<T>::VelvetNoiseFFTConvolver(float fs) : sampleRate(fs), lengthMs(defaultLengthMs(fs))
{
    regenerate();
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::setSampleRate(float fs)
{
    // lengthMs stays as it is, so the tail keeps its duration and its sample count follows the
    // rate.
    sampleRate = fs;
    regenerate();
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::setBlockSize(int n)
{
    if (n <= 0)
        return;
    const ScopedLock lock(writerLock);
    headBlockSize = n;
    publishLatest();
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::reset()
{
    // Clears only the front slot, the one the audio thread runs.
    blocks[slots.getFront()].clearHistory();
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::regenerate()
{
    // Generated before the lock is taken, so other writers wait only for the swap and the setup.
    std::vector<float> response = VelvetNoiseSequence::generate(sampleRate, pulsesPerSecond, lengthMs, decay, seed);
    const ScopedLock lock(writerLock);
    latestResponse.swap(response);
    publishLatest();
}

template <typename T>
std::vector<float> VelvetNoiseFFTConvolver<T>::getLatestResponse() const
{
    const ScopedLock lock(writerLock);
    return latestResponse;
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::publishLatest()
{
    blocks[slots.getBack()].setup(headBlockSize, tailBlockSize, latestResponse.data(), static_cast<int>(latestResponse.size()));
    slots.publish();
}

template class VelvetNoiseFFTConvolver<float>;
} // namespace Corvane
