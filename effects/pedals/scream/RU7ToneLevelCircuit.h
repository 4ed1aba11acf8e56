#pragma once

#include "dsp/filters/ParametricIIRFilter.h"

namespace Corvane
{
/** The "Scream" tone and level section: an op-amp tone stage followed by the
    passive level network, as one fourth-order filter of the knob positions
    "Tone", "Level" and "Hot" (which changes the input shunt capacitor). */
class RU7ToneLevelCircuit final : public ParametricIIRFilter<double, 4, 3, TDFII, 0>
{
public:
    enum Parameters
    {
        toneParameter,
        levelParameter,
        hotParameter
    };

    /** The running coefficients and the signal state as plain values, so that
        a block loop keeps them out of the filter's shared records; it computes
        what processSample computes, and storeKernel hands the state back. */
    struct Kernel
    {
        double numerator[order + 1];
        double denominator[order + 1];
        double state[order];

        double processSample(double x) noexcept
        {
            const double y = numerator[0] * x + state[0];
            for (int j = 0; j < order - 1; ++j)
                state[j] = (numerator[j + 1] * x + state[j + 1]) - denominator[j + 1] * y;
            state[order - 1] = numerator[order] * x - denominator[order] * y;
            return y;
        }
    };

    explicit RU7ToneLevelCircuit(float sampleRate);

    void updateCoefficients() override;

    /** Audio thread: takes a newly designed set first, as processSample does. */
    Kernel loadKernel() noexcept
    {
        Kernel k;
        takeRunningCoefficients(k.numerator, k.denominator);
        for (int j = 0; j < order; ++j)
            k.state[j] = structure.state[j];
        return k;
    }

    void storeKernel(const Kernel& k) noexcept
    {
        for (int j = 0; j < order; ++j)
            structure.state[j] = k.state[j];
    }
};
} // namespace Corvane
