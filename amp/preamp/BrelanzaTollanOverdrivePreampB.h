#pragma once

#include "amp/preamp/BrelanzaTollanOverdrivePreampBTemplate.h"
#include "amp/preamp/TriodePairPreampSolver.h"

namespace Corvane
{
/** Solver of the amplifier's channel 1: five triode stages (four gain stages and a cathode
    follower) as four pipelined sub-circuits, with the bleed path fed back into the third. */
class BrelanzaTollanOverdrivePreampB : public TriodePairPreampSolver<BrelanzaTollanOverdrivePreampBTemplate>
{
public:
    using Circuit = BrelanzaTollanOverdrivePreampBTemplate;

    /** On the shared start-up triode models. */
    explicit BrelanzaTollanOverdrivePreampB(float sampleRate) noexcept;
    BrelanzaTollanOverdrivePreampB(const VectorizedTriodeDefinition& firstTriodes,
                                   const VectorizedTriodeDefinition& secondTriodes, float sampleRate) noexcept;

    /** Loads the channel's component values and operating points, leaving the solver at rest. */
    void configureCircuit() noexcept;

    static const double componentValues[4][Circuit::numComponents];
    static const double operatingPoints[4][numNodes];

    /** Overdrive pot position after its taper, 0..1. */
    void setOverdrive(double taper) noexcept;

    /** Stage 1's plate signal behind its coupling capacitor, which feeds the bleed path. */
    double getBleedTap() const noexcept { return nodeValues[2][0]; }

    /** The bleed value that the next step injects (only sub-circuit 2 connects it). */
    void stageBleed(double value) noexcept { bleedStaging[2] = value; }

    /** Stages node 5 of sub-circuits 0..2 as the next inputs of 1..3; returns the channel
        output (node 8 of sub-circuit 3). */
    double handOver() noexcept
    {
        inputStaging[1] = nodeValues[selectedNode[0]][0];
        inputStaging[2] = nodeValues[selectedNode[1]][1];
        inputStaging[3] = nodeValues[selectedNode[2]][2];
        return nodeValues[selectedNode[3]][3];
    }
};
} // namespace Corvane
