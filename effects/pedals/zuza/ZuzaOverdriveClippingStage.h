#pragma once

#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "amp/devices/ShockleyDiodeCurrentModel.h"
#include "effects/pedals/common/OneDiodeBlockDesign.h"
#include "effects/pedals/common/OneDiodeLanes.h"
#include "effects/pedals/common/RelaxedValue.h"

namespace Corvane
{
/** The "Zuza" clipping stage: an inverting op-amp whose input resistor follows
    "Gain", with either a diode pair in its feedback branch or clamps on its
    output ("Switch 1"). Solved per sample for the inverting input, the output,
    the coupling node and the branch node. */
struct ZuzaOverdriveClippingStage
{
    explicit ZuzaOverdriveClippingStage(double fs) noexcept;

    double process(double vin) noexcept;
    void reset() noexcept;

    /** The circuit at the present component values, diodes and rate, for the block solver. */
    OneDiodeCircuit circuit() const noexcept;
    /** The block solver's design of circuit(), made again only when something it depends on changed. */
    const OneDiodeDesign& blockDesign() noexcept;
    /** Where the block solver finds and leaves this record's state. */
    OneDiodeStageState laneState() noexcept;

    RelaxedValue<const ShockleyAntiparallelDiodesCurrentModel*> diodePair;
    RelaxedValue<const ShockleyDiodeCurrentModel*> clampDiode;
    double sampleRate;
    double feedbackConductance = 1.0 / 220000.0;
    double branchConductance = 1.0 / 6800.0;
    RelaxedValue<double> inputConductance { 1.0 / 60000.0 };
    double outputConductance = 0.01;
    double inputCapacitance = 1e-7;
    double branchCapacitance = 2e-11;

    double previousInput = 0.0;
    // n, o, c, b at the two previous samples; histories of C4 (vin-c) and C5 (b-o).
    double previous[4] = {};
    double beforePrevious[4] = {};
    double historyInput = 0.0;
    double historyBranch = 0.0;

    OneDiodeBlockDesign design;
};
} // namespace Corvane
