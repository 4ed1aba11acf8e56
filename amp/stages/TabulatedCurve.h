#pragma once

#include "amp/stages/CubicInterpolator.h"

#include <memory>

namespace Corvane
{
/** A tube stage's transfer curve: a natural cubic spline over evenly spaced knots, and the
    straight lines through the two outermost knots at either end. */
class TabulatedCurve
{
public:
    /** Takes over n >= 2 knots (the caller's handles are left empty). */
    TabulatedCurve(std::unique_ptr<double[]>&& x, std::unique_ptr<double[]>&& y, int n);

    double evaluate(double v) const noexcept
    {
        if (v <= firstX)
            return lowSlope * v + lowIntercept;
        if (v >= lastX)
            return highSlope * v + highIntercept;
        return spline.evaluateInside(v);
    }

    int getNumKnots() const noexcept { return spline.getNumKnots(); }
    double getFirstX() const noexcept { return firstX; }
    double getLastX() const noexcept { return lastX; }
    const double* getX() const noexcept { return spline.getX(); }
    const double* getY() const noexcept { return spline.getY(); }

private:
    double lowSlope, lowIntercept, highSlope, highIntercept;
    CubicInterpolator<double, 2> spline;
    double firstX, lastX;
};
} // namespace Corvane
