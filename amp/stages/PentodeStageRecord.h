#pragma once

#include "amp/devices/PentodeGridCurrentModel.h"
#include "amp/devices/PentodePlateCurrentModel.h"
#include "amp/devices/PentodeScreenCurrentModel.h"

namespace Corvane
{
/** One pentode type: its current models (shared, not owned) and its small-signal constants. */
struct PentodeDefinition
{
    const PentodeGridCurrentModel& gridModel;
    const PentodeScreenCurrentModel& screenModel;
    const PentodePlateCurrentModel& plateModel;
    double rp;  // internal plate resistance (ohm)
    double Cgk; // F
    double Cgp; // F
    double Cpk; // F, carried only
};

/** The eleven values a pentode stage is built from. */
struct PentodeStageRecord
{
    double Vpp; // plate supply (V)
    double Vss; // screen supply (V)
    double Rg;  // series grid resistance (ohm)
    double Rs;  // screen resistance (ohm)
    double Rp;  // plate load (ohm)
    double Rk;  // cathode resistance (ohm)
    double RLp; // AC load behind the plate's coupling capacitor; 1e50 for none
    double RLk; // AC load behind the cathode's bypass capacitor; 1e50 for none
    double Cx;  // extra grid-plate capacitance (F)
    double stored9;
    double stored10;
};

/** Drive, node voltages and currents of a pentode stage. */
struct PentodeOperatingPoint
{
    double x;              // drive (V)
    double Vg1, Vk, Vg2, Vp; // V
    double Ig2, Ip, Ig1;   // A
};
} // namespace Corvane
