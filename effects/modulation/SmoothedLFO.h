#pragma once

#include "dsp/filters/MatchedBiquad.h"
#include "effects/modulation/LFO.h"
#include "effects/modulation/SineBlock.h"

namespace Corvane
{
/** A unipolar LFO (output in [0, 1]) behind a 22 kHz low-pass that rounds the
    corners of its square and ramp waveforms: the chorus voices' tremolo. */
struct SmoothedLFO
{
    static constexpr float smoothingFrequency = 22000.0f;

    LFO<double> lfo { Oscillator<double>::Sine, 1.0, 44100.0f, 0.5, 0.5 };
    MatchedBiquad smoothingFilter = makeSmoothingFilter(44100.0f);

    double getNextValue() noexcept
    {
        double v;
        if (lfo.getWaveform() == Oscillator<double>::Sine)
        {
            v = lfo.getOffset() + lfo.getAmplitude() * sinOfTurns(lfo.getPhase());
            lfo.advance(1);
        }
        else
            v = lfo.nextValue();
        return MatchedBiquad::processSample(smoothingFilter, v);
    }

    /** The next n values ahead of the low-pass into v: the sine by its
        polynomial over the whole block, other waveforms one by one. */
    void nextRawValues(double* v, int n) noexcept
    {
        if (lfo.getWaveform() == Oscillator<double>::Sine)
        {
            const double offset = lfo.getOffset();
            const double amplitude = lfo.getAmplitude();
            lfo.nextPhases(v, n);
            SineBlock::fill(v, n, amplitude, offset);
        }
        else
            for (int i = 0; i < n; ++i)
                v[i] = lfo.nextValue();
    }

    /** sin(2 pi p) for p in [0, 1), within 1e-11: one per voice and sample is the chorus's main cost. */
    static double sinOfTurns(double p) noexcept { return Oscillator<double>::sinOfTurns(p); }

    void setSampleRate(float rate)
    {
        lfo.setSampleRate(rate);
        smoothingFilter.sampleRate = rate;
        MatchedBiquad::computeCoefficients<double>(smoothingFilter);
    }

    /** Restarts the waveform only: the low-pass glides from its last value. */
    void reset() { lfo.reset(); }

    static MatchedBiquad makeSmoothingFilter(float rate) noexcept
    {
        MatchedBiquad f;
        f.type = MatchedBiquad::Type::lowPass;
        f.frequency = smoothingFrequency;
        f.q = 0.70710677f;
        f.gain = 1.0f;
        f.outputGain = 1.0f;
        f.mix = 1.0f;
        f.flag = false;
        f.sampleRate = rate;
        MatchedBiquad::computeCoefficients<double>(f);
        return f;
    }
};
} // namespace Corvane
