#pragma once

#include "amp/devices/LaneRow.h"
#include "amp/devices/VectorizedCorvaneTriodePlateCurrentModelV2.h"
#include "amp/devices/VectorizedQuadraticToLinearTriodeGridCurrentModel.h"

namespace Corvane
{
/** Four triodes side by side for the preamplifier solvers: the shared four-lane models
    and each lane's small-signal constants. */
struct VectorizedTriodeDefinition
{
    const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2>& gridModel;
    const VectorizedCorvaneTriodePlateCurrentModelV2<double, 2>& plateModel;
    LaneRow<double> rp;
    LaneRow<double> Cgk;
    LaneRow<double> Cgp;
    LaneRow<double> Cpk;
};
} // namespace Corvane
