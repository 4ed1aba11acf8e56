#pragma once

#include "core/misc/IntTypes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Corvane
{
/** Phase-accumulator oscillator of the effects' modulations: six waveforms
    scaled by an amplitude and shifted by an offset, with a reproducible random
    waveform. No tables and no allocation; one owner thread at a time. */
template <typename T>
class Oscillator
{
public:
    enum Waveform : int32
    {
        Sine = 0,
        Square = 1,
        RampUp = 2,
        RampDown = 3,
        Triangle = 4,
        Random = 5,
        numWaveforms = 6
    };

    Oscillator(int32 waveformCode = Sine, double hz = 1.0, float rate = 44100.0f, double amplitudeValue = 1.0,
               double offsetValue = 0.0)
        : waveform(waveformCode), frequency(hz), sampleRate(rate), amplitude(amplitudeValue), offset(offsetValue)
    {
        updateIncrement();
        Oscillator::reset();
    }

    virtual ~Oscillator() = default;

    /** Keeps the phase, so the waveform continues without a jump. */
    virtual void setSampleRate(float rate)
    {
        sampleRate = rate;
        updateIncrement();
    }

    /** Back to the waveform's start phase and the start of the random sequence. */
    virtual void reset()
    {
        const int32 w = (waveform >= 0 && waveform < numWaveforms) ? waveform : Sine;
        phase = phaseOffset + startPhases[w];
        randomState = randomSeed;
    }

    virtual double getNextValue() { return nextValue(); }

    /** The value at the current phase, then one step on; non-virtual for owners that know the type. */
    double nextValue() noexcept
    {
        const double v = valueAtPhase();
        phase = wrap(phase + increment);
        return v * amplitude + offset;
    }

    void setFrequency(double hz)
    {
        frequency = hz;
        updateIncrement();
    }

    void setWaveform(int32 code)
    {
        waveform = code;
        reset();
    }

    void setAmplitude(double a) noexcept { amplitude = a; }
    void setOffset(double o) noexcept { offset = o; }
    void setRandomSeed(uint32 seed) noexcept { randomSeed = seed; }

    /** Shifts the running phase by the change of offset only. */
    void setPhaseOffset(double p) noexcept
    {
        phase = wrap(phase + (p - phaseOffset));
        phaseOffset = p;
    }

    /** Keeps an idle oscillator in time over n samples. */
    void advance(int32 n) noexcept { phase = wrap(phase + increment * static_cast<double>(n)); }

    int32 getWaveform() const noexcept { return waveform; }
    double getFrequency() const noexcept { return frequency; }
    float getSampleRate() const noexcept { return sampleRate; }
    double getAmplitude() const noexcept { return amplitude; }
    double getOffset() const noexcept { return offset; }
    double getPhase() const noexcept { return phase; }
    double getPhaseOffset() const noexcept { return phaseOffset; }
    double getIncrement() const noexcept { return increment; }
    int32 getPeriodSamples() const noexcept { return periodSamples; }
    uint32 getRandomState() const noexcept { return randomState; }

    /** sin(2 pi p) for p in [0, 1) by an odd polynomial on the folded quarter
        wave, within 1e-11; branch-free, so loops over blocks of phases vectorise. */
    static double sinOfTurns(double p) noexcept
    {
        // sin(2 pi p) = sin(2 pi h) with h = 0.5 - p in [-0.5, 0.5], folded onto
        // [-0.25, 0.25] by sin(2 pi h) = sin(2 pi (sign(h) / 2 - h)).
        const double h = 0.5 - p;
        const double x = std::copysign(std::min(std::abs(h), 0.5 - std::abs(h)), h);
        const double t = 6.283185307179586 * x;
        const double t2 = t * t;
        // Taylor terms up to t^15; the first omitted one is below 6e-12 at pi / 2.
        double r = -1.0 / 1307674368000.0;
        r = r * t2 + 1.0 / 6227020800.0;
        r = r * t2 - 1.0 / 39916800.0;
        r = r * t2 + 1.0 / 362880.0;
        r = r * t2 - 1.0 / 5040.0;
        r = r * t2 + 1.0 / 120.0;
        r = r * t2 - 1.0 / 6.0;
        r = r * t2 + 1.0;
        return r * t;
    }

    /** The phases of the next n samples into p, stepping on as nextValue() would. */
    void nextPhases(double* p, int32 n) noexcept
    {
        for (int32 i = 0; i < n; ++i)
        {
            p[i] = phase;
            phase = wrap(phase + increment);
        }
    }

    static double wrap(double q) noexcept
    {
        if (q >= 1.0)
            return q - std::trunc(q);
        if (q < 0.0)
            return q - std::trunc(q) + 1.0;
        return q;
    }

protected:
    double valueAtPhase() noexcept
    {
        const double p = phase;
        switch (waveform)
        {
            case Sine:
                return std::sin(6.283185307179586 * p);
            case Square:
                return p < 0.5 ? 1.0 : -1.0;
            case RampUp:
                return 2.0 * p - 1.0;
            case RampDown:
                return 1.0 - 2.0 * p;
            case Triangle:
                return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
            case Random:
                return nextRandom();
            default:
                return 0.0;
        }
    }

    // A multiplicative generator whose top bits become the mantissa of a float in [2, 4).
    double nextRandom() noexcept
    {
        randomState = randomState * 663608941u;
        randomBits = static_cast<int32>((randomState >> 9) | 0x40000000u);
        const float r = std::bit_cast<float>(randomBits) - 3.0f;
        randomValue = static_cast<double>(r) * randomScale + randomOffset;
        return randomValue;
    }

    void updateIncrement() noexcept
    {
        const double p = static_cast<double>(sampleRate) / frequency;
        periodSamples = (std::isfinite(p) && std::abs(p) < 2147483647.0) ? static_cast<int32>(p) : 0;
        increment = (frequency == 0.0 || !std::isfinite(p)) ? 0.0 : 1.0 / p;
    }

    double startPhases[numWaveforms] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int32 waveform;
    double frequency;
    float sampleRate;
    double amplitude;
    double offset;
    double phaseOffset = 0.0;
    int32 periodSamples = 0;
    double phase = 0.0;
    double increment = 0.0;
    double randomScale = 1.0;
    double randomOffset = 0.0;
    double randomValue = 0.0;
    uint32 randomState = 1;
    uint32 randomSeed = 1;
    int32 randomBits = 0;
};
} // namespace Corvane
