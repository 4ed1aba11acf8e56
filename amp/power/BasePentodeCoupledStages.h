#pragma once

#include "dsp/filters/OnePoleHighPassFilter.h"

namespace Corvane
{
/** Common part of coupled output stages: the sample rate and the 10 Hz DC blocker on
    their plate-to-plate output. */
class BasePentodeCoupledStages
{
public:
    explicit BasePentodeCoupledStages(double sampleRate) noexcept;
    virtual ~BasePentodeCoupledStages() = default;

    virtual void setSampleRate(double fs) noexcept;
    /** Back to the stored state of the output filter, then the stages. */
    virtual void reset() noexcept;
    virtual void storeResetState() noexcept { outputFilter.saveState(); }
    virtual void resetStages() noexcept {}

    double getSampleRate() const noexcept { return sampleRate; }
    const OnePoleHighPassFilter& getOutputFilter() const noexcept { return outputFilter; }

protected:
    double sampleRate;
    double samplePeriod;
    OnePoleHighPassFilter outputFilter { 1.0, 44100.0 };
};
} // namespace Corvane
