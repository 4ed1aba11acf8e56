#pragma once

#include "amp/power/PushPullPentodeCoupledStages.h"

#include <memory>

namespace Corvane
{
/** The amplifier's output tubes: seven tube variants of the push-pull pair with the grid
    bias and drive offsets. Side B is driven by the signal times the side-B gain (opposite
    phase); the output is the plate-to-plate voltage in volts. */
class ParametricPushPullPentodeCoupledStages
{
public:
    static constexpr int numVariants = 7;

    enum Control { biasControl = 0, driveOffsetAControl, driveOffsetBControl, variantControl };

    ParametricPushPullPentodeCoupledStages(int initialVariant, double bias, double sideBGain, double sampleRate);
    virtual ~ParametricPushPullPentodeCoupledStages() = default;

    /** Installs the reference tube's tables into variant 0 and seeds its output filter. */
    void installReferenceCurves();

    void setSampleRate(double fs) noexcept;
    /** Seeds every variant from the bias and offsets as they are now, so a reset after a
        bias change starts from silence too, then resets. */
    void reset() noexcept;
    void seedFilters() noexcept;

    /** 0 bias 30v - 60 V, 1 and 2 drive offsets 20v - 10 V, 3 variant trunc(7v); a
        variant without curves is not selected. */
    void setControl(unsigned kind, float value) noexcept;

    /** In place allowed. */
    void process(const double* input, double* output, int count) noexcept;

    PushPullPentodeCoupledStages& getVariant(int i) noexcept { return *variants[i]; }
    int getSelectedVariant() const noexcept { return selected; }
    double getBias() const noexcept { return bias; }

    static constexpr double variantDriveOffset[numVariants] = { 0, 0, -12, 8, 0, 0, 0 };

private:
    double sampleRate;
    double bias;
    double offsetA = 0.0;
    double offsetB = 0.0;
    double commonOffset = 0.0;
    double sideBGain;
    int selected;
    std::unique_ptr<PushPullPentodeCoupledStages> variants[numVariants];
};
} // namespace Corvane
