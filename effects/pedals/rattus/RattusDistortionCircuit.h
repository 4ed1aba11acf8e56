#pragma once

#include "amp/devices/QuadraticDiodeCurrentModel.h"
#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "effects/pedals/common/RelaxedValue.h"
#include "effects/pedals/rattus/RattusDistortionLinearPart.h"

namespace Corvane
{
/** The "Rattus" circuit: an op-amp gain stage whose feedback follows
    "Distortion", with soft limits on its output swing, a 1 kOhm resistor into a
    diode pair to ground and the "Filter" low-pass. All six node voltages are
    solved together per sample. */
struct RattusDistortionCircuit
{
    explicit RattusDistortionCircuit(double fs) noexcept;

    double process(double x) noexcept;
    /** process() for each sample in order; output may be input. */
    void processBlock(const double* input, double* output, int count) noexcept;
    void reset() noexcept;
    /** Redesigns the linear part if a component value or the rate changed since;
        a RattusDistortionBlockSolver needs it done before it loads. */
    void prepare() noexcept;

    const QuadraticDiodeCurrentModel* railDiode;
    const ShockleyAntiparallelDiodesCurrentModel* diodePair;
    double sampleRate;
    RelaxedValue<double> feedbackConductance { 1.0 / 10001.0 };
    double groundConductanceA = 1.0 / 560.0;
    double groundConductanceB = 1.0 / 47.0;
    double outputConductance = 0.01;
    double clipConductance = 1.0 / 1000.0;
    RelaxedValue<double> filterConductance { 1.0 / 11500.0 };
    double groundCapacitanceA = 4.7e-6;
    double groundCapacitanceB = 2.2e-6;
    double feedbackCapacitance = 5e-9;
    double filterCapacitance = 3.3e-9;

    // n, A, B, o, c, f at the two previous samples; histories of C3 (o-n), C1 (A), C2 (B), C4 (f).
    double previous[6] = {};
    double beforePrevious[6] = {};
    double historyFeedback = 0.0;
    double historyGroundA = 0.0;
    double historyGroundB = 0.0;
    double historyFilter = 0.0;
    RelaxedValue<double> inputGain { 1.0 };

    // The linear part inverted for the component values above, redone on the
    // audio thread whenever one of them or the rate has changed.
    RattusDistortionLinearPart linearPart;
    // The next sample's node voltages (ordered as in previous) from everything
    // but its input and its diode currents, carried from the sample before so
    // that it waits for that sample's diode currents only; formed afresh from
    // the state above when not valid (after a reset or a redesign).
    double carriedBase[6] = {};
    bool carriedBaseValid = false;
};
} // namespace Corvane
