/*
 * Computes the control-grid current as a power of a soft-plus of Vg1 - Vk. The public methods all
 * go through compute, which works out the current and its slopes together, so one call of evaluate
 * is cheaper than several single getters.
 */
#include "amp/devices/ZoelzerPentodeGridCurrentModel.h"

#include <cmath>

namespace Corvane
{
ZoelzerPentodeGridCurrentModel::ZoelzerPentodeGridCurrentModel(const ZoelzerPentodeGridRecord& record) noexcept : p(record) {}

double ZoelzerPentodeGridCurrentModel::current(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).I;
}

double ZoelzerPentodeGridCurrentModel::dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVp;
}

double ZoelzerPentodeGridCurrentModel::dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVg2;
}

double ZoelzerPentodeGridCurrentModel::dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVg1;
}

double ZoelzerPentodeGridCurrentModel::dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVk;
}

void ZoelzerPentodeGridCurrentModel::evaluate(double Vg1, double Vk, double Vg2, double Vp, double& I, double& dVg1,
                                              double& dVk, double& dVg2, double& dVp) const noexcept
{
    const Values r = compute(Vg1, Vk, Vg2, Vp);
    I = r.I, dVg1 = r.dVg1, dVk = r.dVk, dVg2 = r.dVg2, dVp = r.dVp;
}

ZoelzerPentodeGridCurrentModel::Values ZoelzerPentodeGridCurrentModel::compute(double Vg1, double Vk, double,
                                                                               double) const noexcept
{
    // Soft-plus and its slope in forms that do not overflow for a hard-driven grid.
    const double x = p.Cg * (Vg1 - Vk);
    // Both branches equal log(1 + exp(x)). At x = 1000 exp(x) would be infinite, while the first
    // branch gives 1000.
    const double L = x > 0.0 ? x + std::log1p(std::exp(-x)) : std::log1p(std::exp(x));
    const double sigma = x > 0.0 ? 1.0 / (1.0 + std::exp(-x)) : std::exp(x) / (std::exp(x) + 1.0);
    const double I = p.Gg * std::pow(L / p.Cg, p.xi) + p.Ig0;
    // By the chain rule the inner factor Cg * sigma cancels the 1 / Cg of L / Cg; the remaining (L
    // / Cg)^(xi - 1) is written as two powers.
    const double d = p.Gg * p.xi * std::pow(p.Cg, 1.0 - p.xi) * std::pow(L, p.xi - 1.0) * sigma;
    // Only Vg1 - Vk enters the current, hence the negated slope by Vk and the zeros for Vg2 and
    // Vp.
    return { I, d, -d, 0.0, 0.0 };
}
} // namespace Corvane
