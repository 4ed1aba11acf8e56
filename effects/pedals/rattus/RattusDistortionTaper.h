#pragma once

namespace Corvane
{
/** The "Rattus" potentiometer taper: 0 at 0, 0.1 at the middle, 1 at the end,
    in single precision as the knobs deliver it. */
inline float rattusTaper(float x) noexcept
{
    return x <= 0.5f ? (x + x) * 0.1f : (x - 0.5f) * 1.8f + 0.1f;
}
} // namespace Corvane
