#pragma once

#include "amp/devices/LaneRow.h"

namespace Corvane
{
/** Plate currents of four independent triodes at once, one per lane. */
template <typename T, int Width>
class VectorizedTriodePlateCurrentModel
{
public:
    virtual ~VectorizedTriodePlateCurrentModel() = default;

    /** The five parameters of lane 0..3. */
    virtual const T* parameters(int lane) const noexcept = 0;
    virtual void evaluate(const LaneRow<T>& Vg, const LaneRow<T>& Vk, const LaneRow<T>& Vp, LaneRow<T>& Ip,
                          LaneRow<T>& dVg, LaneRow<T>& dVk, LaneRow<T>& dVp) const noexcept = 0;
};
} // namespace Corvane
