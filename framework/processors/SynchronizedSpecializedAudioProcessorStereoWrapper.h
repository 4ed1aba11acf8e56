#pragma once

#include "core/threads/CriticalSection.h"
#include "core/threads/ScopedLock.h"
#include "framework/processors/SpecializedAudioProcessorStereoWrapper.h"

namespace Corvane
{
/** The stereo wrapper for a processor whose parameters change on another thread
    while it runs (the transposers): a re-entrant lock keeps parameter and
    metadata changes and resets out of the two instances' blocks. */
template <typename T>
class SynchronizedSpecializedAudioProcessorStereoWrapper : public SpecializedAudioProcessorStereoWrapper<T>
{
    using Base = SpecializedAudioProcessorStereoWrapper<T>;

public:
    using Base::Base;

    void onReset() override
    {
        const ScopedLock hold(lock);
        Base::onReset();
    }

    void processActiveMono(const T* input, T* output, int frames) override
    {
        const ScopedLock hold(lock);
        Base::processActiveMono(input, output, frames);
    }

    void processActiveMonoToStereo(const T* input, T* output0, T* output1, int frames) override
    {
        const ScopedLock hold(lock);
        Base::processActiveMonoToStereo(input, output0, output1, frames);
    }

    void processActiveMonoToDualMono(const T* input, T* output0, T* output1, int frames) override
    {
        const ScopedLock hold(lock);
        Base::processActiveMonoToDualMono(input, output0, output1, frames);
    }

    void processActiveStereo(const T* input0, const T* input1, T* output0, T* output1, int frames) override
    {
        const ScopedLock hold(lock);
        Base::processActiveStereo(input0, input1, output0, output1, frames);
    }

    // Runs the stereo routine, which takes the lock a second time.
    void processActiveDualMono(const T* input0, const T* input1, T* output0, T* output1, int frames) override
    {
        const ScopedLock hold(lock);
        Base::processActiveDualMono(input0, input1, output0, output1, frames);
    }

    void parameterChanged(int index, float value) override
    {
        const ScopedLock hold(lock);
        Base::parameterChanged(index, value);
    }

    void metadataChanged(const String& key, const Variant& value) override
    {
        const ScopedLock hold(lock);
        Base::metadataChanged(key, value);
    }

    const CriticalSection& getLock() const noexcept { return lock; }

private:
    CriticalSection lock;
};
} // namespace Corvane
