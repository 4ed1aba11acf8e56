#pragma once

#include "amp/devices/KorenPentodePlateCurrentModel.h"
#include "amp/devices/KorenPentodeScreenCurrentModel.h"
#include "amp/devices/ZoelzerPentodeGridCurrentModel.h"
#include "amp/power/PushPullPentodeCoupledStages.h"

#include <atomic>
#include <memory>

namespace Corvane
{
/** The amplifier's output tubes: seven tube variants of the push-pull pair, each with
    its own device models (side A 2.5 % above nominal, side B 2.5 % below), plus the grid
    bias and drive offsets. Side B is driven by the signal times the side-B gain (opposite
    phase); the output is the plate-to-plate voltage in volts. */
class ParametricPushPullPentodeCoupledStages
{
public:
    static constexpr int numVariants = 7;

    enum Control { biasControl = 0, driveOffsetAControl, driveOffsetBControl, variantControl };

    ParametricPushPullPentodeCoupledStages(const PushPullPentodeStageRecord& record, int initialVariant, double bias,
                                           double sideBGain, double sampleRate, bool computeCurves);
    virtual ~ParametricPushPullPentodeCoupledStages();

    /** Installs the reference tube's tables into variant 0 and seeds the output filters. */
    void installReferenceCurves();

    void setSampleRate(double fs) noexcept;
    /** Seeds every variant from the bias and offsets as they are now, so that a reset
        after a bias change starts from silence too, then resets. */
    void reset() noexcept;
    void seedFilters() noexcept;

    /** 0 bias 30v - 60 V, 1 and 2 drive offsets 20v - 10 V, 3 variant trunc(7v); a
        variant without curves is not selected. */
    void setControl(unsigned kind, float value) noexcept;

    /** In place allowed. */
    void process(const double* input, double* output, int count) noexcept;

    PushPullPentodeCoupledStages& getVariant(int i) noexcept;
    int getSelectedVariant() const noexcept { return selected.load(std::memory_order_relaxed); }
    double getBias() const noexcept { return bias.load(std::memory_order_relaxed); }

    static constexpr double variantDriveOffset[numVariants] = { 0, 0, -12, 8, 0, 0, 0 };

private:
    struct Variant;

    double sampleRate;
    // Set on the parameter thread, read by the next block.
    std::atomic<double> bias;
    std::atomic<double> offsetA { 0.0 };
    std::atomic<double> offsetB { 0.0 };
    double commonOffset = 0.0;
    double sideBGain;
    std::atomic<int> selected;
    std::unique_ptr<Variant> variants[numVariants];
};
} // namespace Corvane
