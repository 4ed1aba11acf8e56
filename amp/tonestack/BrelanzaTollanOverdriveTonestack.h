#pragma once

#include "dsp/filters/ParametricIIRFilter.h"

namespace Corvane
{
/** One channel's passive tone network with its volume pot and the capacitive load at the
    volume wiper, as a fifth-order filter of Bass, Middle, Treble and Volume (0..1). */
class BrelanzaTollanOverdriveTonestack : public ParametricIIRFilter<double, 5, 4, TDFII, 0>
{
public:
    enum Parameters { bassParameter, middleParameter, trebleParameter, volumeParameter };

    BrelanzaTollanOverdriveTonestack(double sourceResistance, float sampleRate);

    void updateCoefficients() override { computeAnalogCoefficients(); }

    /** Writes H(s) of the network from the knobs, designs the digital filter and tells
        the listeners. */
    void computeAnalogCoefficients();

    static float bassTaper(float v) noexcept;
    static float volumeTaper(float v) noexcept;

private:
    double sourceResistance;
};
} // namespace Corvane
