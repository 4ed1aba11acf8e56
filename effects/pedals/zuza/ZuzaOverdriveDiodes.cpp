/*
 * Holds the diode models as constants of this file and hands out references to them. The clipping
 * stage recognises a switched-out element by the address of its null model, not by its parameters,
 * so an accessor must return the same object on each call and never a copy.
 */
#include "effects/pedals/zuza/ZuzaOverdriveDiodes.h"

namespace Corvane
{
namespace
{
const ShockleyDiodeCurrentModel zuzaClampDiode({2.2282239999999998e-8, 17.691988579516337, 1.92e-7});
const ShockleyDiodeCurrentModel zuzaNullDiode({0.0, 0.0, 0.0});
// The feedback and shunt pairs differ only in their second parameter.
const ShockleyAntiparallelDiodesCurrentModel zuzaFeedbackDiodePair({2.2727884799999996e-8, 7.941737095694001, 1.92e-7});
const ShockleyAntiparallelDiodesCurrentModel zuzaShuntDiodePair({2.2727884799999996e-8, 17.868908465311502, 1.92e-7});
const ShockleyAntiparallelDiodesCurrentModel zuzaNullDiodePair({0.0, 0.0, 0.0});
} // namespace

const ShockleyDiodeCurrentModel& ZuzaOverdriveDiodes::clamp() noexcept { return zuzaClampDiode; }
const ShockleyDiodeCurrentModel& ZuzaOverdriveDiodes::nullDiode() noexcept { return zuzaNullDiode; }
const ShockleyAntiparallelDiodesCurrentModel& ZuzaOverdriveDiodes::feedbackPair() noexcept { return zuzaFeedbackDiodePair; }
const ShockleyAntiparallelDiodesCurrentModel& ZuzaOverdriveDiodes::shuntPair() noexcept { return zuzaShuntDiodePair; }
const ShockleyAntiparallelDiodesCurrentModel& ZuzaOverdriveDiodes::nullPair() noexcept { return zuzaNullDiodePair; }
} // namespace Corvane
