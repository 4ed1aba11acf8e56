/*
 * Derives the small-signal figures of the stage and, on request, sweeps the loaded solver into
 * curves of output, screen current and grid current over the drive. Two walks from the quiescent
 * drive find the ends of the useful range, then one pass from low to high fills the tables. With
 * computeCurves false no curve exists until the owner installs one through the setters.
 */
#include "amp/stages/BaseUnbypassedCathodePentodeStage.h"

#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
double parallel(double a, double b) noexcept
{
    return a * b / (a + b);
}

// Copies the tables into arrays that are handed to the curve, so the caller's buffers may be freed
// afterwards.
std::unique_ptr<TabulatedCurve> curveFrom(const double* drives, const double* values, int count)
{
    std::unique_ptr<double[]> x(new double[size_t(count)]), y(new double[size_t(count)]);
    for (int i = 0; i < count; ++i)
        x[i] = drives[i], y[i] = values[i];
    return std::make_unique<TabulatedCurve>(std::move(x), std::move(y), count);
}
} // namespace

BaseUnbypassedCathodePentodeStage::BaseUnbypassedCathodePentodeStage(const PentodeDefinition& def,
                                                                     const PentodeStageRecord& record,
                                                                     double sampleRate, bool computeCurves)
    : BasePentodeStage(def, record, sampleRate)
{
    // outputNode still has its initial 0 here, so this sweep records the plate voltage.
    buildTransferCurves(computeCurves);
}

void BaseUnbypassedCathodePentodeStage::buildTransferCurves(bool computeCurves)
{
    const double mu = definition.plateModel.getAmplificationFactor();
    A = mu * r.Rp / ((mu + 1.0) * r.Rk + r.Rp + definition.rp);
    // The grid-to-plate capacitance counts A + 1 times because the plate swings against the grid
    // (Miller effect).
    Cin = (A + 1.0) * (definition.Cgp + r.Cx) + definition.Cgk;
    invCin = 1.0 / Cin;
    Zp = parallel(r.Rp, (mu + 1.0) * r.Rk + definition.rp);
    Zk = parallel(r.Rk, (definition.rp + r.Rp) / (mu + 1.0));
    if (!computeCurves)
        return;
    lowerSearch = quiescent;
    upperSearch = quiescent;
    const double low = findInputLimit(quiescent.x, lowerSearch, -sweepStep);
    const double high = findInputLimit(quiescent.x, upperSearch, sweepStep);
    tabulateTransferCurves(low, high, sweepStep);
}

double BaseUnbypassedCathodePentodeStage::findInputLimit(double drive, PentodeOperatingPoint& point,
                                                         double step) const noexcept
{
    // An output of exactly zero at the first drive counts as a repeat and ends the walk at once.
    double previous = 0.0;
    while (drive <= r.Vpp)
    {
        // Each solve starts from the previous drive's solution, which keeps the Newton start
        // close.
        solveLoadedOperatingPoint(drive, point);
        const double output = outputOf(point);
        if (std::isnan(output) || output == previous)
            break;
        drive += step;
        previous = output;
    }
    solveLoadedOperatingPoint(drive, point);
    // Steps back once and truncates towards zero: a walk up that stops at 12.3 gives 12, a walk
    // down that stops at -60.3 gives -60.
    return std::trunc(drive - step);
}

void BaseUnbypassedCathodePentodeStage::tabulateTransferCurves(double low, double high, double step)
{
    // Rounding absorbs the error of dividing by 0.1: limits -60 and 12 give 720 steps and 721
    // knots.
    const int count = int(std::lrint(std::abs(high - low) / step)) + 1; // nearest, ties to even
    if (count < 2)
        return;
    const size_t n = size_t(count);
    std::vector<double> x(n), plate(n), screen(n);
    std::vector<double> gridX, gridI;
    PentodeOperatingPoint warm = lowerSearch;
    double drive = low;
    for (int j = 0; j < count; ++j)
    {
        solveLoadedOperatingPoint(drive, warm);
        x[j] = drive;
        plate[j] = outputOf(warm);
        screen[j] = warm.Ig2;
        const double g = (drive - warm.Vg1) / r.Rg;
        if (g > 1e-18)
        {
            // A zero knot one step before the first conducting drive lets the curve rise from zero
            // and ensures at least the two points the setter demands.
            if (gridX.empty())
                gridX.push_back(drive - step), gridI.push_back(0.0);
            gridX.push_back(drive), gridI.push_back(g);
        }
        drive += step;
    }
    setOutputCurve(x.data(), plate.data(), count);
    setScreenCurrentCurve(x.data(), screen.data(), count);
    if (!gridX.empty())
        setGridCurrentCurve(gridX.data(), gridI.data(), int(gridX.size()));
}

// A successful call destroys the previous curve, so pointers obtained earlier from getOutputCurve
// become invalid.
bool BaseUnbypassedCathodePentodeStage::setOutputCurve(const double* drives, const double* values, int count)
{
    if (count < 2)
        return false;
    outputCurve = curveFrom(drives, values, count);
    return true;
}

bool BaseUnbypassedCathodePentodeStage::setScreenCurrentCurve(const double* drives, const double* values, int count)
{
    if (count < 2)
        return false;
    screenCurve = curveFrom(drives, values, count);
    return true;
}

bool BaseUnbypassedCathodePentodeStage::setGridCurrentCurve(const double* drives, const double* values, int count)
{
    if (count < 2)
        return false;
    gridCurve = curveFrom(drives, values, count);
    return true;
}
} // namespace Corvane
