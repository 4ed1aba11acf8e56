#pragma once

#include "dsp/delay/DelayLine.h"
#include "effects/modulation/LFO.h"
#include "effects/modulation/SineBlock.h"

namespace Corvane
{
template <typename T>
class PitchModulator;

/** A delay line read at a distance an LFO sweeps between the base delay and
    zero, linearly interpolated: the moving read point shifts the pitch. One
    chorus voice, or the room reverb's input wobble. The LFO output must stay
    in [0, 1], which keeps every read inside the line. */
template <>
class PitchModulator<double>
{
public:
    PitchModulator() : line(44100.0f, 46) { line.setDelaySamples(46); }

    virtual ~PitchModulator() = default;

    double process(double x) noexcept
    {
        line.processSample(x);
        const double D = static_cast<double>(line.getDelayInSamples());
        const double m = sweep();
        return line.readInterpolated(D - (D - 1.0) * m);
    }

    /** The LFO's next value; a still LFO (no depth) only keeps time, saving its sine. */
    double sweep() noexcept
    {
        if (modulationLfo.getAmplitude() != 0.0 || modulationLfo.getWaveform() == Oscillator<double>::Random)
            return modulationLfo.nextValue();
        modulationLfo.advance(1);
        return modulationLfo.getOffset();
    }

    /** The next n sweep values into m, as sweep() gives them one by one but
        with the sine by its polynomial (within 1e-11 of the library sine). */
    void sweepBlock(double* m, int n) noexcept
    {
        const double amplitude = modulationLfo.getAmplitude();
        const double offset = modulationLfo.getOffset();
        const int32 waveform = modulationLfo.getWaveform();
        if (amplitude == 0.0 && waveform != Oscillator<double>::Random)
        {
            modulationLfo.nextPhases(m, n);
            for (int i = 0; i < n; ++i)
                m[i] = offset;
        }
        else if (waveform == Oscillator<double>::Sine)
        {
            modulationLfo.nextPhases(m, n);
            SineBlock::fill(m, n, amplitude, offset);
        }
        else
            for (int i = 0; i < n; ++i)
                m[i] = modulationLfo.nextValue();
    }

    /** Runs n samples through the line read at the swept distances m (from sweepBlock). */
    void processBlock(const double* x, const double* m, double* y, int n) noexcept
    {
        const double D = static_cast<double>(line.getDelayInSamples());
        for (int i = 0; i < n; ++i)
        {
            line.processSample(x[i]);
            y[i] = line.readInterpolated(D - (D - 1.0) * m[i]);
        }
    }

    virtual void onSampleRateChanged(float) {}
    virtual void onReset() {}

    /** Base delay of ceil(ms x rate / 1000) + 1 samples: the extra sample makes
        the longest delay exactly ms x rate / 1000 samples. */
    void setDelayTime(float ms)
    {
        const float n = std::ceil(modulationLfo.getSampleRate() * ms / 1000.0f);
        int32 d = 1;
        if (n <= 0.0f)
            d = 1;
        else if (n < 2147483647.0f)
            d = static_cast<int32>(n) + 1;
        line.setDelaySamples(d);
    }

    void setSampleRate(float rate)
    {
        modulationLfo.setSampleRate(rate);
        line.setSampleRate(rate);
        onSampleRateChanged(rate);
    }

    void reset()
    {
        modulationLfo.reset();
        line.clear();
        onReset();
    }

    LFO<double> modulationLfo { Oscillator<double>::Sine, 1.0, 44100.0f, 0.25, 0.25 };
    DelayLine<double> line;
};
} // namespace Corvane
