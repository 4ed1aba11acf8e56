/*
 * Routes a mono block through the circuit the mode selects and then scales it by that mode's gain.
 * Mode and gains are atomics, so they can be set from another thread while audio runs. The
 * preamplifier and power amplifier steps only copy here; a derived class overrides those it
 * models.
 */
#pragma once

#include "amp/power/LoadRecord.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstring>

namespace Corvane
{
/** Base of the amplifier processors: three circuit modes (full amplifier, preamplifier
    only, power amplifier only), each with its own output gain. */
template <typename T>
class AmpSimulatorProcessor : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    struct Mode
    {
        // The values index gains, so their order must match its initialisers.
        enum Value { fullAmp = 0, preamp = 1, powerAmp = 2, numModes = 3 };
    };

    AmpSimulatorProcessor(const String& name, int numParameters, float sampleRate)
        : ProgrammableSpecializedAudioProcessor<T>(1, 1, sampleRate, name, numParameters)
    {
    }

    virtual int getMode() const { return mode.load(std::memory_order_relaxed); }
    virtual double getModeGain(int m) const { return gains[m].load(std::memory_order_relaxed); }
    virtual void setMode(int m) { mode.store(m, std::memory_order_relaxed); }
    virtual void setModeGain(int m, double gain) { gains[m].store(gain, std::memory_order_relaxed); }
    virtual void setLoadRecord(const LoadRecord&) {}

    virtual void processPreamp(const T* input, T* output, int n) { copy(input, output, n); }
    virtual void processPowerAmp(const T* input, T* output, int n) { copy(input, output, n); }
    virtual void processFullAmp(const T* input, T* output, int n)
    {
        // The second step works in place, so an override of processPowerAmp must accept the same
        // buffer as input and output.
        processPreamp(input, output, n);
        processPowerAmp(output, output, n);
    }

    using ProgrammableSpecializedAudioProcessor<T>::processActiveMono;
    void processActiveMono(const T* input, T* output, int n) override
    {
        int m = getMode();
        // An unknown mode becomes fullAmp before it can index gains, which has numModes entries.
        if (m < 0 || m >= Mode::numModes)
            m = Mode::fullAmp;
        switch (m)
        {
            case Mode::preamp: processPreamp(input, output, n); break;
            case Mode::powerAmp: processPowerAmp(input, output, n); break;
            default: processFullAmp(input, output, n); break;
        }
        const T gain = static_cast<T>(getModeGain(m));
        for (int i = 0; i < n; ++i)
            output[i] *= gain;
    }

private:
    static void copy(const T* input, T* output, int n) noexcept
    {
        // memmove allows buffers that partly overlap; identical ones need no copy.
        if (n > 0 && input != output)
            std::memmove(output, input, static_cast<size_t>(n) * sizeof(T));
    }

    std::atomic<int> mode { Mode::fullAmp };
    std::atomic<double> gains[Mode::numModes] { 0.001, 1.0, 0.001 };
};
} // namespace Corvane
