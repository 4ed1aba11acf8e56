/*
 * Breaks a circuit solve on purpose and checks that the stage recovers and runs on. One template
 * serves the four circuits: it runs a stage warm, replaces a conductance by NaN, inspects the
 * output and both stored solutions, then restores the value and continues. The stages' state and
 * conductances are read and written directly, without accessors.
 */
#include "effects/pedals/rattus/RattusDistortionCircuit.h"
#include "effects/pedals/zuza/ZuzaOverdriveClippingStage.h"
#include "effects/pedals/zuza/ZuzaOverdriveGainStage.h"
#include "effects/pedals/zuza/ZuzaOverdriveToneStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
// A solve that cannot succeed (here a component value gone bad) returns the
// stage to rest and outputs 0 for that sample; the stage then runs on from rest.
template <typename Stage>
void expectFailedSolveReturnsToRest(Stage& stage, RelaxedValue<double>& component)
{
    // Gives the stage a history first; on a fresh one the zero checks below could pass without any
    // reset.
    for (int i = 0; i < 200; ++i)
        stage.process(0.2 * std::sin(0.05 * i));
    const double good = component;
    component = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(stage.process(0.3), 0.0);
    for (double v : stage.previous)
        EXPECT_EQ(v, 0.0);
    for (double v : stage.beforePrevious)
        EXPECT_EQ(v, 0.0);
    component = good;
    EXPECT_EQ(stage.process(0.0), 0.0);
    EXPECT_TRUE(std::isfinite(stage.process(0.3)));
}

TEST(CircuitFailure, ZuzaStagesReturnToRest)
{
    ZuzaOverdriveGainStage gain(176400.0);
    expectFailedSolveReturnsToRest(gain, gain.feedbackConductance);
    ZuzaOverdriveClippingStage clipping(176400.0);
    expectFailedSolveReturnsToRest(clipping, clipping.inputConductance);
    // The helper's last call is process(0.3), so a solve that succeeded has stored its input.
    EXPECT_EQ(clipping.previousInput, 0.3);
    ZuzaOverdriveToneStage tone(176400.0);
    expectFailedSolveReturnsToRest(tone, tone.toneUpperConductance);
}

TEST(CircuitFailure, RattusCircuitReturnsToRest)
{
    RattusDistortionCircuit circuit(176400.0);
    expectFailedSolveReturnsToRest(circuit, circuit.filterConductance);
    EXPECT_EQ(circuit.process(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(circuit.historyFeedback, 0.0);
}
} // namespace
} // namespace Corvane
