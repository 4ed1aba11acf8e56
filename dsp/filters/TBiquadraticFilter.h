/*
 * Evaluates a second-order recursion and reports its gain in two ways. The analog coefficients
 * serve getPeakGain, the digital ones the magnitude and the audio. processBlock and processSample
 * share the history arrays, so either can continue where the other stopped. The recursion does not
 * divide by entry 0 of the digital denominator, so that entry must be 1, while getMagnitude does
 * its own scaling.
 */
#pragma once

#include "dsp/filters/PolynomialRoots.h"
#include "dsp/filters/TBaseFilter.h"

#include <cmath>
#include <complex>

namespace Corvane
{

/** Second-order cascade section in direct form I. */
template <typename T>
class TBiquadraticFilter : public TBaseFilter<T>
{
public:
    TBiquadraticFilter() : TBaseFilter<T>(2, 2) {}

    /** Estimate from the analog roots: each zero that lies farther out than its pole
        raises the gain by the ratio of their magnitudes. Stack memory only, so a cascade
        can be rebuilt on the audio thread. */
    T getPeakGain() const override
    {
        const T* b = this->analogNumerator;
        const T* a = this->analogDenominator;
        // A constant numerator has no zeros to search for, so the gain at s = 0 is the result.
        if (b[2] == T(0) && b[1] == T(0))
            return b[0] / a[0];

        T numerator[3] = { b[0], b[1], b[2] };
        T denominator[3] = { a[0], a[1], a[2] };
        std::complex<T> zeros[2] = {};
        std::complex<T> poles[2] = {};
        RootSearchRandom random;
        findPolynomialRoots<T>(numerator, b[2] != T(0) ? 2 : 1, zeros, random);
        findPolynomialRoots<T>(denominator, 2, poles, random);

        // Roots are paired by their position in the arrays, and a ratio below 1 counts as 1. Zeros
        // of magnitude 4 and 1 against poles of magnitude 2 and 2 give factors 2 and 1, so b[2] =
        // 1 yields 2.
        const T g1 = std::max(T(1), std::abs(zeros[0]) / std::abs(poles[0]));
        const T g2 = b[2] != T(0) ? std::max(T(1), std::abs(zeros[1]) / std::abs(poles[1])) : T(1);
        return b[2] != T(0) ? g1 * g2 * b[2] : g1 * g2;
    }

    T getMagnitude(T w, bool inDecibels) const override
    {
        const T a0 = this->digitalDenominator[0];
        const T B0 = this->digitalNumerator[0] / a0;
        const T B1 = this->digitalNumerator[1] / a0;
        const T B2 = this->digitalNumerator[2] / a0;
        const T A1 = this->digitalDenominator[1] / a0;
        const T A2 = this->digitalDenominator[2] / a0;
        const T sw = std::sin(w / T(2));
        // Equals 2 - 2 cos w, but the sine keeps its precision at low w, where cos w rounds to 1
        // and the difference would vanish.
        const T phi = T(4) * sw * sw;
        // For B = (1, 2, 1), N is 16 at w = 0, where phi is 0, and 16 + (4 - 8) * 4 = 0 at w = pi,
        // where phi is 4.
        const T N = (B0 + B1 + B2) * (B0 + B1 + B2) + (B0 * B2 * phi - ((B0 + B2) * B1 + T(4) * B0 * B2)) * phi;
        const T D = (T(1) + A1 + A2) * (T(1) + A1 + A2) + (A2 * phi - ((T(1) + A2) * A1 + T(4) * A2)) * phi;
        // N and D are squared magnitudes, hence the factor 10; the division by 20 below turns the
        // level back into an amplitude.
        const T dB = T(10) * std::log10(N) - T(10) * std::log10(D);
        return inDecibels ? dB : std::pow(T(10), dB / T(20));
    }

    void processBlock(const T* src, T* dst, int32 n) override
    {
        const T* b = this->digitalNumerator;
        const T* a = this->digitalDenominator;
        const T b0 = b[0], b1 = b[1], b2 = b[2], a1 = a[1], a2 = a[2];
        T* in = this->inputHistory;
        T* out = this->outputHistory;
        T x1 = in[1], x2 = in[2], y1 = out[1], y2 = out[2];
        for (int32 i = 0; i < n; ++i)
        {
            const T x = src[i];
            // From a zeroed history, b = (1, 0, 0) with a1 = -0.5 and a2 = 0 turns the input 1, 0,
            // 0 into 1, 0.5, 0.25.
            const T y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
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
        const T* b = this->digitalNumerator;
        const T* a = this->digitalDenominator;
        const T y = b[0] * x + b[1] * in[1] + b[2] * in[2] - a[1] * out[1] - a[2] * out[2];
        in[2] = in[1];
        in[1] = x;
        out[2] = out[1];
        out[1] = y;
        return y;
    }
};

} // namespace Corvane
