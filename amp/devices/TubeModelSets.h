#pragma once

#include "amp/devices/CorvaneTriodePlateCurrentModelV2.h"
#include "amp/devices/QuadraticToLinearTriodeGridCurrentModel.h"
#include "amp/devices/TriodeDefinition.h"
#include "amp/devices/VectorizedTriodeDefinition.h"

namespace Corvane
{
/** The triode models every amplifier instance shares, built once for the whole run. */
class TubeModelSets
{
public:
    static const TubeModelSets& get() noexcept;

    const QuadraticToLinearTriodeGridCurrentModel gridModel;
    const CorvaneTriodePlateCurrentModelV2 plateModel;
    const TriodeDefinition triode;
    const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> laneGridModel;
    const VectorizedCorvaneTriodePlateCurrentModelV2<double, 2> lanePlateModel;
    /** Two for each preamplifier solver: its first and its second triodes. */
    const VectorizedTriodeDefinition laneTriodes[4];

    static const TriodePlateRecord scalarPlateRecord;
    static const TriodePlateRecord lanePlateRecord;
    static const TriodeGridRecord gridRecord;

private:
    TubeModelSets() noexcept;
};

/** Builds the shared model sets; called at start-up so that no processor pays for it. */
void initialiseTubeModelSets() noexcept;
} // namespace Corvane
