/*
 * Stores pointers to impulse responses in one flat table indexed by ring, angle, Z and W, and
 * checks that the table can be used. A grid with refused counts still constructs but has zero
 * cells, which makes containsCell false and validateShape fail.
 */
#include "cabinet/grid/RadialIRGrid.h"

#include <cmath>

namespace Corvane
{
namespace
{
bool axisInRange(int32 count, int32 minimum)
{
    return count >= minimum && count <= RadialIRGrid::maxAxisCount;
}
} // namespace

RadialIRGrid::RadialIRGrid(int32 rings, int32 angles, int32 zs, int32 ws, int32 samples, float rate)
    : ringCount(rings), angleCount(angles), zCount(zs), wCount(ws), length(samples), sampleRate(rate)
{
    const bool positive = rings > 0 && angles > 0 && zs > 0 && ws > 0;
    const bool bounded = rings <= maxAxisCount && angles <= maxAxisCount && zs <= maxAxisCount && ws <= maxAxisCount;
    // The axis limits are tested before the product is formed: 64 to the fourth power is
    // 16,777,216, which int32 holds, while unchecked counts could overflow.
    if (positive && bounded && rings * angles * zs * ws <= maxCells)
    {
        numCells = rings * angles * zs * ws;
        irs.allocate(numCells);
    }
}

bool RadialIRGrid::containsCell(int32 r, int32 a, int32 z, int32 w) const noexcept
{
    return numCells > 0 && r >= 0 && r < ringCount && a >= 0 && a < angleCount && z >= 0 && z < zCount && w >= 0
           && w < wCount;
}

void RadialIRGrid::setIR(const float* samples, int32 r, int32 a, int32 z, int32 w)
{
    if (r == 0)
    {
        // Angle 0 stands in for the caller's angle, so an out-of-range one does not stop the
        // store.
        if (! containsCell(0, 0, z, w))
            return;
        for (int32 i = 0; i < angleCount; ++i)
            irs[getCellIndex(0, i, z, w)] = samples;
        return;
    }
    if (containsCell(r, a, z, w))
        irs[getCellIndex(r, a, z, w)] = samples;
}

Result RadialIRGrid::validateShape() const
{
    // Ring, Z and W need two points to form an interval; a single angle will do, since it wraps
    // round to itself.
    if (! axisInRange(ringCount, 2) || ! axisInRange(angleCount, 1) || ! axisInRange(zCount, 2) || ! axisInRange(wCount, 2)
        || numCells == 0)
        return Result(false, "Cabinet grid size is invalid");
    if (length <= 0 || length > maxLength)
        return Result(false, "Cabinet IR length is invalid");
    // Infinity passes the > 0 test, so isfinite has to refuse it.
    if (! (sampleRate > 0.0f) || ! std::isfinite(sampleRate))
        return Result(false, "Cabinet IR sample rate is invalid");
    return Result(true, "OK");
}

Result RadialIRGrid::validate() const
{
    Result shape = validateShape();
    if (! shape.ok)
        return shape;
    for (int32 i = 0; i < numCells; ++i)
        if (irs[i] == nullptr)
            return Result(false, "Cabinet file lacks IRs for part of the grid");
    return Result(true, "OK");
}
} // namespace Corvane
