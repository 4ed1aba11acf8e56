#pragma once

namespace Corvane
{
/** A pot's taper: straight lines through five points at x = 0, 0.2, 0.5, 0.8, 1,
    evaluated in single precision; values outside 0..1 continue the end segments. */
struct FivePointTaper
{
    float y[5];

    float operator()(float v) const noexcept
    {
        static constexpr float x[5] = { 0.0f, 0.2f, 0.5f, 0.8f, 1.0f };
        if (v == x[0])
            return y[0];
        if (v == x[4])
            return y[4];
        int lo = 0;
        int hi = 4;
        while (hi - lo > 1)
        {
            const int mid = (lo + hi) / 2;
            if (x[mid] > v)
                hi = mid;
            else
                lo = mid;
        }
        return y[lo] + (y[lo + 1] - y[lo]) * (v - x[lo]) / (x[lo + 1] - x[lo]);
    }
};
} // namespace Corvane
