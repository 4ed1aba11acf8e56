#pragma once

#include "dsp/filters/ParametricIIRFilter.h"

namespace Corvane
{
/** Base of the power amplifier's reactive-load filters: a parametric filter whose
    analog design also follows a loudspeaker load record held by the concrete class.
    It adds no operation of its own; the family's slots are the whole interface the
    factoriser and the amplifier's parameter push rely on. */
template <typename T, int N, int P, template <typename> class Structure = TDFII, int Variant = 0>
class PowerAmpFilter : public ParametricIIRFilter<T, N, P, Structure, Variant>
{
public:
    explicit PowerAmpFilter(float fs) : ParametricIIRFilter<T, N, P, Structure, Variant>(fs) {}
};
} // namespace Corvane
