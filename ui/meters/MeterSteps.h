#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// What the meters share: a 0..1 range of a number of steps, and the step a
// value shows as.
namespace MeterSteps
{
// A count below 1 counts as 1, so the range always has a usable interval.
template <typename ValueType>
juce::NormalisableRange<ValueType> makeRange(int numSteps)
{
    return { ValueType(0), ValueType(1), ValueType(1) / static_cast<ValueType>(juce::jmax(1, numSteps)) };
}

// NaN shows as 0; infinities and values outside 0..1 as the nearer end.
template <typename ValueType>
ValueType quantise(const juce::NormalisableRange<ValueType>& range, ValueType value)
{
    if (std::isnan(value))
        return ValueType(0);
    return range.snapToLegalValue(value);
}

// Where a level meter shows a peak of the given full scale: 9x / (8x + 1) of
// the peak's share x, so quiet playing still moves the bar. NaN stays NaN.
inline float shapeLevel(float peak, float fullScale) noexcept
{
    if (std::isnan(peak))
        return peak;
    const float x = juce::jlimit(0.0f, 1.0f, peak / fullScale);
    return 9.0f * x / (8.0f * x + 1.0f);
}
} // namespace MeterSteps
