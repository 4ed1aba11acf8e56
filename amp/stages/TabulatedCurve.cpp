/*
 * Moves the knots into the spline, then derives from them the two end lines that evaluate uses
 * outside the knot range. Neighbouring end knots must differ in x, or the slopes divide by zero.
 */
#include "amp/stages/TabulatedCurve.h"

#include "core/misc/Assert.h"

namespace Corvane
{
TabulatedCurve::TabulatedCurve(std::unique_ptr<double[]>&& x, std::unique_ptr<double[]>&& y, int n)
    : spline((CORVANE_ASSERT(n >= 2), std::move(x)), std::move(y), n)
{
    const double* xs = spline.getX();
    const double* ys = spline.getY();
    lowSlope = (ys[0] - ys[1]) / (xs[0] - xs[1]);
    lowIntercept = -(xs[1] * ys[0] - ys[1] * xs[0]) / (xs[0] - xs[1]);
    highSlope = (ys[n - 2] - ys[n - 1]) / (xs[n - 2] - xs[n - 1]);
    highIntercept = -(xs[n - 1] * ys[n - 2] - ys[n - 1] * xs[n - 2]) / (xs[n - 2] - xs[n - 1]);
    firstX = xs[0];
    lastX = xs[n - 1];
}
} // namespace Corvane
