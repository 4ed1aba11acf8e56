#pragma once

#include "dsp/filters/ParametricIIRFilter.h"

namespace Corvane
{
/** The "Rattus" output stage: a fixed second-order high-pass (poles near 1.6 and
    7.2 Hz) whose high-frequency gain follows the "Volume" position. */
class RattusDistortionOutputFilter final : public ParametricIIRFilter<double, 2, 1, TDFII, 0>
{
public:
    explicit RattusDistortionOutputFilter(float sampleRate);

    void updateCoefficients() override;
};
} // namespace Corvane
