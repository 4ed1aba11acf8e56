/*
 * Evaluates a pentode's plate current and its four slopes in one private routine, compute, which
 * the public methods call and pick from. The current depends only on voltages relative to the
 * cathode. A tube that is cut off yields zeros for the current and all slopes.
 */
#include "amp/devices/KorenPentodePlateCurrentModel.h"

#include <cmath>

namespace Corvane
{
KorenPentodePlateCurrentModel::KorenPentodePlateCurrentModel(const KorenPentodePlateRecord& record) noexcept : p(record) {}

double KorenPentodePlateCurrentModel::current(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).I;
}

double KorenPentodePlateCurrentModel::dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVp;
}

double KorenPentodePlateCurrentModel::dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVg2;
}

double KorenPentodePlateCurrentModel::dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVg1;
}

double KorenPentodePlateCurrentModel::dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept
{
    return compute(Vg1, Vk, Vg2, Vp).dVk;
}

// The parameters here run Vk, Vp, Vg2, while compute takes Vk, Vg2, Vp. All are doubles, so a
// swapped pair would compile silently.
void KorenPentodePlateCurrentModel::evaluate(double Vg1, double Vk, double Vp, double Vg2, double& I, double& dVg1,
                                             double& dVk, double& dVp, double& dVg2) const noexcept
{
    const Values r = compute(Vg1, Vk, Vg2, Vp);
    I = r.I, dVg1 = r.dVg1, dVk = r.dVk, dVp = r.dVp, dVg2 = r.dVg2;
}

KorenPentodePlateCurrentModel::Values KorenPentodePlateCurrentModel::compute(double Vg1, double Vk, double Vg2,
                                                                             double Vp) const noexcept
{
    const double Vg1k = Vg1 - Vk, Vg2k = Vg2 - Vk, Vpk = Vp - Vk;
    const double X = p.Kp * (1.0 / p.mu + (Vg1k + p.Vct) / Vg2k);
    // ln(exp(X) + 1) as written, so that a deeply cut-off tube gives exactly 0; past the
    // range of exp the soft-plus equals X.
    const double eX = std::exp(X);
    const double L = X > 700.0 ? X : std::log(eX + 1.0);
    // Derivative of the soft-plus by X. The branch is needed because exp overflows just above 709:
    // at X = 800 the quotient would be infinity over infinity, a NaN.
    const double sigma = X > 700.0 ? 1.0 : eX / (eX + 1.0);
    const double E1 = Vg2k / p.Kp * L;
    // Also catches a NaN, such as 0 times infinity when Vg2k is 0. The pow calls below therefore
    // see a positive base.
    if (!(E1 > 0.0))
        return { 0.0, 0.0, 0.0, 0.0, 0.0 };
    const double arc = std::atan(Vpk / p.Kvb);
    const double E1Ex = std::pow(E1, p.Ex);
    // Slope of the current by E1. The chain rule multiplies it by the slope of E1 for each grid,
    // which for Vg1 is just sigma because Vg2k / Kp cancels against Kp / Vg2k.
    const double P = 2.0 * arc * p.Ex * std::pow(E1, p.Ex - 1.0) / p.Kg1;
    Values r;
    r.I = 2.0 * E1Ex / p.Kg1 * arc;
    r.dVg1 = P * sigma;
    r.dVg2 = P * (E1 / Vg2k - sigma * (Vg1k + p.Vct) / Vg2k);
    const double q = Vpk / p.Kvb;
    r.dVp = 2.0 * E1Ex / (p.Kg1 * p.Kvb * (1.0 + q * q));
    // Raising all four voltages together leaves the current unchanged, so the cathode slope is
    // minus the sum of the others.
    r.dVk = -(r.dVg1 + r.dVg2 + r.dVp);
    return r;
}
} // namespace Corvane
