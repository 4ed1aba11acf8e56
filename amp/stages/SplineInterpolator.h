#pragma once

#include "amp/stages/AbstractSplineInterpolator.h"

namespace Corvane
{
/** Spline of the given degree with the given end condition (2: natural, zero curvature). */
template <typename T, int Degree, int EndCondition>
class SplineInterpolator : public AbstractSplineInterpolator<T, Degree>
{
public:
    using AbstractSplineInterpolator<T, Degree>::AbstractSplineInterpolator;
};
} // namespace Corvane
