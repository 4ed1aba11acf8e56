/*
 * Keeps one constant model for the rail limits and one for the clipping pair, and hands out
 * references whose addresses the circuit's constructor stores as pointers.
 */
#include "effects/pedals/rattus/RattusDistortionDiodes.h"

namespace Corvane
{
namespace
{
const QuadraticDiodeCurrentModel rattusRailDiode({80000.0, 0.0, 0.0, 1.8});
const ShockleyAntiparallelDiodesCurrentModel rattusClipperDiodePair({2.2727884799999996e-8, 17.868908465311502, 1.92e-7});
} // namespace

const QuadraticDiodeCurrentModel& RattusDistortionDiodes::rail() noexcept { return rattusRailDiode; }
const ShockleyAntiparallelDiodesCurrentModel& RattusDistortionDiodes::clipperPair() noexcept
{
    return rattusClipperDiodePair;
}
} // namespace Corvane
