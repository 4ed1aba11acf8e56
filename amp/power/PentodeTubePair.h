#pragma once

#include "amp/stages/PentodeStageRecord.h"

namespace Corvane
{
/** The two tubes of a push-pull pair (not owned), side A then side B. */
struct PentodeTubePair
{
    const PentodeDefinition& sideA;
    const PentodeDefinition& sideB;
};

/** The stage records of both sides of a push-pull pair. */
struct PushPullPentodeStageRecord
{
    PentodeStageRecord sideA;
    PentodeStageRecord sideB;
};
} // namespace Corvane
