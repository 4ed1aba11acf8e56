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

    explicit RU7ToneLevelCircuit(float sampleRate);

    void updateCoefficients() override;
};
} // namespace Corvane
