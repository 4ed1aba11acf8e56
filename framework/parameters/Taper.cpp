#include "framework/parameters/Taper.h"

#include <cmath>

namespace Corvane
{
namespace
{
// c1 starts slowly and c2 fast for p1 > 1; each is the other's inverse.
template <typename T>
T slowStart(T x, T p1)
{
    return x / (p1 - (p1 - T(1)) * x);
}

template <typename T>
T fastStart(T x, T p1)
{
    return p1 * x / ((p1 - T(1)) * x + T(1));
}

template <typename T>
T breakpointPosition(T p1)
{
    return p1 >= T(1) ? T(0.5) : p1;
}

// Both segments degenerate when the break point sits on a corner.
template <typename T>
bool segmentsDegenerate(T d, T p2)
{
    return p2 == T(0) || p2 == T(1) || d == T(0) || d == T(1);
}

// Straight segments from (0, 0) to (d, p2) to (1, 1).
template <typename T>
T segmentsThroughBreak(T x, T d, T p2)
{
    if (x <= d)
        return x / d * p2;
    return (x - d) * ((p2 - T(1)) / (d - T(1))) + p2;
}

// The inverse: straight segments from (0, 0) to (p2, d) to (1, 1).
template <typename T>
T segmentsThroughBreakInverse(T x, T d, T p2)
{
    if (x <= p2)
        return d * x / p2;
    return ((d - T(1)) * x + p2 - d) / (p2 - T(1));
}

template <typename T>
T sCurve(T x, T p1)
{
    if (x < T(0.5))
        return T(0.5) * slowStart(T(2) * x, p1);
    return T(0.5) * (fastStart(T(2) * x - T(1), p1) + T(1));
}

template <typename T>
T inverseSCurve(T x, T p1)
{
    if (x < T(0.5))
        return T(0.5) * fastStart(T(2) * x, p1);
    return T(0.5) * (slowStart(T(2) * x - T(1), p1) + T(1));
}

// Centre of one of n equal steps; n rounds half to even. Fewer than one step
// would divide by zero, so it counts as one.
template <typename T>
float stepCentre(T x, float p1)
{
    float steps = std::nearbyint(p1);
    if (! (steps >= 1.0f))
        steps = 1.0f;
    const int n = static_cast<int>(steps);
    const T scaled = x * static_cast<T>(n);
    // Truncation toward zero; out-of-range positions (NaN included) land on an end step
    // instead of overflowing the conversion.
    int k = n - 1;
    if (scaled < static_cast<T>(n))
        k = scaled > static_cast<T>(-1.0e9) ? static_cast<int>(scaled) : -1000000000;
    const float width = 1.0f / static_cast<float>(n);
    return static_cast<float>(k) * width + 0.5f * width;
}

template <typename T>
T fromNormalised(T x, int curve, T p1, T p2)
{
    switch (curve)
    {
        case 1: return slowStart(x, p1);
        case 2: return fastStart(x, p1);
        case 3: return sCurve(x, p1);
        case 4: return inverseSCurve(x, p1);
        case 5:
        {
            const T d = breakpointPosition(p1);
            return segmentsDegenerate(d, p2) ? x : segmentsThroughBreak(x, d, p2);
        }
        case 6:
        {
            const T d = breakpointPosition(p1);
            return segmentsDegenerate(d, p2) ? x : segmentsThroughBreakInverse(x, d, p2);
        }
        case 7: return static_cast<T>(stepCentre(x, static_cast<float>(p1)));
        default: return x;
    }
}

template <typename T>
T toNormalised(T x, int curve, T p1, T p2)
{
    switch (curve)
    {
        case 1: return fastStart(x, p1);
        case 2: return slowStart(x, p1);
        case 3: return inverseSCurve(x, p1);
        case 4: return sCurve(x, p1);
        case 5:
        {
            const T d = breakpointPosition(p1);
            return segmentsDegenerate(d, p2) ? x : segmentsThroughBreakInverse(x, d, p2);
        }
        case 6:
        {
            const T d = breakpointPosition(p1);
            return segmentsDegenerate(d, p2) ? x : segmentsThroughBreak(x, d, p2);
        }
        default: return x;
    }
}
} // namespace

float taperFromNormalised(float position, int curve, float p1, float p2)
{
    return fromNormalised(position, curve, p1, p2);
}

float taperToNormalised(float fraction, int curve, float p1, float p2)
{
    return toNormalised(fraction, curve, p1, p2);
}

double taperFromNormalised(double position, int curve, double p1, double p2)
{
    return fromNormalised(position, curve, p1, p2);
}

double taperToNormalised(double fraction, int curve, double p1, double p2)
{
    return toNormalised(fraction, curve, p1, p2);
}
} // namespace Corvane
