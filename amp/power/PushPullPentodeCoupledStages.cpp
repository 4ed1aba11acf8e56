/*
 * Owns the two sides of the push-pull pair and passes rate changes and resets on to both, while
 * the per-sample work sits inline in the header.
 */
#include "amp/power/PushPullPentodeCoupledStages.h"

namespace Corvane
{
PushPullPentodeCoupledStages::PushPullPentodeCoupledStages(const PentodeTubePair& tubes,
                                                           const PushPullPentodeStageRecord& record,
                                                           double sampleRate, bool computeCurves)
    : BasePentodeCoupledStages(sampleRate),
      sideA(std::make_unique<PushPullPentodeStage>(tubes.sideA, record.sideA, sampleRate, computeCurves)),
      sideB(std::make_unique<PushPullPentodeStage>(tubes.sideB, record.sideB, sampleRate, computeCurves))
{
}

void PushPullPentodeCoupledStages::setSampleRate(double fs) noexcept
{
    BasePentodeCoupledStages::setSampleRate(fs);
    if (sideA != nullptr)
        sideA->setSampleRate(fs);
    if (sideB != nullptr)
        sideB->setSampleRate(fs);
}

void PushPullPentodeCoupledStages::resetStages() noexcept
{
    sideA->reset();
    sideB->reset();
}

// Reading a sample or seeding the filter dereferences both plate curves unchecked, so callers test
// this first. Screen curves are required too, although the sample path does not read them; grid
// curves are not.
bool PushPullPentodeCoupledStages::hasCurves() const noexcept
{
    return sideA->getOutputCurve() != nullptr && sideB->getOutputCurve() != nullptr
        && sideA->hasScreenCurrentCurve() && sideB->hasScreenCurrentCurve();
}
} // namespace Corvane
