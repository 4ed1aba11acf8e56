#pragma once

#include "effects/pedals/common/OneDiodeCircuit.h"

namespace Corvane
{
/** A OneDiodeCircuit reduced to its diode's control voltage y = t.v. With v0 = -L^-1 B q
    and z = -L^-1 s, a Newton step on all the nodes from any point is exactly the scalar
    Newton step on y - t.v0 - (t.z) g(y), and the new node voltages are
    v0 + z (g + g' (y' - y)) with the law linearised at the old y; so every node's update is
    known without solving the full system again. Nodes are reordered so the output comes
    first; unused nodes and capacitors are zero rows. Designed again only when a component
    value or the rate changes. */
struct OneDiodeDesign
{
    static constexpr int nodes = OneDiodeCircuit::maxNodes;
    static constexpr int capacitors = OneDiodeCircuit::maxCapacitors;
    static constexpr int sources = 1 + capacitors;

    /** False when the circuit's linear part is singular or not finite. */
    static bool design(const OneDiodeCircuit& circuit, OneDiodeDesign& result) noexcept;

    bool valid = false;
    int circuitNode[nodes] = {};       // circuit node of each node here, -1 for an unused one
    double open[nodes][sources] = {};  // v0 = open q, q = (input, capacitor sources)
    double response[nodes] = {};       // z
    double control[nodes] = {};        // t
    double openControl[sources] = {};  // t.v0 = openControl q
    double controlResponse = 0.0;      // t.z
    double largestResponse = 0.0;      // max |z|
    double capacitorOpen[capacitors][sources] = {};  // capacitor voltages, as for the nodes
    double capacitorResponse[capacitors] = {};
    double capacitorNodes[capacitors][nodes] = {};   // capacitor voltage = these . v + capacitorInput vin
    double capacitorInput[capacitors] = {};
    double companion[capacitors] = {};
    OneDiodeCircuit::Law law = {};
    double outputScale = 1.0;
};
} // namespace Corvane
