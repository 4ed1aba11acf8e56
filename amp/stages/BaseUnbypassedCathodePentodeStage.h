#pragma once

#include "amp/stages/BasePentodeStage.h"
#include "amp/stages/TabulatedCurve.h"

#include <memory>

namespace Corvane
{
/** Pentode stage with an unbypassed cathode resistor: its small-signal figures and its three
    transfer curves over the grid drive (plate voltage, screen current, grid current), swept
    through the solver or installed from tables by the owner. */
class BaseUnbypassedCathodePentodeStage : public BasePentodeStage
{
public:
    static constexpr double sweepStep = 0.1;

    BaseUnbypassedCathodePentodeStage(const PentodeDefinition& definition, const PentodeStageRecord& record,
                                      double sampleRate, bool computeCurves);

    double getOutputImpedance() const noexcept override { return outputNode == 0 ? Zp : Zk; }
    double getPlateImpedance() const noexcept { return Zp; }
    double getCathodeImpedance() const noexcept { return Zk; }

    /** Walks the drive from its start by step until the output stops responding; returns the
        last responding drive truncated to whole volts. */
    double findInputLimit(double drive, PentodeOperatingPoint& point, double step) const noexcept;
    void tabulateTransferCurves(double low, double high, double step);

    /** Install a curve from a copy of the tables; drives must rise in even steps. Returns
        false, keeping the present curve, for fewer than two points. */
    bool setOutputCurve(const double* drives, const double* values, int count);
    bool setScreenCurrentCurve(const double* drives, const double* values, int count);
    bool setGridCurrentCurve(const double* drives, const double* values, int count);

    const TabulatedCurve* getOutputCurve() const noexcept { return outputCurve.get(); }
    const TabulatedCurve* getScreenCurrentCurve() const noexcept { return screenCurve.get(); }
    const TabulatedCurve* getGridCurrentCurve() const noexcept { return gridCurve.get(); }
    bool hasScreenCurrentCurve() const noexcept { return screenCurve != nullptr; }

protected:
    void buildTransferCurves(bool computeCurves);
    double outputOf(const PentodeOperatingPoint& P) const noexcept { return outputNode == 0 ? P.Vp : P.Vk; }

    std::unique_ptr<TabulatedCurve> outputCurve;
    std::unique_ptr<TabulatedCurve> gridCurve;
    std::unique_ptr<TabulatedCurve> screenCurve;
    int outputNode = 0;
    double Zp = 0.0, Zk = 0.0;
};
} // namespace Corvane
