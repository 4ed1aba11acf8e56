#pragma once

#include "dsp/filters/IIRFilter.h"

namespace Corvane
{

/** Fixed fourth-order model of a loudspeaker's resonance: a bump of about
    +6.7 dB near 70 Hz over -1.45 dB at DC, and a top end rising towards
    +6 dB. No parameters: owners blend it in by a mix. */
template <typename T>
class SpeakerResonanceFilter : public IIRFilter<T, 4, TDFII, 0>
{
public:
    explicit SpeakerResonanceFilter(float fs) : IIRFilter<T, 4, TDFII, 0>(fs)
    {
        static constexpr float numerator[5] = { -380933.875f, -3345.4419f, -8.1271629f, -0.0082012443f, -6.5463263e-07f };
        static constexpr float denominator[5] = { -450228.5f, -2426.2595f, -5.1133685f, -0.0081615243f, -3.2965551e-07f };
        for (int k = 0; k < 5; ++k)
        {
            this->analogNumerator[k] = static_cast<T>(numerator[k]);
            this->analogDenominator[k] = static_cast<T>(denominator[k]);
        }
        this->updateDigitalCoefficients();
    }
};

} // namespace Corvane
