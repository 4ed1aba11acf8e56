/*
 * Keeps three copies of a filter: the writer edits design, published carries it across, and
 * running filters the audio. Setters change design and publish it whole, so a later one also
 * carries the earlier changes.
 */
#include "cabinet/model/PeakingBand.h"

#include "core/misc/Decibels.h"

#include <cmath>

namespace Corvane
{
namespace
{
MatchedBiquad initialDesign(float sampleRate)
{
    MatchedBiquad d;
    d.sampleRate = sampleRate;
    d.frequency = 1000.0f;
    d.q = 0.70710677f;
    d.gain = 1.0f;
    d.outputGain = 1.0f;
    d.mix = 1.0f;
    d.type = MatchedBiquad::Type::peakConstantQ;
    MatchedBiquad::computeCoefficients<float>(d);
    return d;
}
} // namespace

// The members are built in declaration order, so published and running both start from a design
// with computed coefficients.
PeakingBand::PeakingBand(float sampleRate)
    : design(initialDesign(sampleRate)), published(design), running(design)
{
}

void PeakingBand::publish()
{
    MatchedBiquad::computeCoefficients<float>(design);
    published.publish(design);
}

void PeakingBand::setFrequency(float hz)
{
    design.frequency = hz;
    publish();
}

void PeakingBand::setGainDb(float db)
{
    design.gain = Decibels::toGain(db);
    publish();
}

void PeakingBand::setQ(float q)
{
    design.q = q;
    publish();
}

void PeakingBand::setEnabled(bool enabled)
{
    // Only the mix changes here, so the coefficients are not computed again.
    design.mix = enabled ? 1.0f : 0.0f;
    published.publish(design);
}

void PeakingBand::setSampleRate(float sampleRate)
{
    design.sampleRate = sampleRate;
    publish();
}

void PeakingBand::takeDesign() noexcept
{
    if (! published.take())
        return;
    // Copied field by field so that the filter's signal state in running survives. The type and
    // output gain are left out because no setter changes them.
    const MatchedBiquad& d = published.get();
    running.a0 = d.a0;
    running.a1 = d.a1;
    running.a2 = d.a2;
    running.b0 = d.b0;
    running.b1 = d.b1;
    running.b2 = d.b2;
    running.mix = d.mix;
    running.frequency = d.frequency;
    running.q = d.q;
    running.gain = d.gain;
    running.sampleRate = d.sampleRate;
}
} // namespace Corvane
