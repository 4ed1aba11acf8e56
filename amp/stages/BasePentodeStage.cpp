/*
 * Finds the voltages of the four pentode nodes by Newton iteration, with or without the AC loads.
 * The constructor takes the reciprocals of the record, solves the unloaded quiescent point with
 * them, then seeds the filter from that point. Loaded solves measure load current from the stored
 * quiescent voltages, so that point must come first. A solve starts from the voltages in the
 * caller's point and overwrites them, which lets a sweep carry one point from step to step.
 */
#include "amp/stages/BasePentodeStage.h"

#include <cmath>

namespace Corvane
{
namespace
{
constexpr int kMaxIterations = 100;
constexpr double kTolerance = 1e-6;
constexpr double kStartDrive = -45.0;

double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) noexcept
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Expands along the first row with alternating signs; each det3 is the minor without row 0 and one
// column.
double det4(const double m[4][4]) noexcept
{
    return m[0][0] * det3(m[1][1], m[1][2], m[1][3], m[2][1], m[2][2], m[2][3], m[3][1], m[3][2], m[3][3])
           - m[0][1] * det3(m[1][0], m[1][2], m[1][3], m[2][0], m[2][2], m[2][3], m[3][0], m[3][2], m[3][3])
           + m[0][2] * det3(m[1][0], m[1][1], m[1][3], m[2][0], m[2][1], m[2][3], m[3][0], m[3][1], m[3][3])
           - m[0][3] * det3(m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]);
}

// J * d = F by cofactors (Cramer's rule), without pivoting.
void solve4(const double J[4][4], const double F[4], double d[4]) noexcept
{
    const double inverseDet = 1.0 / det4(J);
    for (int c = 0; c < 4; ++c)
    {
        double m[4][4];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = j == c ? F[i] : J[i][j];
        d[c] = det4(m) * inverseDet;
    }
}
} // namespace

// The definition is held by reference and must outlive the stage.
BasePentodeStage::BasePentodeStage(const PentodeDefinition& def, const PentodeStageRecord& record, double sampleRate)
    : definition(def), fs(sampleRate), invFs(1.0 / sampleRate), r(record), filter(1.0, 44100.0)
{
    quiescent.x = lowerSearch.x = upperSearch.x = kStartDrive;
    inv = {};
    inv.Rg = 1.0 / r.Rg, inv.Rs = 1.0 / r.Rs, inv.Rp = 1.0 / r.Rp, inv.Rk = 1.0 / r.Rk;
    inv.RLp = 1.0 / r.RLp, inv.RLk = 1.0 / r.RLk, inv.Cx = 1.0 / r.Cx;
    inv.stored9 = 1.0 / r.stored9, inv.stored10 = 1.0 / r.stored10;
    BasePentodeStage::setSampleRate(sampleRate);

    quiescent.Vg1 = kStartDrive, quiescent.Vk = 0.0, quiescent.Vg2 = r.Vss, quiescent.Vp = r.Vpp;
    // Without loads the terms that read quiescent are multiplied by zero, so the result can be
    // solved into quiescent itself.
    solveOperatingPoint(kStartDrive, quiescent);

    filter.setCutoffFrequency(10.0);
    filter.setState(quiescent.Vp, 0.0, true);
}

void BasePentodeStage::setSampleRate(double sampleRate) noexcept
{
    fs = sampleRate;
    invFs = 1.0 / sampleRate;
    filter.setSampleRate(sampleRate);
}

void BasePentodeStage::reset() noexcept
{
    filter.restoreState();
    onReset();
}

void BasePentodeStage::solveOperatingPoint(double drive, PentodeOperatingPoint& P) const noexcept
{
    solve(drive, P, false);
}

void BasePentodeStage::solveLoadedOperatingPoint(double drive, PentodeOperatingPoint& P) const noexcept
{
    solve(drive, P, true);
}

// Seeks the voltages at which the current balance F of each node is zero. The drive field P.x is
// not written; a caller that needs it must set it.
void BasePentodeStage::solve(double x, PentodeOperatingPoint& P, bool loaded) const noexcept
{
    const double gLk = loaded ? inv.RLk : 0.0;
    const double gLp = loaded ? inv.RLp : 0.0;
    double V[4] = { P.Vg1, P.Vk, P.Vg2, P.Vp }; // Vg1, Vk, Vg2, Vp
    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        // Currents and slopes by (Vg1, Vk, Vg2, Vp).
        double Ig1, g[4], Ig2, s[4], Ip, p[4];
        definition.gridModel.evaluate(V[0], V[1], V[2], V[3], Ig1, g[0], g[1], g[2], g[3]);
        definition.screenModel.evaluate(V[0], V[1], V[2], V[3], Ig2, s[0], s[1], s[2], s[3]);
        // This model takes plate before screen, so the last two slopes are swapped to keep p in
        // the order of V.
        definition.plateModel.evaluate(V[0], V[1], V[3], V[2], Ip, p[0], p[1], p[3], p[2]);

        const double F[4] = {
            (x - V[0]) * inv.Rg - Ig1,
            V[1] * inv.Rk + (V[1] - quiescent.Vk) * gLk - (Ig1 + Ig2 + Ip),
            (r.Vss - V[2]) * inv.Rs - Ig2,
            (r.Vpp - V[3]) * inv.Rp - (V[3] - quiescent.Vp) * gLp - Ip,
        };
        double J[4][4];
        for (int j = 0; j < 4; ++j)
        {
            // J holds the derivatives of F. The cathode row sums all three slopes because every
            // tube current flows through that node.
            J[0][j] = -g[j];
            J[1][j] = -(g[j] + s[j] + p[j]);
            J[2][j] = -s[j];
            J[3][j] = -p[j];
        }
        J[0][0] -= inv.Rg;
        J[1][1] += inv.Rk + gLk;
        J[2][2] -= inv.Rs;
        J[3][3] -= inv.Rp + gLp;

        double d[4];
        solve4(J, F, d);
        bool above = false;
        for (int j = 0; j < 4; ++j)
        {
            V[j] -= d[j];
            above = above || std::abs(d[j]) > kTolerance; // a value that is not a number is not above
        }
        // Steps that are not numbers also end the loop; the voltages then reach P, where
        // findInputLimit detects them through the output.
        if (!above)
            break;
    }
    P.Vg1 = V[0], P.Vk = V[1], P.Vg2 = V[2], P.Vp = V[3];
    P.Ig2 = (r.Vss - V[2]) * inv.Rs;
    P.Ip = (r.Vpp - V[3]) * inv.Rp - (V[3] - quiescent.Vp) * gLp;
    P.Ig1 = (x - V[0]) * inv.Rg;
}
} // namespace Corvane
