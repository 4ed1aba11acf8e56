/*
 * Turns grid, cathode and plate voltages into a plate current and its three slopes, all computed
 * together in evaluate. Each single-value method runs that full evaluation and keeps one output,
 * so a caller needing several should call evaluate once.
 */
#include "amp/devices/CorvaneTriodePlateCurrentModelV2.h"

#include <cmath>

namespace Corvane
{
CorvaneTriodePlateCurrentModelV2::CorvaneTriodePlateCurrentModelV2(const TriodePlateRecord& record) noexcept
    : params { record.c1, record.c2, record.c3, record.c4, record.c5 }
{
}

double CorvaneTriodePlateCurrentModelV2::current(double Vg, double Vk, double Vp) const noexcept
{
    double Ip, dVg, dVk, dVp;
    evaluate(Vg, Vk, Vp, Ip, dVg, dVk, dVp);
    return Ip;
}

double CorvaneTriodePlateCurrentModelV2::dCurrentdVp(double Vg, double Vk, double Vp) const noexcept
{
    double Ip, dVg, dVk, dVp;
    evaluate(Vg, Vk, Vp, Ip, dVg, dVk, dVp);
    return dVp;
}

double CorvaneTriodePlateCurrentModelV2::dCurrentdVg(double Vg, double Vk, double Vp) const noexcept
{
    double Ip, dVg, dVk, dVp;
    evaluate(Vg, Vk, Vp, Ip, dVg, dVk, dVp);
    return dVg;
}

double CorvaneTriodePlateCurrentModelV2::dCurrentdVk(double Vg, double Vk, double Vp) const noexcept
{
    double Ip, dVg, dVk, dVp;
    evaluate(Vg, Vk, Vp, Ip, dVg, dVk, dVp);
    return dVk;
}

void CorvaneTriodePlateCurrentModelV2::evaluate(double Vg, double Vk, double Vp, double& Ip, double& dVg,
                                                double& dVk, double& dVp) const noexcept
{
    const double c1 = params[0], c2 = params[1], c3 = params[2], c4 = params[3], c5 = params[4];
    const double Vgk = Vg - Vk;
    const double Vpk = Vp - Vk;
    const double D = c1 * Vgk + c5 + Vpk;
    // Written as a negation so that a NaN D also ends here with zero current and zero slopes. Past
    // this test D is positive, as the square root needs.
    if (!(D > 0.0))
    {
        Ip = dVg = dVk = dVp = 0.0;
        return;
    }
    const double root = std::sqrt(D);
    const double power = D * root;
    const double A = c2 * Vgk + c4;
    const double F = 1.0 / (Vpk + c3);
    Ip = Vpk * F * A * power;
    dVg = Vpk * F * (c2 * power + 1.5 * c1 * A * root);
    // Product rule in Vpk: the slope of Vpk * F is c3 * F * F, and D grows one for one with Vpk.
    // With Vpk = c3 = 100, F is 0.005 and that first slope 0.0025.
    dVp = A * power * c3 * F * F + 1.5 * Vpk * F * A * root;
    // Only differences to the cathode enter the law, so shifting all three voltages equally
    // changes nothing and the three slopes must sum to zero.
    dVk = -(dVg + dVp);
}
} // namespace Corvane
