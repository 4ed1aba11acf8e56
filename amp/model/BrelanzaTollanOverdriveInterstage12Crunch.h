#pragma once

#include "dsp/filters/ParametricIIRFilter.h"

namespace Corvane
{
/** The crunch channel's network between its first triode and the next stage, with the
    drive pot (0) and the Brite (1) and Boost (2) switches. */
class BrelanzaTollanOverdriveInterstage12Crunch : public ParametricIIRFilter<double, 2, 3, TDFII, 0>
{
public:
    enum Parameters { driveParameter, briteParameter, boostParameter };

    explicit BrelanzaTollanOverdriveInterstage12Crunch(float sampleRate);

    void updateCoefficients() override;
};
} // namespace Corvane
