/*
 * Adds a stage's parts to one nodal system in which current into a node counts as positive.
 * Conductances and op-amps accumulate in linear and fromInput, capacitors are only listed for
 * OneDiodeDesign::design to add, and diodePair or clamps fills the single law.
 */
#include "effects/pedals/common/OneDiodeCircuit.h"

#include <cassert>
#include <utility>

namespace Corvane
{
OneDiodeCircuit::OneDiodeCircuit(int numNodes) noexcept : nodes(numNodes)
{
    assert(numNodes > 0 && numNodes <= maxNodes);
}

void OneDiodeCircuit::conductance(int a, int b, double g) noexcept
{
    // Current g (V(a) - V(b)) leaves a and enters b.
    for (const auto& [row, sign] : {std::pair {a, -1.0}, std::pair {b, 1.0}})
    {
        if (row < 0)
            continue;
        // With a = 0, b = input and g = 2, linear[0][0] gains -2 and fromInput[0] gains +2. Ground
        // adds nothing, its voltage being zero.
        for (const auto& [terminal, weight] : {std::pair {a, g}, std::pair {b, -g}})
        {
            if (terminal >= 0)
                linear[row][terminal] += sign * weight;
            else if (terminal == input)
                fromInput[row] += sign * weight;
        }
    }
}

void OneDiodeCircuit::opAmp(int plus, int minus, int out, double gain, double outputConductance) noexcept
{
    // Current Gout (gain (V(plus) - V(minus)) - V(out)) into the output node.
    linear[out][out] -= outputConductance;
    if (minus >= 0)
        linear[out][minus] -= outputConductance * gain;
    if (plus >= 0)
        linear[out][plus] += outputConductance * gain;
    else if (plus == input)
        fromInput[out] += outputConductance * gain;
}

void OneDiodeCircuit::addCapacitor(int a, int b, double companionConductance) noexcept
{
    assert(capacitors < maxCapacitors);
    // The order of calls fixes the index j, and with it the source column 1 + j in the design.
    capacitor[capacitors++] = {a, b, companionConductance};
}
void OneDiodeCircuit::diodePair(const double* pair, int from, int to) noexcept
{
    // lawControl has entries for nodes only, so the law cannot depend on the input directly.
    assert(from != input && to != input);
    law = {pair[0], pair[1], 0.0, 2.0 * pair[2]};
    if (from >= 0)
    {
        lawRows[from] = -1.0;
        lawControl[from] = 1.0;
    }
    if (to >= 0)
    {
        lawRows[to] = 1.0;
        lawControl[to] = -1.0;
    }
}

// The shift puts the first exponential at e^0 = 1 when the node sits at the reference: k = 20 and
// reference 2 give 20 x 2 - 40 = 0.
void OneDiodeCircuit::clamps(const double* clamp, int node, double reference) noexcept
{
    assert(node >= 0);
    // The clamps' current into the node is minus the law of its voltage.
    law = {clamp[0], clamp[1], reference * clamp[1], 2.0 * clamp[2]};
    lawRows[node] = -1.0;
    lawControl[node] = 1.0;
}
} // namespace Corvane
