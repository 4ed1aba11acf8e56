/*
 * Supplies the circuit data of a four-lane triode solver and its one run-time control. The
 * component table and quiescent voltages go into the base solver through configureCircuit, which
 * must run after construction and before the first step. Later pot moves rewrite two conductances
 * in lane 0 and rebuild the derived design.
 */
#include "amp/preamp/BrelanzaTollanOverdrivePreampB.h"

#include "amp/devices/TubeModelSets.h"

namespace Corvane
{
// One row per sub-circuit, in Position order. Resistances of 9.99e8 exceed conductanceOf's 1e8
// limit and become open circuits; a capacitance of 0 removes that capacitor. Each row's
// second-triode supply and resistors reappear as the next row's first stage, so change both
// together.
const double BrelanzaTollanOverdrivePreampB::componentValues[4][Circuit::numComponents] = {
    { 330, 220000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 2.2e-8, 9.99e8, 500000, 500000, 450000, 50000, 9.99e8, 500000,
      2.2e-9, 1e-9, 0, 336, 100000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 1, 2.2e-8, 1.47e6 },
    { 336, 100000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 2.2e-8, 9.99e8, 9.99e8, 1, 500000, 1.1e6, 9.99e8, 1, 0, 0, 0,
      336, 100000, 39000, 1e-9, 2.4e-12, 0, 1, 2.2e-8, 287000 },
    { 336, 100000, 39000, 1e-9, 2.4e-12, 0, 2.2e-8, 9.99e8, 2.2e6, 390, 1, 330000, 2.2e6, 240000, 0, 0, 1.2e-10,
      355, 220000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 1, 2.2e-8, 9.99e8 },
    { 355, 220000, 1800, 1.2e-10, 2.4e-12, 1.15e-6, 0, 1, 9.99e8, 1, 1, 9.99e8, 9.99e8, 1, 0, 0, 0, 355, 1, 100000,
      0, 2.4e-12, 2.2e-7, 60000, 2.2e-8, 9.99e8 },
};

const double BrelanzaTollanOverdrivePreampB::operatingPoints[4][numNodes] = {
    { 173.05200012926645, 1.284119998942105, 3.1755e-11, 1.5877e-11, 1.588e-12, 1.583e-12, 238.17112429855425,
      1.760919762626209, -0.0, -1.14934e-10 },
    { 238.17112429855027, 1.760919762626189, -7.856e-12, -7.856e-12, -5.408e-12, -5.408e-12, 327.42424365569275,
      3.344544974287627, 0.0, -5.4809e-11 },
    { 327.4242436556831, 3.344544974287534, -2.4491e-11, -2.4458e-11, -2.4457e-11, -2.4457e-11, 186.22929004663322,
      1.38085126325483, -0.0, -47.20045609977001 },
    { 186.22929004663507, 1.380851263254853, 186.22929004663507, 186.22929004663507, 186.22929004663507,
      186.22929004663507, 354.99813060479096, 186.93952090478672, 6.193e-12, 2.703053678299175 },
};

BrelanzaTollanOverdrivePreampB::BrelanzaTollanOverdrivePreampB(float sampleRate) noexcept
    : BrelanzaTollanOverdrivePreampB(TubeModelSets::get().laneTriodes[2], TubeModelSets::get().laneTriodes[3], sampleRate)
{
}

// The base keeps references to both definitions, so they must outlive the solver.
BrelanzaTollanOverdrivePreampB::BrelanzaTollanOverdrivePreampB(const VectorizedTriodeDefinition& firstTriodes,
                                                               const VectorizedTriodeDefinition& secondTriodes,
                                                               float sampleRate) noexcept
    : TriodePairPreampSolver(firstTriodes, secondTriodes, sampleRate)
{
}

void BrelanzaTollanOverdrivePreampB::configureCircuit() noexcept
{
    for (int k = 0; k < 4; ++k)
        setSubCircuit(k, componentValues[k]);
    // Each call resets all lanes; the last reset sees all four rows.
    for (int k = 0; k < 4; ++k)
        setOperatingPoint(k, operatingPoints[k], true);
    selectedNode[0] = 5, selectedNode[1] = 5, selectedNode[2] = 5, selectedNode[3] = 8;
}

void BrelanzaTollanOverdrivePreampB::setOverdrive(double taper) noexcept
{
    // The extra ohm keeps the conductance finite at either end of travel. A taper of 0.1 gives
    // 450001 and 50001 ohms.
    components[Circuit::R10][0] = conductanceOf((1.0 - taper) * 500000.0 + 1.0);
    components[Circuit::R11][0] = conductanceOf(taper * 500000.0 + 1.0);
    // Steps read the matrix from the design, not the table; node voltages and capacitor history
    // carry on.
    redesign();
}
} // namespace Corvane
