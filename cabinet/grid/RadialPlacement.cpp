/*
 * Turns a microphone position into the 16 grid cells around it and blends their responses with
 * linear weights on four axes. update must run first and with the same grid, since sumResponse
 * relies on the indices and weights it stored.
 */
#include "cabinet/grid/RadialPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvane
{
namespace
{
// Points at 0 .. 1 with both ends included; the last interval is closed.
void bracketOpenAxis(int32 count, float v, int32& low, int32& high) noexcept
{
    // With 5 points, v = 0.5 gives k = 2 and the pair 2, 3; v = 1 gives k = 4, pulled back to 3, 4
    // so that high stays on the axis.
    const int32 c = count - 1;
    const auto k = static_cast<int32>(static_cast<float>(c) * v);
    low = k >= c ? k - 1 : k;
    high = low + 1;
}

float fraction(float v, int32 low, float step) noexcept
{
    // With step 0.25, v = 0.6 and low = 2 this is 0.1 / 0.25 = 0.4; the clamp absorbs rounding at
    // the ends.
    return std::clamp((v - static_cast<float>(low) * step) / step, 0.0f, 1.0f);
}

float unitClamp(float v) noexcept
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

void RadialPlacement::update(const RadialIRGrid& grid, float x, float y, float zIn, float wIn) noexcept
{
    x = std::isfinite(x) ? x : 0.0f;
    y = std::isfinite(y) ? y : 0.0f;
    z = unitClamp(zIn);
    w = unitClamp(wIn);
    bracketOpenAxis(grid.zCount, z, zLow, zHigh);
    bracketOpenAxis(grid.wCount, w, wLow, wHigh);

    // The corners of the square lie beyond radius 1 and take the outer ring.
    radius = std::min(std::sqrt(x * x + y * y), 1.0f);
    bracketOpenAxis(grid.ringCount, radius, ringLow, ringHigh);

    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
    float turn = std::atan2(y, x);
    // atan2 returns -pi to pi. A tiny negative turn can round up to a full circle, hence the k >=
    // angleCount test below.
    if (turn < 0.0f)
        turn += twoPi;
    angle = turn / twoPi;
    const auto k = static_cast<int32>(static_cast<float>(grid.angleCount) * angle);
    angleLow = k >= grid.angleCount ? k - 1 : k;
    // The angle axis is a circle: with 8 angles, 0.95 of a turn lies between angle 7 and angle 0.
    angleHigh = angleLow == grid.angleCount - 1 ? 0 : angleLow + 1;

    const float tr = fraction(radius, ringLow, 1.0f / static_cast<float>(grid.ringCount - 1));
    const float ta = fraction(angle, angleLow, 1.0f / static_cast<float>(grid.angleCount));
    const float tz = fraction(z, zLow, 1.0f / static_cast<float>(grid.zCount - 1));
    const float tw = fraction(w, wLow, 1.0f / static_cast<float>(grid.wCount - 1));
    // Bits 0 to 3 of corner pick the high side in ring, angle, Z and W, as in getCornerCell. The
    // weights sum to 1 up to rounding.
    for (int corner = 0; corner < 16; ++corner)
        weights[corner] = ((corner & 1) ? tr : 1.0f - tr) * ((corner & 2) ? ta : 1.0f - ta)
                          * ((corner & 4) ? tz : 1.0f - tz) * ((corner & 8) ? tw : 1.0f - tw);
}

int32 RadialPlacement::getCornerCell(const RadialIRGrid& grid, int corner) const noexcept
{
    return grid.getCellIndex((corner & 1) ? ringHigh : ringLow, (corner & 2) ? angleHigh : angleLow,
                             (corner & 4) ? zHigh : zLow, (corner & 8) ? wHigh : wLow);
}

void RadialPlacement::sumResponse(const RadialIRGrid& grid, float* out) const noexcept
{
    const int32 n = grid.length;
    std::fill(out, out + n, 0.0f);
    for (int corner = 0; corner < 16; ++corner)
    {
        const float g = weights[corner];
        const float* ir = grid.getIR(getCornerCell(grid, corner));
        if (g == 0.0f || ir == nullptr)
            continue;
        for (int32 i = 0; i < n; ++i)
            out[i] += g * ir[i];
    }
}
} // namespace Corvane
