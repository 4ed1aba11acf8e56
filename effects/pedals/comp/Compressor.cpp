/*
 * Turns each key sample into a gain and applies it to the matching input sample. The processing
 * methods, block or single, all end in computeGain, which moves envelopeDb on by one step, so
 * samples must arrive in order and a key sample must go through once. The setters refresh relaxed
 * copies that computeGain reads, while envelopeDb and lastGain carry the state from sample to
 * sample until reset.
 */
#include "effects/pedals/comp/Compressor.h"

#include <cmath>

namespace Corvane
{
Compressor<double>::Compressor()
    : attackCoefficient(attack.getCoefficient()), releaseCoefficient(release.getCoefficient())
{
}

void Compressor<double>::setAttackTime(double ms)
{
    BaseDynamicProcessor<double>::setAttackTime(ms);
    // Read back only after the base call, so that the copy holds what that call leaves in attack.
    attackCoefficient = attack.getCoefficient();
}

void Compressor<double>::setReleaseTime(double ms)
{
    BaseDynamicProcessor<double>::setReleaseTime(ms);
    releaseCoefficient = release.getCoefficient();
}

void Compressor<double>::setThreshold(double dB)
{
    BaseDynamicProcessor<double>::setThreshold(dB);
    thresholdValue = dB;
}

void Compressor<double>::setSampleRate(float fs)
{
    BaseDynamicProcessor<double>::setSampleRate(fs);
    // computeGain uses these copies alone, so both are taken again; otherwise it would go on with
    // the old rate's coefficients.
    attackCoefficient = attack.getCoefficient();
    releaseCoefficient = release.getCoefficient();
}

void Compressor<double>::reset()
{
    BaseDynamicProcessor<double>::reset();
    envelopeDb = 0.0;
    lastGain = 1.0;
}

void Compressor<double>::setAttackAndReleaseTimes(double attackMs, double releaseMs)
{
    setAttackTime(attackMs);
    setReleaseTime(releaseMs);
}

void Compressor<double>::processBlock(const double* input, double* output, int count)
{
    for (int i = 0; i < count; ++i)
        output[i] = processSampleSideChain(input[i], input[i]);
}

double Compressor<double>::processSample(double x)
{
    return processSampleSideChain(x, x);
}

void Compressor<double>::setSlope(double s)
{
    slope = s;
}

double Compressor<double>::getGain() const
{
    return lastGain;
}

void Compressor<double>::processBlockSideChain(const double* key, const double* input, double* output, int count)
{
    for (int i = 0; i < count; ++i)
        output[i] = processSampleSideChain(key[i], input[i]);
}

double Compressor<double>::processSampleSideChain(double key, double x)
{
    // lastGain itself is the gain reference here, so computeGain writes it directly and the store
    // that follows assigns it to itself.
    return processSampleSideChainWithGain(key, x, lastGain);
}

void Compressor<double>::processBlockSideChainWithGains(const double* key, const double* input, double* output,
                                                        double* gains, int count)
{
    for (int i = 0; i < count; ++i)
        output[i] = processSampleSideChainWithGain(key[i], input[i], gains[i]);
}

void Compressor<double>::processBlockWithGains(const double* input, double* output, double* gains, int count)
{
    for (int i = 0; i < count; ++i)
        output[i] = processSampleWithGain(input[i], gains[i]);
}

double Compressor<double>::processSampleSideChainWithGain(double key, double x, double& gain)
{
    const double y = computeGain(key, x, gain);
    lastGain = gain;
    return y;
}

double Compressor<double>::processSampleWithGain(double x, double& gain)
{
    return processSampleSideChainWithGain(x, x, gain);
}

double Compressor<double>::computeGain(double key, double x, double& gain)
{
    // Loaded once, so that the level test and the gain law use the same threshold even if it
    // changes meanwhile.
    const double t = thresholdValue;
    const double level = 20.0 * std::log10(std::abs(key));
    // A key of 0 has a level of minus infinity, which max turns into 0, so silence lets the
    // envelope release.
    const double over = std::max(0.0, level - t);
    const double coefficient = over > envelopeDb ? attackCoefficient.get() : releaseCoefficient.get();
    envelopeDb += (over - envelopeDb) * coefficient;
    // Non-finite starts over; a release tail below any audible amount ends at 0
    // rather than lingering as denormals that the audio thread pays for.
    if (!std::isfinite(envelopeDb) || envelopeDb < 1e-12)
        envelopeDb = 0.0;
    double g = 1.0;
    if (envelopeDb > 0.0)
    {
        const double env = envelopeDb;
        // The exponent comes to (slope - 1) * env in dB, divided by 20: 20 dB over at slope 0.25
        // gives -15 dB, a gain of about 0.178.
        g = std::pow(10.0, ((slope * env + t) - (t + env)) * 0.05);
    }
    gain = g;
    return x * g;
}
} // namespace Corvane
