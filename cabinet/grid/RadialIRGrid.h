#pragma once

#include "core/Result.h"
#include "core/containers/HeapBlock.h"
#include "core/misc/IntTypes.h"

namespace Corvane
{
// The impulse responses of one cabinet over four microphone axes (ring,
// angle around the centre, distance Z, microphone angle W), with the
// cabinet's filter response and render settings. It points into samples that
// its cabinet owns and must not outlive them.
class RadialIRGrid
{
public:
    // Larger grids are refused: the counts come from files.
    static constexpr int32 maxAxisCount = 64;
    static constexpr int32 maxLength = 1 << 18;
    static constexpr int32 maxCells = 1 << 14;

    RadialIRGrid(int32 ringCount, int32 angleCount, int32 zCount, int32 wCount, int32 length, float sampleRate);
    virtual ~RadialIRGrid() = default;

    RadialIRGrid(const RadialIRGrid&) = delete;
    RadialIRGrid& operator=(const RadialIRGrid&) = delete;

    // 0 when the counts give no cells (or too many to hold).
    int32 getNumCells() const noexcept { return numCells; }
    int32 getCellIndex(int32 r, int32 a, int32 z, int32 w) const noexcept
    {
        return ((r * angleCount + a) * zCount + z) * wCount + w;
    }
    bool containsCell(int32 r, int32 a, int32 z, int32 w) const noexcept;

    // Ring 0 is a single point: its response goes to every angle and `a` is
    // ignored. Indices outside the grid store nothing.
    void setIR(const float* samples, int32 r, int32 a, int32 z, int32 w);
    const float* getIR(int32 cell) const noexcept { return cell >= 0 && cell < numCells ? irs[cell] : nullptr; }

    // Whether the counts, length and rate are usable; the message says what
    // is wrong.
    Result validateShape() const;
    // The shape, and every cell holds a response.
    Result validate() const;

    const int32 ringCount;
    const int32 angleCount;
    const int32 zCount;
    const int32 wCount;
    const int32 length;
    const float sampleRate;

    // length samples, or none.
    const float* filterIR = nullptr;

    // Render settings: distance delay on, microphone distance in metres at
    // Z = 0 and 1, level lost in dB per unit of radius, Z and W, grid gain.
    bool sdd = false;
    float zmin = 0.0f;
    float zmax = 0.0f;
    float rgl = 0.0f;
    float zgl = 0.0f;
    float wgl = 0.0f;
    float ggv = 0.0f;

private:
    int32 numCells = 0;
    HeapBlock<const float*> irs;
};
} // namespace Corvane
