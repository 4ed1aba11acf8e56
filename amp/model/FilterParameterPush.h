#pragma once

#include <type_traits>

namespace Corvane
{
/** Carries a knob change into a factorised filter: the wrapped filter is redesigned and
    the new design is handed to the audio thread only when a coefficient changed, so a
    repeated value never makes the audio thread refactorise. */
template <typename Wrapper>
void pushFilterParameter(Wrapper& wrapper, int index, float value)
{
    auto& filter = wrapper.getFilter();
    constexpr int count = std::remove_reference_t<decltype(filter)>::order + 1;
    double numerator[count];
    double denominator[count];
    for (int k = 0; k < count; ++k)
    {
        numerator[k] = filter.getAnalogNumerator()[k];
        denominator[k] = filter.getAnalogDenominator()[k];
    }
    filter.setParameter(index, value, true);
    bool changed = false;
    for (int k = 0; k < count; ++k)
        changed = changed || !(numerator[k] == filter.getAnalogNumerator()[k])
               || !(denominator[k] == filter.getAnalogDenominator()[k]);
    if (changed)
        wrapper.publishCoefficients();
}
} // namespace Corvane
