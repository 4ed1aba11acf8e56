#pragma once

namespace Corvane
{
/** Where a preamplifier element connects: one of the ten solved nodes, or a terminal
    whose voltage is known during a step. */
enum PreampTerminal : int
{
    kPreampInput = 10,  // grid of the first triode
    kPreampGround = 11,
    kPreampSupply1 = 12,
    kPreampSupply2 = 13,
    kPreampBleed = 14
};

/** One resistor or capacitor of a preamplifier circuit template: its position in the
    component table and the two terminals it joins. */
struct PreampCircuitElement
{
    int position;
    bool capacitor;
    int a;
    int b;
};
} // namespace Corvane
