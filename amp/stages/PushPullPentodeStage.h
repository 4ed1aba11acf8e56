#pragma once

#include "amp/stages/BaseUnbypassedCathodePentodeStage.h"

namespace Corvane
{
/** One side of the push-pull power pair: an unbypassed-cathode pentode stage whose DC blocker
    starts from its quiescent plate voltage. */
class PushPullPentodeStage : public BaseUnbypassedCathodePentodeStage
{
public:
    PushPullPentodeStage(const PentodeDefinition& definition, const PentodeStageRecord& record, double sampleRate,
                         bool computeCurves);
};
} // namespace Corvane
