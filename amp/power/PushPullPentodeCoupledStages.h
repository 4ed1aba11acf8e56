#pragma once

#include "amp/power/BasePentodeCoupledStages.h"
#include "amp/power/PushPullSideCurves.h"

namespace Corvane
{
/** Two output pentodes in push-pull: each side's plate voltage is read from its curve
    over its own grid drive, and the plate-to-plate difference leaves through the DC
    blocker. */
class PushPullPentodeCoupledStages : public BasePentodeCoupledStages
{
public:
    explicit PushPullPentodeCoupledStages(double sampleRate) noexcept : BasePentodeCoupledStages(sampleRate) {}

    double processSample(double driveA, double driveB) noexcept
    {
        return outputFilter.processSample(sideA.plateVoltage(driveA) - sideB.plateVoltage(driveB));
    }

    /** Makes the zero-signal output at these drives 0, now and after every reset. */
    void seedFilter(double driveA, double driveB) noexcept
    {
        outputFilter.setState(sideA.plateVoltage(driveA) - sideB.plateVoltage(driveB), 0.0, true);
    }

    bool hasCurves() const noexcept
    {
        return sideA.hasOutputCurve() && sideB.hasOutputCurve() && sideA.hasScreenCurrentCurve()
            && sideB.hasScreenCurrentCurve();
    }

    PushPullSideCurves& getSideA() noexcept { return sideA; }
    PushPullSideCurves& getSideB() noexcept { return sideB; }

private:
    PushPullSideCurves sideA;
    PushPullSideCurves sideB;
};
} // namespace Corvane
