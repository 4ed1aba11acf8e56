/*
 * Designs a fourth-order filter once, at construction, with the source resistance entering only
 * the denominator.
 */
#pragma once

#include "dsp/filters/IIRFilter.h"

namespace Corvane
{
/** The crunch channel's coupling network after its second triode stage, driven from
    that stage's plate output resistance. */
class BrelanzaTollanOverdriveInterstage23Crunch : public IIRFilter<double, 4, TDFII, 0>
{
public:
    BrelanzaTollanOverdriveInterstage23Crunch(double sourceResistance, float sampleRate) : IIRFilter(sampleRate)
    {
        const double R = sourceResistance;
        // The zero constant term blocks DC, so no bias level reaches the next stage.
        analogNumerator[0] = 0.0;
        analogNumerator[1] = 25483.3423852165;
        analogNumerator[2] = 30.014073449455;
        analogNumerator[3] = 0.00338652566042699;
        analogNumerator[4] = 3.56773306549162e-8;
        analogDenominator[0] = 465763.567159161;
        analogDenominator[1] = 26142.4880788656 + 0.0102467984775015 * R;
        analogDenominator[2] = 30.2048770493409 + 1.4501205260279497e-5 * R;
        analogDenominator[3] = 0.00339952792286077 + 4.19767919749107e-9 * R;
        // This term sets the high-frequency limit against analogNumerator[4]: R = 0 gives a gain
        // of 1, R = 100000 about 0.555.
        analogDenominator[4] = 3.56773306549162e-8 + 2.8604977354305e-13 * R;
        updateDigitalCoefficients();
    }
};
} // namespace Corvane
