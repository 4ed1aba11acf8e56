#pragma once

#include "amp/devices/ShockleyDiodeCurrentModel.h"
#include "effects/pedals/common/OneDiodeBlockDesign.h"
#include "effects/pedals/common/OneDiodeLanes.h"
#include "effects/pedals/common/RelaxedValue.h"

namespace Corvane
{
/** The "Zuza" gain stage: a non-inverting op-amp whose feedback follows "Gain",
    its output held to about +-2 V by two clamp diodes. Solved per sample for the
    inverting input, the output and the two nodes of the ground leg. */
struct ZuzaOverdriveGainStage
{
    explicit ZuzaOverdriveGainStage(double fs) noexcept;

    double process(double vin) noexcept;
    void reset() noexcept;

    /** The circuit at the present component values, diodes and rate, for the block solver. */
    OneDiodeCircuit circuit() const noexcept;
    /** The block solver's design of circuit(), made again only when something it depends on changed. */
    const OneDiodeDesign& blockDesign() noexcept;
    /** Where the block solver finds and leaves this record's state. */
    OneDiodeStageState laneState() noexcept;

    const ShockleyDiodeCurrentModel* clampDiode;
    double sampleRate;
    RelaxedValue<double> feedbackConductance { 1.0 / 51000.0 };
    double groundConductanceB = 1.0 / 27000.0;
    double groundConductanceA = 1.0 / 33000.0;
    double outputConductance = 0.01;
    double groundCapacitance = 1e-8;
    double seriesCapacitance = 1e-8;
    double feedbackCapacitance = 1e-10;

    // n, o, A, B at the two previous samples; histories of C3 (o-n), C2 (A-B), C1 (B).
    double previous[4] = {};
    double beforePrevious[4] = {};
    double historyFeedback = 0.0;
    double historySeries = 0.0;
    double historyGround = 0.0;

    OneDiodeBlockDesign design;
};
} // namespace Corvane
