#pragma once

#include "dsp/filters/MatchedBiquad.h"
#include "effects/modulation/LFO.h"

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

    /** sin(2 pi p) for p in [0, 1) by an odd polynomial on the folded quarter
        wave, within 1e-11: one per voice and sample is the chorus's main cost. */
    static double sinOfTurns(double p) noexcept
    {
        double x = 0.5 - p; // sin(2 pi p) = sin(2 pi (0.5 - p))
        if (x > 0.25)
            x = 0.5 - x;
        else if (x < -0.25)
            x = -0.5 - x;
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
