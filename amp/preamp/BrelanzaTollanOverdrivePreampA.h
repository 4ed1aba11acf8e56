#pragma once

#include "amp/preamp/BrelanzaTollanOverdrivePreampATemplate.h"
#include "amp/preamp/TriodePairPreampSolver.h"

namespace Corvane
{
/** Solver of the amplifier's channel 0: four triode stages (three gain stages and a
    cathode follower) as three pipelined sub-circuits, plus a fourth lane that only keeps
    the vector full. */
class BrelanzaTollanOverdrivePreampA : public TriodePairPreampSolver<BrelanzaTollanOverdrivePreampATemplate>
{
public:
    using Circuit = BrelanzaTollanOverdrivePreampATemplate;

    /** On the shared start-up triode models. */
    explicit BrelanzaTollanOverdrivePreampA(float sampleRate) noexcept;
    BrelanzaTollanOverdrivePreampA(const VectorizedTriodeDefinition& firstTriodes,
                                   const VectorizedTriodeDefinition& secondTriodes, float sampleRate) noexcept;

    /** Loads the channel's component values and operating points, leaving the solver at rest. */
    void configureCircuit() noexcept;

    static const double componentValues[4][Circuit::numComponents];
    static const double operatingPoints[4][numNodes];

    void setBrite(bool on) noexcept;
    void setBoost(bool on) noexcept;
    /** Drive pot position after its taper, 0..1. */
    void setDrive(double taper) noexcept;
    void setExtraBoost(bool on) noexcept;

    /** One channel sample: a step, then the hand-over of each stage's output to the next. */
    double processSample(double x) noexcept
    {
        step(x);
        return handOver();
    }

    /** Stages node 5 of sub-circuits 0 and 1 as the next inputs of 1 and 2; returns the
        channel output (node 8 of sub-circuit 2). */
    double handOver() noexcept
    {
        inputStaging[1] = nodeValues[selectedNode[0]][0];
        inputStaging[2] = nodeValues[selectedNode[1]][1];
        return nodeValues[selectedNode[2]][2];
    }
};
} // namespace Corvane
