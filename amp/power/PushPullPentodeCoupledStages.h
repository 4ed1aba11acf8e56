#pragma once

#include "amp/power/BasePentodeCoupledStages.h"
#include "amp/power/PentodeTubePair.h"
#include "amp/stages/PushPullPentodeStage.h"

#include <memory>

namespace Corvane
{
/** Two output pentodes in push-pull: each side's plate voltage is read from its curve
    over its own grid drive, and the plate-to-plate difference leaves through the DC
    blocker. */
class PushPullPentodeCoupledStages : public BasePentodeCoupledStages
{
public:
    PushPullPentodeCoupledStages(const PentodeTubePair& tubes, const PushPullPentodeStageRecord& record,
                                 double sampleRate, bool computeCurves);

    void setSampleRate(double fs) noexcept override;
    void resetStages() noexcept override;

    double processSample(double driveA, double driveB) noexcept
    {
        return outputFilter.processSample(plateA(driveA) - plateB(driveB));
    }

    /** Makes the zero-signal output at these drives 0, now and after every reset. */
    void seedFilter(double driveA, double driveB) noexcept
    {
        outputFilter.setState(plateA(driveA) - plateB(driveB), 0.0, true);
    }

    /** Both sides hold plate-voltage and screen-current curves. */
    bool hasCurves() const noexcept;

    PushPullPentodeStage& getSideA() noexcept { return *sideA; }
    PushPullPentodeStage& getSideB() noexcept { return *sideB; }

private:
    double plateA(double drive) const noexcept { return sideA->getOutputCurve()->evaluate(drive); }
    double plateB(double drive) const noexcept { return sideB->getOutputCurve()->evaluate(drive); }

    std::unique_ptr<PushPullPentodeStage> sideA;
    std::unique_ptr<PushPullPentodeStage> sideB;
};
} // namespace Corvane
