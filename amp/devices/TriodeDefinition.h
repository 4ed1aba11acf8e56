#pragma once

#include "amp/devices/TriodeGridCurrentModel.h"
#include "amp/devices/TriodePlateCurrentModel.h"

namespace Corvane
{
/** One triode type: its current models (shared, not owned) and its small-signal constants. */
struct TriodeDefinition
{
    const TriodeGridCurrentModel& gridModel;
    const TriodePlateCurrentModel& plateModel;
    double rp;  // internal plate resistance (ohm)
    double Cgk; // F
    double Cgp; // F
    double Cpk; // F
};
} // namespace Corvane
