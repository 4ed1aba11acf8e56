#pragma once

#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "amp/devices/ShockleyDiodeCurrentModel.h"

namespace Corvane
{
/** The diodes of the "Zuza" circuit, built once and shared by every channel.
    The null models carry no current and stand for a switched-out element. */
struct ZuzaOverdriveDiodes
{
    static const ShockleyDiodeCurrentModel& clamp() noexcept;
    static const ShockleyDiodeCurrentModel& nullDiode() noexcept;
    static const ShockleyAntiparallelDiodesCurrentModel& feedbackPair() noexcept;
    static const ShockleyAntiparallelDiodesCurrentModel& shuntPair() noexcept;
    static const ShockleyAntiparallelDiodesCurrentModel& nullPair() noexcept;
};
} // namespace Corvane
