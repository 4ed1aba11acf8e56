/*
 * Builds a first-order high-pass from one resistance and hands its digital section, with the
 * running state, to a block loop.
 */
#include "effects/pedals/zuza/ZuzaOverdriveInputFilter.h"

namespace Corvane
{
ZuzaOverdriveInputFilter::ZuzaOverdriveInputFilter(double R, float sampleRate)
    : IIRFilter<double, 1, TDFII, 0>(sampleRate), resistance(R)
{
    analogDenominator[0] = 1000000.01 + resistance;
    analogDenominator[1] = 0.0200000002 * resistance + 10000.0002;
    // No constant term in the numerator means zero gain at DC; the two s terms set the passband
    // gain.
    analogNumerator[0] = 0.0;
    analogNumerator[1] = 10000.0002;
    updateDigitalCoefficients();
}

ZuzaOverdriveInputFilter::Section ZuzaOverdriveInputFilter::takeSection() noexcept
{
    double numerator[2], denominator[2];
    takeRunningCoefficients(numerator, denominator);
    return {numerator[0], numerator[1], denominator[1], structure.state[0], structure.initialState[0]};
}
} // namespace Corvane
