#pragma once

#include "amp/devices/QuadraticDiodeCurrentModel.h"
#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"

namespace Corvane
{
/** The diodes of the "Rattus" circuit, built once and shared by every pedal:
    the soft limits of the op-amp's output swing and the clipping pair. */
struct RattusDistortionDiodes
{
    static const QuadraticDiodeCurrentModel& rail() noexcept;
    static const ShockleyAntiparallelDiodesCurrentModel& clipperPair() noexcept;
};
} // namespace Corvane
