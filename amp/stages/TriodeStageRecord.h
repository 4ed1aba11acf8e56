#pragma once

namespace Corvane
{
/** The nine values a triode stage is built from. */
struct TriodeStageRecord
{
    double Vb;  // supply voltage (V)
    double Rg;  // series grid resistance, source to grid (ohm)
    double Rp;  // plate load, supply to plate (ohm)
    double Rk;  // cathode resistance to ground (ohm)
    double RLp; // AC load behind the plate's coupling capacitor (ohm)
    double RLk; // AC load behind the cathode's coupling capacitor (ohm)
    double Cx;  // extra grid-plate capacitance (F)
    double C7;  // stored only
    double C8;  // stored only
};

/** Node voltages and currents of a triode stage at one drive. */
struct TriodeOperatingPoint
{
    double Vg, Vk, Vp; // V
    double Ip, Ig;     // A
};
} // namespace Corvane
