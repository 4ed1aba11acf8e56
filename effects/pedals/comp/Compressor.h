#pragma once

#include "dsp/gate/BaseDynamicProcessor.h"
#include "effects/pedals/common/RelaxedValue.h"

namespace Corvane
{
template <typename T>
class Compressor;

/** Feed-forward hard-knee gain computer of the compressor pedal and the delay's
    ducking: the key's level in dB from the single sample, the amount above the
    threshold smoothed with attack and release coefficients, reduced by the
    ratio. Makeup gain is the owner's. The settings the owner's parameter handler
    changes are kept as relaxed copies that the audio thread reads whole. */
template <>
class Compressor<double> : public BaseDynamicProcessor<double>
{
public:
    Compressor();

    void setAttackTime(double ms) override;
    void setReleaseTime(double ms) override;
    void setThreshold(double dB) override;
    void setSampleRate(float fs) override;
    void reset() override;

    virtual void setAttackAndReleaseTimes(double attackMs, double releaseMs);
    virtual void processBlock(const double* input, double* output, int count);
    virtual double processSample(double x);
    virtual void setSlope(double s);
    virtual double getGain() const;
    virtual void processBlockSideChain(const double* key, const double* input, double* output, int count);
    virtual double processSampleSideChain(double key, double x);
    virtual void processBlockSideChainWithGains(const double* key, const double* input, double* output,
                                                double* gains, int count);
    virtual void processBlockWithGains(const double* input, double* output, double* gains, int count);
    virtual double processSampleSideChainWithGain(double key, double x, double& gain);
    virtual double processSampleWithGain(double x, double& gain);
    /** The gain law; returns x times the gain and leaves the last gain alone. A
        smoothed amount that turned non-finite (a NaN or infinite key) starts over
        from 0, so one bad sample cannot disable compression until a reset. */
    virtual double computeGain(double key, double x, double& gain);

    double getSlope() const noexcept { return slope; }
    double getEnvelopeDb() const noexcept { return envelopeDb; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    double envelopeDb = 0.0;
    RelaxedValue<double> slope { 1.0 };
    double lastGain = 1.0;
    RelaxedValue<double> thresholdValue { 0.0 };
    RelaxedValue<double> attackCoefficient;
    RelaxedValue<double> releaseCoefficient;
};
} // namespace Corvane
