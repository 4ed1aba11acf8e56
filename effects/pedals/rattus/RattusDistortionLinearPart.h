#pragma once

namespace Corvane
{
/** The "Rattus" circuit without its diodes, inverted once per set of component
    values: how each node voltage follows the currents injected into the nodes.
    Newton's method then only has to solve for the two voltages the diodes hang
    on (o and c); every other node follows from the diode currents linearly. */
struct RattusDistortionLinearPart
{
    enum Node
    {
        n,
        A,
        B,
        o,
        c,
        f,
        numNodes
    };

    /** The currents a sample knows before it is solved, each injected as one
        unit: the capacitors' known parts (the feedback one leaves n and enters o),
        the op-amp's source per volt at its input, and the diode currents. */
    enum Source
    {
        feedbackHistory,
        groundAHistory,
        groundBHistory,
        filterHistory,
        input,
        swingLimits,
        clippingPair,
        // How the next sample's voltages, but for its own input and diode
        // currents, follow this sample's diode currents (through the capacitors'
        // known parts).
        swingLimitsOnNext,
        clippingPairOnNext,
        numSources
    };

    /** The component values (siemens, farads) and the rate it is designed for. */
    struct Values
    {
        double feedback, groundA, groundB, output, clip, filter;
        double capacitanceA, capacitanceB, feedbackCapacitance, filterCapacitance;
        double sampleRate;
    };

    /** True when v is what the inversion was made for (false for any NaN value,
        so a bad value is never taken for a designed one). */
    bool isDesignedFor(const Values& v) const noexcept;

    /** Inverts the linear part for v. A singular or non-finite system leaves NaN
        responses, which make every solve fail. */
    void design(const Values& v) noexcept;

    void invalidate() noexcept;
    void fillSources(double drive) noexcept;

    Values designedFor {};
    bool designed = false;
    // response[k][j]: voltage of node k per ampere injected into node j, with the
    // capacitors as their trapezoidal conductances and every source off.
    double response[numNodes][numNodes] {};
    // How the four nodes without diodes (n, A, B, f) and the two with diodes
    // (o, c) follow each source: columns of response, combined per source.
    alignas(32) double passiveNodes[numSources][4] {};
    double diodeNodes[numSources][2] {};
    // Trapezoidal conductances 2 C fs of C1 (A), C2 (B), C3 (o-n) and C4 (f).
    double capacitorA = 0.0, capacitorB = 0.0, capacitorFeedback = 0.0, capacitorFilter = 0.0;
};
} // namespace Corvane
