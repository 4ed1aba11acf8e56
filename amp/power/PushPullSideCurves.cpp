/*
 * Copies the caller's points into new arrays owned by the curve, so the source tables need not
 * outlive the call.
 */
#include "amp/power/PushPullSideCurves.h"

namespace Corvane
{
std::unique_ptr<TabulatedCurve> PushPullSideCurves::make(const double* x, const double* y, int n)
{
    std::unique_ptr<double[]> xs(new double[n]);
    std::unique_ptr<double[]> ys(new double[n]);
    for (int i = 0; i < n; ++i)
    {
        xs[i] = x[i];
        ys[i] = y[i];
    }
    return std::make_unique<TabulatedCurve>(std::move(xs), std::move(ys), n);
}
} // namespace Corvane
