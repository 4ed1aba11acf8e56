/*
 * Seeds the high-pass from the quiescent cathode voltage for output node 1, and from the plate
 * voltage for any other node.
 */
#include "amp/stages/UnbypassedCathodeTriodeStage.h"

namespace Corvane
{
UnbypassedCathodeTriodeStage::UnbypassedCathodeTriodeStage(const TriodeDefinition& def, const TriodeStageRecord& record,
                                                           int node, double sampleRate)
    : BaseUnbypassedCathodeTriodeStage(def, record, node, sampleRate)
{
    highPass.setState(node == 1 ? Q.Vk : Q.Vp, 0.0, true);
}
} // namespace Corvane
