#pragma once

#include "cabinet/grid/RadialIRGrid.h"
#include "core/misc/IntTypes.h"

namespace Corvane
{
// Where the microphone stands on a cabinet's grid: the polar position of a
// point on the speaker's face, the distance Z and microphone angle W, the
// grid points that bracket them on each axis and the weights of the 16
// bracketing responses (quadrilinear interpolation; the angle axis is a
// closed circle).
struct RadialPlacement
{
    // x and y in -1..1 (y up, the speaker centre at 0, 0); z and w in 0..1.
    void update(const RadialIRGrid& grid, float x, float y, float z, float w) noexcept;

    // Corner k (bit 0 ring high, bit 1 angle high, bit 2 Z high, bit 3 W high).
    int32 getCornerCell(const RadialIRGrid& grid, int corner) const noexcept;

    // out[0 .. length) = the weighted sum of the 16 corner responses.
    void sumResponse(const RadialIRGrid& grid, float* out) const noexcept;

    int32 ringLow = 0, ringHigh = 1;
    int32 angleLow = 0, angleHigh = 1;
    int32 zLow = 0, zHigh = 1;
    int32 wLow = 0, wHigh = 1;
    float radius = 0.0f;
    float angle = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    float weights[16] {};
};
} // namespace Corvane
