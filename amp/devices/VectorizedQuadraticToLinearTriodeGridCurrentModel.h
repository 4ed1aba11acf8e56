/*
 * Evaluates the grid current of four triodes at once. The constructor spreads four records into
 * one row per parameter, and evaluateRows computes both branches for all lanes and then picks one
 * per lane. evaluate wraps this with loads and stores for the virtual interface.
 */
#pragma once

#include "amp/devices/TriodeRecords.h"
#include "amp/devices/VectorizedTriodeGridCurrentModel.h"

namespace Corvane
{
/** Four-lane form of the quadratic-to-linear grid current, selecting its branch by
    comparison masks instead of jumps. */
template <typename T, int Width>
class VectorizedQuadraticToLinearTriodeGridCurrentModel final : public VectorizedTriodeGridCurrentModel<T, Width>
{
public:
    explicit VectorizedQuadraticToLinearTriodeGridCurrentModel(const TriodeGridRecord (&records)[4]) noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            const TriodeGridRecord& r = records[i];
            params[i][0] = r.a, params[i][1] = r.b, params[i][2] = r.c, params[i][3] = r.Vt;
            a[i] = r.a, b[i] = r.b, c[i] = r.c, Vt[i] = r.Vt;
            // Slope and current at the knee, so that both branches meet there without a step: a =
            // 1e-4, b = c = 0 and Vt = 5 give s = 1e-3 and It = 2.5e-3.
            s[i] = 2 * r.a * r.Vt + r.b;
            It[i] = r.a * r.Vt * r.Vt + r.b * r.Vt + r.c;
        }
    }

    const T* parameters(int lane) const noexcept override { return params[lane]; }

    void evaluate(const LaneRow<T>& Vg, const LaneRow<T>& Vk, const LaneRow<T>&, LaneRow<T>& Ig, LaneRow<T>& dVg,
                  LaneRow<T>& dVk, LaneRow<T>& dVp) const noexcept override
    {
        LaneVector i, g, k;
        evaluateRows(loadLanes(Vg), loadLanes(Vk), i, g, k);
        storeLanes(Ig, i), storeLanes(dVg, g), storeLanes(dVk, k), storeLanes(dVp, splatLanes(0.0));
    }

    /** Non-virtual body without the plate row, inlined into the solvers' iteration. */
    __attribute__((always_inline)) inline void evaluateRows(LaneVector Vg, LaneVector Vk, LaneVector& Ig,
                                                            LaneVector& dVg, LaneVector& dVk) const noexcept
    {
        const LaneVector A = loadLanes(a), B = loadLanes(b), K = loadLanes(Vt), S = loadLanes(s);
        const LaneVector d = Vg - Vk;
        // A negative or not-a-number voltage fails the comparison and becomes 0, which gives
        // current c and slope b.
        const LaneVector v = d > 0.0 ? d : 0.0;
        const auto below = v < K;
        const LaneVector quadratic = (A * v + B) * v + loadLanes(c);
        const LaneVector linear = (v - K) * S + loadLanes(It);
        const LaneVector slope = below ? 2.0 * A * v + B : S;
        Ig = below ? quadratic : linear;
        dVg = slope;
        dVk = -slope;
    }

private:
    T params[4][4];
    LaneRow<T> a, b, c, Vt, s, It;
};
} // namespace Corvane
