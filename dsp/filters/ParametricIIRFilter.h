#pragma once

#include "core/misc/Assert.h"
#include "dsp/filters/IIRFilter.h"

namespace Corvane
{

/** IIRFilter whose analog coefficients follow from P normalised control values (knob
    positions); a concrete filter computes them in updateCoefficients. */
template <typename T, int N, int P, template <typename> class Structure = TDFII, int Variant = 0>
class ParametricIIRFilter : public IIRFilter<T, N, Structure, Variant>
{
public:
    static constexpr int numParameters = P;

    explicit ParametricIIRFilter(float fs) : IIRFilter<T, N, Structure, Variant>(fs) {}

    /** With update, the hook sees the old value before the store and the filter is
        redesigned; without, the value is only stored for a later updateCoefficients. */
    virtual void setParameter(int32 index, float value, bool update)
    {
        CORVANE_ASSERT(index >= 0 && index < P);
        if (update)
        {
            onParameterChanging(index, value, true);
            parameters[index] = value;
            updateCoefficients();
        }
        else
        {
            parameters[index] = value;
        }
    }

    virtual void onParameterChanging(int32 index, float value, bool update) {}

    /** Writes the analog arrays from the parameters, then calls updateDigitalCoefficients. */
    virtual void updateCoefficients() = 0;

    float getParameter(int32 index) const noexcept { return parameters[index]; }

protected:
    float parameters[P] = {};
};

} // namespace Corvane
