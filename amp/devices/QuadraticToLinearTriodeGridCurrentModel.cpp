/*
 * Models a grid current that is constant at or below zero grid-cathode voltage, a parabola up to a
 * threshold and a straight line beyond it. The constructor derives the line from the parabola,
 * evaluate applies the three pieces, and solveGridVoltage uses closed forms instead of iterating.
 */
#include "amp/devices/QuadraticToLinearTriodeGridCurrentModel.h"

#include <cmath>

namespace Corvane
{
namespace
{
// Indices into params; they must keep the order of the constructor's initialiser list.
enum { kA, kB, kC, kVt, kS, kIt };
}

// The last two entries are the parabola's slope and value at Vt, so the line joins without a step
// or kink. With a = 1, b = c = 0 and Vt = 2 both are 4.
QuadraticToLinearTriodeGridCurrentModel::QuadraticToLinearTriodeGridCurrentModel(const TriodeGridRecord& record) noexcept
    : params { record.a,
               record.b,
               record.c,
               record.Vt,
               2.0 * record.a * record.Vt + record.b,
               record.a * record.Vt * record.Vt + record.b * record.Vt + record.c }
{
}

double QuadraticToLinearTriodeGridCurrentModel::current(double Vg, double Vk) const noexcept
{
    double Ig, dVg, dVk, dVp;
    evaluate(Vg, Vk, 0.0, Ig, dVg, dVk, dVp);
    return Ig;
}

double QuadraticToLinearTriodeGridCurrentModel::dCurrentdVp(double, double) const noexcept
{
    return 0.0;
}

double QuadraticToLinearTriodeGridCurrentModel::dCurrentdVg(double Vg, double Vk) const noexcept
{
    double Ig, dVg, dVk, dVp;
    evaluate(Vg, Vk, 0.0, Ig, dVg, dVk, dVp);
    return dVg;
}

double QuadraticToLinearTriodeGridCurrentModel::dCurrentdVk(double Vg, double Vk) const noexcept
{
    return -dCurrentdVg(Vg, Vk);
}

void QuadraticToLinearTriodeGridCurrentModel::evaluate(double Vg, double Vk, double, double& Ig, double& dVg,
                                                       double& dVk, double& dVp) const noexcept
{
    const double v = Vg - Vk;
    if (v <= 0.0)
    {
        Ig = params[kC];
        dVg = 0.0;
    }
    else if (v < params[kVt])
    {
        Ig = (params[kA] * v + params[kB]) * v + params[kC];
        dVg = 2.0 * params[kA] * v + params[kB];
    }
    else
    {
        Ig = (v - params[kVt]) * params[kS] + params[kIt];
        dVg = params[kS];
    }
    dVk = -dVg;
    dVp = 0.0;
}

// V enters as the voltage behind the resistance R and leaves as the grid voltage. The middle case
// takes a root of a R v^2 + (R b + 1) v + R c + Vk - Vs = 0, so a R must not be 0. With a = R = 1,
// b = c = Vk = 0 and Vs = 0.75, v = (2 - 1) / 2 = 0.5.
double QuadraticToLinearTriodeGridCurrentModel::solveGridVoltage(double& V, double Vk, double R, double G) const noexcept
{
    const double Vs = V;
    const double x = Vs - Vk;
    const double a = params[kA], b = params[kB], c = params[kC];
    double Vg;
    if (x <= 0.0)
        Vg = Vs - R * c;
    else if (x >= params[kVt])
        Vg = (Vs + R * params[kS] * Vk + R * (params[kS] * params[kVt] - params[kIt])) / (R * params[kS] + 1.0);
    else
        Vg = Vk + (std::sqrt((R * b + 1.0) * (R * b + 1.0) - 4.0 * a * R * (R * c + Vk - Vs)) - R * b - 1.0) / (2.0 * a * R);
    V = Vg;
    // This is the current through R when G is 1 / R.
    return (Vs - Vg) * G;
}
} // namespace Corvane
