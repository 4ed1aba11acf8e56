#pragma once

#include "amp/stages/Interpolator.h"

#include <algorithm>

namespace Corvane
{
/** Piecewise polynomial of the given degree over evenly spaced knots: one coefficient set
    per interval, found by direct index computation. */
template <typename T, int Degree>
class AbstractSplineInterpolator : public Interpolator<T>
{
public:
    static constexpr int coefficientsPerKnot = Degree + 1;
    static constexpr int firstValidOffset = 0;
    static constexpr int lastValidOffset = 0;

    AbstractSplineInterpolator(std::unique_ptr<T[]>&& xs, std::unique_ptr<T[]>&& ys, int count)
        : Interpolator<T>(std::move(xs), std::move(ys)),
          n(count),
          coefficients(new T[size_t(coefficientsPerKnot) * size_t(count)]()),
          invdx(T(1) / (this->x[1] - this->x[0]))
    {
    }

    int getNumKnots() const noexcept { return n; }
    const T* getX() const noexcept { return this->x.get(); }
    const T* getY() const noexcept { return this->y.get(); }

    /** The interval polynomial at v; v must lie within the knots. */
    T evaluateInside(T v) const noexcept
    {
        const T position = (v - this->x[0]) * invdx;
        int j = position == position ? int(position) : 0;
        j = std::clamp(j, 0, n - 2);
        const T t = (v - this->x[j]) * invdx;
        const T* c = coefficients.get() + size_t(j) * coefficientsPerKnot;
        T r = c[Degree];
        for (int k = Degree - 1; k >= 0; --k)
            r = r * t + c[k];
        return r;
    }

protected:
    int n;
    std::unique_ptr<T[]> coefficients;
    T invdx;
};
} // namespace Corvane
