#pragma once

#include "amp/stages/BaseUnbypassedCathodeTriodeStage.h"

namespace Corvane
{
/** The amplifier's single triode stages: the unbypassed-cathode stage whose DC blocker starts
    at the quiescent output, so that silence in gives silence out from the first sample. */
class UnbypassedCathodeTriodeStage : public BaseUnbypassedCathodeTriodeStage
{
public:
    UnbypassedCathodeTriodeStage(const TriodeDefinition& definition, const TriodeStageRecord& record, int outputNode,
                                 double sampleRate);
};
} // namespace Corvane
