#pragma once

#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "effects/pedals/common/OneDiodeBlockDesign.h"
#include "effects/pedals/common/OneDiodeLanes.h"
#include "effects/pedals/common/RelaxedValue.h"

namespace Corvane
{
/** The "Zuza" tone stage: a passive network of the "Tone" and "Presence"
    potentiometers with a diode pair to ground that "Switch 2" brings in; its
    output node is scaled by the "Volume" divider. */
struct ZuzaOverdriveToneStage
{
    explicit ZuzaOverdriveToneStage(double fs) noexcept;

    double process(double vin) noexcept;
    void reset() noexcept;

    /** The circuit at the present component values, diodes and rate, for the block solver. */
    OneDiodeCircuit circuit() const noexcept;
    /** The block solver's design of circuit(), made again only when something it depends on changed. */
    const OneDiodeDesign& blockDesign() noexcept;
    /** Where the block solver finds and leaves this record's state. */
    OneDiodeStageState laneState() noexcept;

    RelaxedValue<const ShockleyAntiparallelDiodesCurrentModel*> diodePair;
    double sampleRate;
    double seriesConductance = 1.0 / 1000.0;
    RelaxedValue<double> toneUpperConductance { 1.0 / 12501.0 };
    RelaxedValue<double> toneLowerConductance { 1.0 / 12501.0 };
    double wiperConductance = 1.0 / 6800.0;
    RelaxedValue<double> presenceConductance { 1.0 };
    double loadConductance = 1e-5;
    double toneCapacitance = 1e-8;
    double presenceCapacitance = 1e-8;

    // A, B, C, D, E at the two previous samples; histories of Ca (C) and Cb (E).
    double previous[5] = {};
    double beforePrevious[5] = {};
    double historyTone = 0.0;
    double historyPresence = 0.0;
    RelaxedValue<double> outputGain { 1.0 };

    OneDiodeBlockDesign design;
};
} // namespace Corvane
