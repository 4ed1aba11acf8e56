/*
 * Keeps one design as a cache of a single entry, keyed by a copy of the circuit it came from.
 */
#include "effects/pedals/common/OneDiodeBlockDesign.h"

#include <cstring>

namespace Corvane
{
namespace
{
template <typename T>
bool same(const T& a, const T& b) noexcept
{
    // Comparing bytes lets a NaN match itself, so a circuit holding one is not designed again on
    // every call; 0.0 and -0.0 count as different.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameCircuit(const OneDiodeCircuit& a, const OneDiodeCircuit& b) noexcept
{
    bool s = a.nodes == b.nodes && a.capacitors == b.capacitors && a.outputNode == b.outputNode
             && same(a.linear, b.linear) && same(a.fromInput, b.fromInput) && same(a.lawRows, b.lawRows)
             && same(a.lawControl, b.lawControl) && same(a.law, b.law) && same(a.outputScale, b.outputScale);
    for (int j = 0; s && j < OneDiodeCircuit::maxCapacitors; ++j)
        s = a.capacitor[j].a == b.capacitor[j].a && a.capacitor[j].b == b.capacitor[j].b
            && same(a.capacitor[j].conductance, b.capacitor[j].conductance);
    return s;
}
} // namespace

OneDiodeBlockDesign::OneDiodeBlockDesign() noexcept : designedFor(1) {}

const OneDiodeDesign& OneDiodeBlockDesign::of(const OneDiodeCircuit& circuit) noexcept
{
    if (!made || !sameCircuit(circuit, designedFor))
    {
        // A failed design is kept as well, so the same circuit is not tried again next time.
        OneDiodeDesign::design(circuit, design);
        designedFor = circuit;
        made = true;
    }
    return design;
}
} // namespace Corvane
