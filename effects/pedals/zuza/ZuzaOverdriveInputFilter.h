#pragma once

#include "dsp/filters/IIRFilter.h"

namespace Corvane
{
/** The fixed first-order input high-pass of a "Zuza" channel (about 15.8 Hz). */
class ZuzaOverdriveInputFilter : public IIRFilter<double, 1, TDFII, 0>
{
public:
    ZuzaOverdriveInputFilter(double resistance, float sampleRate);

private:
    double resistance;
};
} // namespace Corvane
