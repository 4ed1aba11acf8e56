#pragma once

#include "amp/devices/TriodeRecords.h"
#include "amp/devices/VectorizedTriodePlateCurrentModel.h"

namespace Corvane
{
/** Four-lane form of the product's triode plate law, written branch-free so that the
    preamplifier solvers evaluate all their triodes with vector instructions. */
template <typename T, int Width>
class VectorizedCorvaneTriodePlateCurrentModelV2 final : public VectorizedTriodePlateCurrentModel<T, Width>
{
public:
    explicit VectorizedCorvaneTriodePlateCurrentModelV2(const TriodePlateRecord (&records)[4]) noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            const TriodePlateRecord& r = records[i];
            params[i][0] = r.c1, params[i][1] = r.c2, params[i][2] = r.c3, params[i][3] = r.c4, params[i][4] = r.c5;
            c1[i] = r.c1, c2[i] = r.c2, c3[i] = r.c3, c4[i] = r.c4, c5[i] = r.c5;
        }
    }

    const T* parameters(int lane) const noexcept override { return params[lane]; }

    void evaluate(const LaneRow<T>& Vg, const LaneRow<T>& Vk, const LaneRow<T>& Vp, LaneRow<T>& Ip, LaneRow<T>& dVg,
                  LaneRow<T>& dVk, LaneRow<T>& dVp) const noexcept override
    {
        LaneVector i, g, k, p;
        evaluateRows(loadLanes(Vg), loadLanes(Vk), loadLanes(Vp), i, g, k, p);
        storeLanes(Ip, i), storeLanes(dVg, g), storeLanes(dVk, k), storeLanes(dVp, p);
    }

    /** Non-virtual body, inlined into the solvers' iteration (Wide: in their AVX2 build). */
    template <bool Wide = false>
    __attribute__((always_inline)) inline void evaluateRows(LaneVector Vg, LaneVector Vk, LaneVector Vp, LaneVector& Ip,
                                                            LaneVector& dVg, LaneVector& dVk,
                                                            LaneVector& dVp) const noexcept
    {
        const LaneVector C1 = loadLanes(c1), C2 = loadLanes(c2), C3 = loadLanes(c3);
        const LaneVector Vgk = Vg - Vk;
        const LaneVector Vpk = Vp - Vk;
        const LaneVector D = C1 * Vgk + loadLanes(c5) + Vpk;
        // A lane in cut-off (or not a number) gives exactly 0 for the current and its slopes.
        const LaneVector Dp = D > 0.0 ? D : 0.0;
        const LaneVector root = sqrtLanes<Wide>(Dp);
        const LaneVector power = Dp * root;
        const LaneVector A = C2 * Vgk + loadLanes(c4);
        const LaneVector F = 1.0 / (Vpk + C3);
        const LaneVector VF = Vpk * F;
        const LaneVector AR = A * root;
        Ip = VF * A * power;
        const LaneVector g = VF * (C2 * power + 1.5 * C1 * AR);
        const LaneVector p = A * power * C3 * F * F + 1.5 * VF * AR;
        dVg = g;
        dVp = p;
        dVk = -(g + p);
    }

private:
    T params[4][5];
    LaneRow<T> c1, c2, c3, c4, c5;
};
} // namespace Corvane
