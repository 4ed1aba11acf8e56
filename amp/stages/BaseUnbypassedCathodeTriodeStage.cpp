/*
 * Builds the triode's drive-to-output curve during construction, so that processing a sample needs
 * no circuit solve. The gain and impedances come first, then two loaded sweeps from zero drive
 * find the limits, and a last pass tabulates between them. The lower sweep leaves its end state in
 * L, from which the tabulation starts.
 */
#include "amp/stages/BaseUnbypassedCathodeTriodeStage.h"

#include <cmath>

namespace Corvane
{
BaseUnbypassedCathodeTriodeStage::BaseUnbypassedCathodeTriodeStage(const TriodeDefinition& def,
                                                                   const TriodeStageRecord& record, int node,
                                                                   double sampleRate)
    : BaseTriodeStage(def, record, sampleRate), outputNode(node)
{
    // outputNode must be set by now: it selects the tabulated voltage and the output scale.
    buildTransferCurve();
}

void BaseUnbypassedCathodeTriodeStage::computeGain()
{
    const double mu = definition.plateModel.getParameters()[0];
    A = mu * r.Rp / ((mu + 1.0) * r.Rk + r.Rp + definition.rp);
}

void BaseUnbypassedCathodeTriodeStage::computeInputCapacitance()
{
    Cin = (A + 1.0) * (definition.Cgp + r.Cx) + definition.Cgk;
    invCin = 1.0 / Cin;
}

void BaseUnbypassedCathodeTriodeStage::computeOutputImpedance()
{
    const double mu = definition.plateModel.getParameters()[0];
    const double R1 = r.Rk * (mu + 1.0) + definition.rp;
    const double R2 = (definition.rp + r.Rp) / (mu + 1.0);
    Zp = r.Rp * R1 / (r.Rp + R1);
    Zk = r.Rk * R2 / (r.Rk + R2);
    // Makes up for the divider of output impedance and load already contained in the loaded curve:
    // Zp 60k into RLp 240k passes 0.8, and the scale is 300/240 = 1.25.
    outputScale = outputNode == 0 ? (Zp + r.RLp) / r.RLp : (Zk + r.RLk) / r.RLk;
}

double BaseUnbypassedCathodeTriodeStage::sweep(TriodeOperatingPoint& P, double step) const noexcept
{
    double x = 0.0;
    double previous = 0.0;
    for (;;)
    {
        solveLoadedOperatingPoint(x, P);
        const double y = outputOf(P);
        // A repeated output means the stage no longer responds to the drive.
        if (y == previous || std::isnan(y) || std::isnan(previous))
            break;
        x += step;
        if (x > r.Vb || P.Vp > r.Vb)
            break;
        previous = y;
    }
    return x;
}

void BaseUnbypassedCathodeTriodeStage::buildTransferCurve()
{
    computeGain();
    // Reads A, so computeGain must run before it.
    computeInputCapacitance();
    computeOutputImpedance();
    L = Q;
    U = Q;
    // A quiescent plate voltage that is not a number fails this test too. Both limits then stay 0,
    // which gives one knot and no curve.
    if (r.Vb >= 0.0 && r.Vb >= L.Vp)
        xlo = sweep(L, -sweepStep);
    if (r.Vb >= 0.0 && r.Vb >= U.Vp)
        xhi = sweep(U, sweepStep);
    tabulateTransferCurve(xlo, xhi, sweepStep);
}

void BaseUnbypassedCathodeTriodeStage::tabulateTransferCurve(double low, double high, double step)
{
    const long n = std::lrint(std::abs(high - low) / step); // nearest, ties to even
    const int count = int(n) + 1;
    // A curve needs two knots for its spacing and its end lines: a record that gives fewer is
    // refused and the stage stays silent.
    if (count < 2)
        return;
    std::unique_ptr<double[]> kx(new double[size_t(count)]);
    std::unique_ptr<double[]> ky(new double[size_t(count)]);
    TriodeOperatingPoint P = L;
    double x = low;
    for (int i = 0; i < count; ++i)
    {
        kx[i] = x;
        solveLoadedOperatingPoint(x, P);
        ky[i] = outputOf(P);
        x += step;
    }
    curve = std::make_unique<TabulatedCurve>(std::move(kx), std::move(ky), count);
}
} // namespace Corvane
