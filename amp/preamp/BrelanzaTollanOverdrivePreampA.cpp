/*
 * Supplies the component values and resting voltages for a preamp solved as four sub-circuits, and
 * maps its switches and drive control onto single components. The tables are indexed by
 * sub-circuit first, the live components array by component first. Resistors are stored there
 * through conductanceOf and capacitors as they are. Each setter writes its components and then
 * calls redesign once, so the new values take effect together.
 */
#include "amp/preamp/BrelanzaTollanOverdrivePreampA.h"

#include "amp/devices/TubeModelSets.h"

namespace Corvane
{
// Neighbouring rows overlap by one stage: the six values from index 15 of row 0 open row 1, and
// those of row 1 open row 2. A change to one copy has to be made in the other.
const double BrelanzaTollanOverdrivePreampA::componentValues[4][Circuit::numComponents] = {
    { 330, 220000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 2.2e-8, 9.99e8, 500000, 500000, 500000, 39000, 450000, 50000,
      4.7e-10, 330, 100000, 2200, 8.2e-11, 2.4e-12, 1e-9, 1, 2.2e-8, 2.5e6 },
    { 330, 100000, 2200, 8.2e-11, 2.4e-12, 1e-9, 2.2e-8, 9.99e8, 9.99e8, 1, 2.2e6, 330000, 220000, 9.99e8, 1.2e-10,
      355, 220000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 1, 2.2e-8, 9.99e8 },
    { 355, 220000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 0, 1, 9.99e8, 1, 1, 9.99e8, 1, 9.99e8, 0, 355, 1, 100000, 0,
      2.4e-12, 2.2e-7, 100000, 0, 1 },
    { 355, 220000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 0, 1, 9.99e8, 1, 1, 9.99e8, 1, 9.99e8, 0, 355, 1, 100000, 0,
      2.4e-12, 2.2e-7, 100000, 0, 1 },
};

const double BrelanzaTollanOverdrivePreampA::operatingPoints[4][numNodes] = {
    { 173.0520001292751, 1.284119998942169, 7.087e-12, 7.087e-12, 3.543e-12, 3.54e-13, 244.27539552385213,
      1.8859412984754, -0.0, -1.66369e-10 },
    { 244.27539552385102, 1.885941298475392, -1.30796e-10, -1.30796e-10, -1.7056e-11, -1.7058e-11,
      186.22929004627363, 1.380851263257747, 0.0, 9.211268892252109 },
    { 186.2292900462707, 1.380851263257711, 186.2292900462707, 186.2292900462707, 186.2292900462707,
      186.2292900462707, 354.99813060479096, 186.93952090442716, 2.1e-13, 0.0 },
    { 186.2292900462707, 1.380851263257711, 186.2292900462707, 186.2292900462707, 186.2292900462707,
      186.2292900462707, 354.99813060479096, 186.93952090442716, 2.1e-13, 0.0 },
};

BrelanzaTollanOverdrivePreampA::BrelanzaTollanOverdrivePreampA(float sampleRate) noexcept
    : BrelanzaTollanOverdrivePreampA(TubeModelSets::get().laneTriodes[0], TubeModelSets::get().laneTriodes[1], sampleRate)
{
}

BrelanzaTollanOverdrivePreampA::BrelanzaTollanOverdrivePreampA(const VectorizedTriodeDefinition& firstTriodes,
                                                               const VectorizedTriodeDefinition& secondTriodes,
                                                               float sampleRate) noexcept
    : TriodePairPreampSolver(firstTriodes, secondTriodes, sampleRate)
{
}

void BrelanzaTollanOverdrivePreampA::configureCircuit() noexcept
{
    for (int k = 0; k < 4; ++k)
        setSubCircuit(k, componentValues[k]);
    for (int k = 0; k < 4; ++k)
        setOperatingPoint(k, operatingPoints[k], true);
    // The chosen nodes all rest within a tiny fraction of a volt of 0 in the operating points
    // above.
    selectedNode[0] = 5, selectedNode[1] = 5, selectedNode[2] = 8, selectedNode[3] = 8;
}

void BrelanzaTollanOverdrivePreampA::setBrite(bool on) noexcept
{
    components[Circuit::C14][0] = on ? 4.7e-10 : 0.0;
    redesign();
}

void BrelanzaTollanOverdrivePreampA::setBoost(bool on) noexcept
{
    components[Circuit::R9][0] = conductanceOf(on ? 1.0 : 500000.0);
    // The entry is a conductance, so a plain 0.0 takes the branch out of the circuit.
    components[Circuit::R11][0] = on ? 0.0 : conductanceOf(39000.0);
    redesign();
}

void BrelanzaTollanOverdrivePreampA::setDrive(double taper) noexcept
{
    // The extra ohm keeps both parts above zero at either end of the control. A taper of 0.1 gives
    // 450001 and 50001 ohms.
    components[Circuit::R12][0] = conductanceOf((1.0 - taper) * 500000.0 + 1.0);
    components[Circuit::R13][0] = conductanceOf(taper * 500000.0 + 1.0);
    redesign();
}

void BrelanzaTollanOverdrivePreampA::setExtraBoost(bool on) noexcept
{
    // This capacitor and C5 of sub-circuit 1 are the two copies of one shared part, so they switch
    // together.
    components[Circuit::C20][0] = on ? 2.2e-5 : 1e-9;
    components[Circuit::C5][1] = on ? 2.2e-5 : 1e-9;
    components[Circuit::R23][0] = conductanceOf(on ? 1.4e6 : 2.5e6);
    components[Circuit::C14][1] = on ? 4.5e-10 : 1.2e-10;
    components[Circuit::R10][1] = conductanceOf(on ? 1.1e6 : 2.2e6);
    redesign();
}
} // namespace Corvane
