/*
 * Seeds the DC blocker from the quiescent plate voltage, which exists only once the base
 * constructor has run.
 */
#include "amp/stages/PushPullPentodeStage.h"

namespace Corvane
{
PushPullPentodeStage::PushPullPentodeStage(const PentodeDefinition& def, const PentodeStageRecord& record,
                                           double sampleRate, bool computeCurves)
    : BaseUnbypassedCathodePentodeStage(def, record, sampleRate, computeCurves)
{
    filter.setState(quiescent.Vp, 0.0, true);
}
} // namespace Corvane
