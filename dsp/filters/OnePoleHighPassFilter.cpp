#include "dsp/filters/OnePoleHighPassFilter.h"

#include <cmath>

namespace Corvane
{

OnePoleHighPassFilter::OnePoleHighPassFilter(double cutoffFrequency, double sampleRate) noexcept
    : cutoff(cutoffFrequency), rate(sampleRate)
{
    updateCoefficient();
}

void OnePoleHighPassFilter::setSampleRate(double fs) noexcept
{
    rate = fs;
    updateCoefficient();
}

void OnePoleHighPassFilter::setCutoffFrequency(double fc) noexcept
{
    cutoff = fc;
    updateCoefficient();
}

void OnePoleHighPassFilter::setState(double previousInput, double previousOutput, bool alsoSaved) noexcept
{
    x1 = previousInput;
    y1 = previousOutput;
    if (alsoSaved)
    {
        savedX1 = previousInput;
        savedY1 = previousOutput;
    }
}

void OnePoleHighPassFilter::saveState() noexcept
{
    savedX1 = x1;
    savedY1 = y1;
}

void OnePoleHighPassFilter::restoreState() noexcept
{
    x1 = savedX1;
    y1 = savedY1;
}

void OnePoleHighPassFilter::updateCoefficient() noexcept
{
    const double k = (1.0 / (cutoff * 6.283185307179586)) * rate;
    // A cutoff of 0 or below, or a rate of 0, has no high-pass: pass the signal through
    // (k -> infinity) instead of writing a non-finite coefficient into the state.
    coefficient = std::isfinite(k) && k > 0.0 ? k / (1.0 + k) : 1.0;
}

} // namespace Corvane
