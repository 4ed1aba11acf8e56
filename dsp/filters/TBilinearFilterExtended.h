/*
 * Runs a first-order recursion and reports its gain from the coefficients. Samples pass through
 * processBlock or processSample, which keep the same history layout, so calls to them can be
 * mixed; the second past sample is carried along but does not enter the output. Neither method
 * reads entry 0 of the digital denominator, so the coefficients must already be scaled to make it
 * 1.
 */
#pragma once

#include "dsp/filters/TBilinearFilter.h"

#include <cmath>

namespace Corvane
{

/** First-order section that keeps two past samples, so that it can take over the state of
    a second-order section when a cascade is regrouped. */
template <typename T>
class TBilinearFilterExtended : public TBilinearFilter<T>
{
public:
    TBilinearFilterExtended() : TBilinearFilter<T>(2) {}

    /** The larger of the analog gains at s = 0 and s -> infinity, sign kept. */
    T getPeakGain() const override
    {
        if (this->order < 0)
            return T(0);
        // A numerator of {1, -6} over a denominator of {1, 2} gives the ratios 1 and -3, so -3 is
        // returned.
        T peak = this->analogNumerator[0] / this->analogDenominator[0];
        for (int32 i = 1; i <= this->order; ++i)
        {
            const T ratio = this->analogNumerator[i] / this->analogDenominator[i];
            if (std::abs(ratio) > std::abs(peak))
                peak = ratio;
        }
        return peak;
    }

    T getMagnitude(T w, bool inDecibels) const override
    {
        const T a0 = this->digitalDenominator[0];
        const T B0 = this->digitalNumerator[0] / a0;
        const T B1 = this->digitalNumerator[1] / a0;
        const T A1 = this->digitalDenominator[1] / a0;
        const T c = std::cos(w);
        // Squared magnitude: |B0 + B1 e^-jw|^2 expands to B0^2 + B1^2 + 2 B0 B1 cos w, and the
        // denominator likewise. With B0 = B1 = 0.5 and A1 = 0 it is 1 at w = 0 and 0 at w = pi.
        const T h = (B0 * B0 + B1 * B1 + T(2) * B0 * B1 * c) / (T(1) + A1 * A1 + T(2) * A1 * c);
        T magnitude = std::sqrt(std::abs(h));
        if (h < T(0))
            magnitude = -magnitude;
        return inDecibels ? T(20) * std::log10(magnitude) : magnitude;
    }

    void processBlock(const T* src, T* dst, int32 n) override
    {
        const T b0 = this->digitalNumerator[0], b1 = this->digitalNumerator[1], a1 = this->digitalDenominator[1];
        T* in = this->inputHistory;
        T* out = this->outputHistory;
        T x1 = in[1], x2 = in[2], y1 = out[1], y2 = out[2];
        for (int32 i = 0; i < n; ++i)
        {
            const T x = src[i];
            const T y = b0 * x + b1 * x1 - a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            dst[i] = y;
        }
        in[1] = x1;
        in[2] = x2;
        out[1] = y1;
        out[2] = y2;
    }

    T processSample(T x) override
    {
        T* in = this->inputHistory;
        T* out = this->outputHistory;
        const T y = this->digitalNumerator[0] * x + this->digitalNumerator[1] * in[1] - this->digitalDenominator[1] * out[1];
        // The older entry moves first; the reverse order would put x into both.
        in[2] = in[1];
        in[1] = x;
        out[2] = out[1];
        out[1] = y;
        return y;
    }
};

} // namespace Corvane
