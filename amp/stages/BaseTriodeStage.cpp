/*
 * Solves the grid, plate and cathode voltages of a triode circuit by Newton iteration and keeps
 * the quiescent point for later use. The constructor needs its order: reciprocals, quiescent
 * solve, then the currents, the working copy W and the filter state derived from it. Loaded solves
 * add load currents proportional to the distance from Q, so they rely on Q being final.
 */
#include "amp/stages/BaseTriodeStage.h"

#include <cmath>

namespace Corvane
{
namespace
{
constexpr int kMaxIterations = 100;
constexpr double kTolerance = 1e-6;

bool exceeds(double d) noexcept
{
    return std::abs(d) > kTolerance; // false for a value that is not a number
}
} // namespace

BaseTriodeStage::BaseTriodeStage(const TriodeDefinition& def, const TriodeStageRecord& record, double sampleRate)
    : fs(sampleRate), invFs(1.0 / sampleRate), r(record), definition(def), highPass(1.0, 44100.0)
{
    inv.Vb = 0.0;
    inv.Rg = 1.0 / r.Rg, inv.Rp = 1.0 / r.Rp, inv.Rk = 1.0 / r.Rk, inv.RLp = 1.0 / r.RLp, inv.RLk = 1.0 / r.RLk;
    inv.Cx = 1.0 / r.Cx, inv.C7 = 1.0 / r.C7, inv.C8 = 1.0 / r.C8;
    BaseTriodeStage::setSampleRate(sampleRate);

    // First guess: half the supply at the plate, with the same current through Rk. For Vb 300, Rp
    // 100k and Rk 1.5k that is 150 V, 1.5 mA and Vk 2.25 V.
    Q = { 0.0, (r.Vb - r.Vb / 2) / r.Rp * r.Rk, r.Vb / 2, 0.0, 0.0 };
    solveOperatingPoint(0.0, Q);
    Q.Ip = (r.Vb - Q.Vp) / r.Rp;
    // What flows in Rk beyond the plate current must come from the grid.
    Q.Ig = Q.Vk / r.Rk - Q.Ip;
    W = Q;

    highPass.setCutoffFrequency(10.0);
    highPass.setState(Q.Vp, 0.0, true);
}

void BaseTriodeStage::setSampleRate(double sampleRate) noexcept
{
    fs = sampleRate;
    invFs = 1.0 / sampleRate;
    highPass.setSampleRate(sampleRate);
}

void BaseTriodeStage::reset() noexcept
{
    highPass.restoreState();
    W = Q;
    onReset();
}

void BaseTriodeStage::solveOperatingPoint(double Vs, TriodeOperatingPoint& P) const noexcept
{
    solve(Vs, P, false);
}

void BaseTriodeStage::solveLoadedOperatingPoint(double Vs, TriodeOperatingPoint& P) const noexcept
{
    solve(Vs, P, true);
}

void BaseTriodeStage::solve(double Vs, TriodeOperatingPoint& P, bool loaded) const noexcept
{
    const double gLp = loaded ? inv.RLp : 0.0;
    const double gLk = loaded ? inv.RLk : 0.0;
    double Vg = P.Vg, Vk = P.Vk, Vp = P.Vp;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        double Ig, gg, gk, gp, Ip, pg, pk, pp;
        definition.gridModel.evaluate(Vg, Vk, Vp, Ig, gg, gk, gp);
        definition.plateModel.evaluate(Vg, Vk, Vp, Ip, pg, pk, pp);

        const double Fg = (Vs - Vg) * inv.Rg - Ig;
        const double Fp = (r.Vb - Vp) * inv.Rp - Ip - (Vp - Q.Vp) * gLp;
        const double Fk = Vk * inv.Rk + (Vk - Q.Vk) * gLk - Ip - Ig;

        // Rows Fg, Fp, Fk by columns Vg, Vk, Vp.
        const double a00 = -inv.Rg - gg, a01 = -gk, a02 = -gp;
        const double a10 = -pg, a11 = -pk, a12 = -inv.Rp - pp - gLp;
        const double a20 = -pg - gg, a21 = inv.Rk + gLk - pk - gk, a22 = -pp - gp;

        // Cofactors of the first row, used for the determinant and again in the steps, which
        // follow Cramer's rule with F in place of one column.
        const double c00 = a11 * a22 - a12 * a21;
        const double c01 = a12 * a20 - a10 * a22;
        const double c02 = a10 * a21 - a11 * a20;
        const double det = a00 * c00 + a01 * c01 + a02 * c02;
        const double dVg = (Fg * c00 + a01 * (a12 * Fk - Fp * a22) + a02 * (Fp * a21 - a11 * Fk)) / det;
        const double dVk = (a00 * (Fp * a22 - a12 * Fk) + Fg * c01 + a02 * (a10 * Fk - Fp * a20)) / det;
        const double dVp = (a00 * (a11 * Fk - Fp * a21) + a01 * (Fp * a20 - a10 * Fk) + Fg * c02) / det;

        Vg -= dVg, Vk -= dVk, Vp -= dVp;
        // All three steps must be within tolerance. Steps that are not numbers also stop here and
        // are written to P.
        if (!exceeds(dVg) && !exceeds(dVk) && !exceeds(dVp))
            break;
    }
    P.Vg = Vg, P.Vk = Vk, P.Vp = Vp;
    // Taken from the resistors, not from the tube models; the two agree once the residuals vanish.
    P.Ip = (r.Vb - Vp) * inv.Rp - (Vp - Q.Vp) * gLp;
    P.Ig = (Vs - Vg) * inv.Rg;
}
} // namespace Corvane
