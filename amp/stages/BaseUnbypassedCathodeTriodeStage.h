#pragma once

#include "amp/stages/BaseTriodeStage.h"
#include "amp/stages/TabulatedCurve.h"

#include <memory>

namespace Corvane
{
/** Triode stage with an unbypassed cathode resistor whose transfer curve, output (plate or
    cathode) over drive, is swept once at construction and read per sample. */
class BaseUnbypassedCathodeTriodeStage : public BaseTriodeStage
{
public:
    static constexpr double sweepStep = 0.1;

    /** outputNode: 0 plate, 1 cathode. */
    BaseUnbypassedCathodeTriodeStage(const TriodeDefinition& definition, const TriodeStageRecord& record, int outputNode,
                                     double sampleRate);

    double getOutputImpedance() const noexcept override { return outputNode == 0 ? Zp : Zk; }

    /** False when the record gives no usable curve (fewer than two knots); the stage is then silent. */
    bool hasTransferCurve() const noexcept { return curve != nullptr; }
    const TabulatedCurve* getTransferCurve() const noexcept { return curve.get(); }
    double getLowerDriveLimit() const noexcept { return xlo; }
    double getUpperDriveLimit() const noexcept { return xhi; }

    double processSample(double x) noexcept
    {
        if (curve == nullptr)
            return 0.0;
        return highPass.processSample(curve->evaluate(x)) * outputScale;
    }

    void processBlock(const double* in, double* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

protected:
    void computeGain() override;
    void computeInputCapacitance() override;
    void computeOutputImpedance() override;

    void buildTransferCurve();
    double outputOf(const TriodeOperatingPoint& P) const noexcept { return outputNode == 0 ? P.Vp : P.Vk; }

    std::unique_ptr<TabulatedCurve> curve;
    int outputNode;
    double Zp = 0.0, Zk = 0.0;
    double xlo = 0.0, xhi = 0.0;

private:
    double sweep(TriodeOperatingPoint& P, double step) const noexcept;
    void tabulateTransferCurve(double low, double high, double step);
};
} // namespace Corvane
