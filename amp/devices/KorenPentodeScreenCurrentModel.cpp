/*
 * Evaluates a screen current that follows a power of one drive voltage, D, together with its
 * slopes. The public methods all go through compute, which returns the complete set even when one
 * value is wanted.
 */
#include "amp/devices/KorenPentodeScreenCurrentModel.h"

#include <cmath>

namespace Corvane
{
KorenPentodeScreenCurrentModel::KorenPentodeScreenCurrentModel(const KorenPentodeScreenRecord& record) noexcept : p(record) {}

double KorenPentodeScreenCurrentModel::current(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).I;
}

double KorenPentodeScreenCurrentModel::dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVp;
}

double KorenPentodeScreenCurrentModel::dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVg2;
}

double KorenPentodeScreenCurrentModel::dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVg1;
}

double KorenPentodeScreenCurrentModel::dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVk;
}

void KorenPentodeScreenCurrentModel::evaluate(double Vg1, double Vk, double Vg2, double Vp, double& I, double& dVg1,
                                              double& dVk, double& dVg2, double& dVp) const noexcept
{
    const Values r = compute(Vg1, Vk, Vg2, Vp);
    I = r.I, dVg1 = r.dVg1, dVk = r.dVk, dVg2 = r.dVg2, dVp = r.dVp;
}

// The plate voltage is left unnamed because it has no effect here, which is why the last slope
// returned is 0.
KorenPentodeScreenCurrentModel::Values KorenPentodeScreenCurrentModel::compute(double Vg1, double Vk, double Vg2,
                                                                               double) const noexcept
{
    // With mu = 10, a screen 200 V and a grid -15 V from the cathode give D = 20 - 15 = 5. At -20
    // V on the grid D is 0 and the tube is cut off.
    const double D = (Vg2 - Vk) / p.mu + (Vg1 - Vk);
    if (!(D > 0.0))
        return { 0.0, 0.0, 0.0, 0.0, 0.0 };
    // The logarithm needs D > 0, which the return above ensures; the division by D below relies on
    // it too.
    const double DEx = std::exp(std::log(D) * p.Ex);
    const double slope = p.Ex * DEx / (p.Kg2 * D);
    // Listed in the field order of Values. Vk lowers both terms of D, hence the factor 1 + 1 / mu.
    return { DEx / p.Kg2, slope, -(1.0 + 1.0 / p.mu) * slope, slope / p.mu, 0.0 };
}
} // namespace Corvane
