#pragma once

namespace Corvane
{
// Taper curves between a control position (0..1) and a fraction of a value range.
// Curve kinds: 0 linear, 1 slow start, 2 fast start, 3 S-curve, 4 inverse S-curve,
// 5 and 6 two straight segments, 7 steps. Unknown kinds are linear. Nothing is clamped.
float taperFromNormalised(float position, int curve, float p1, float p2);
float taperToNormalised(float fraction, int curve, float p1, float p2);

double taperFromNormalised(double position, int curve, double p1, double p2);
double taperToNormalised(double fraction, int curve, double p1, double p2);
} // namespace Corvane
