#pragma once

#include "dsp/filters/IIRFilter.h"

namespace Corvane
{
/** The guitar input network in front of both channels, driven through the pickup's
    source resistance. */
class BrelanzaTollanOverdriveInputFilter : public IIRFilter<double, 2, TDFII, 0>
{
public:
    BrelanzaTollanOverdriveInputFilter(double sourceResistance, float sampleRate) : IIRFilter(sampleRate)
    {
        const double R = sourceResistance;
        analogNumerator[0] = 375331846940.80707;
        analogNumerator[1] = 348434151.0859511;
        analogNumerator[2] = 35.37859867401791;
        analogDenominator[0] = 375331846940.80707 + 375331.8469408072 * R;
        analogDenominator[1] = 350633844.9854458 + 382.98228468389743 * R;
        analogDenominator[2] = 3941.422049764499 + 0.061383237506977446 * R;
        updateDigitalCoefficients();
    }
};
} // namespace Corvane
