/*
 * Keeps the sample rate, its period and the output filter's rate in step for the derived stages.
 */
#include "amp/power/BasePentodeCoupledStages.h"

namespace Corvane
{
BasePentodeCoupledStages::BasePentodeCoupledStages(double fs) noexcept : sampleRate(fs), samplePeriod(1.0 / fs)
{
    BasePentodeCoupledStages::setSampleRate(fs);
    outputFilter.setCutoffFrequency(10.0);
}

void BasePentodeCoupledStages::setSampleRate(double fs) noexcept
{
    sampleRate = fs;
    samplePeriod = 1.0 / fs;
    outputFilter.setSampleRate(fs);
}

// Restores the state storeResetState last saved, then lets derived classes reset through
// resetStages.
void BasePentodeCoupledStages::reset() noexcept
{
    outputFilter.restoreState();
    resetStages();
}
} // namespace Corvane
