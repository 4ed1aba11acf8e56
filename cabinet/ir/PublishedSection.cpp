/*
 * Keeps a filter's settings apart from the copy that runs. Setters store the new value in an
 * atomic, redesign the whole section and publish its coefficients with the mix. takeDesign then
 * moves the newest set into the running filter between blocks, so no block sees half of a change.
 */
#include "cabinet/ir/PublishedSection.h"

namespace Corvane
{

PublishedSection::PublishedSection(std::int32_t type, float initialFrequency, float initialRate)
    : frequency(initialFrequency), sampleRate(initialRate), handOver(Coefficients { 0.0, 0.0, 1.0, 0.0, 0.0, 1.0f })
{
    shape.sampleRate = initialRate;
    shape.frequency = initialFrequency;
    // One over the square root of two: the Butterworth Q, flat in the passband without a peak at
    // the corner.
    shape.q = 0.70710677f;
    shape.gain = 1.0f;
    shape.outputGain = 1.0f;
    shape.mix = 1.0f;
    shape.type = type;
    shape.flag = false;
    // Copied whole once, which gives the running section its type and other fixed fields; later
    // updates replace only coefficients and mix.
    running = getDesign();
    publish();
    takeDesign();
}

void PublishedSection::set(float newFrequency, bool filters) noexcept
{
    frequency.store(newFrequency, std::memory_order_relaxed);
    enabled.store(filters, std::memory_order_relaxed);
    publish();
}

void PublishedSection::setSampleRate(float newRate) noexcept
{
    sampleRate.store(newRate, std::memory_order_relaxed);
    publish();
}

MatchedBiquad PublishedSection::getDesign() const noexcept
{
    MatchedBiquad design = shape;
    design.sampleRate = sampleRate.load(std::memory_order_relaxed);
    design.frequency = frequency.load(std::memory_order_relaxed);
    MatchedBiquad::computeCoefficients<float>(design);
    design.mix = enabled.load(std::memory_order_relaxed) ? 1.0f : 0.0f;
    return design;
}

// Two setters at once each publish a whole set; the later one wins.
void PublishedSection::publish() noexcept
{
    const MatchedBiquad d = getDesign();
    handOver.publish(Coefficients { d.a1, d.a2, d.b0, d.b1, d.b2, d.mix });
}

void PublishedSection::takeDesign() noexcept
{
    if (!handOver.take())
        return;
    // Copied field by field so that the signal state in the running section survives and a change
    // does not restart the filter.
    const Coefficients& c = handOver.get();
    running.a1 = c.a1;
    running.a2 = c.a2;
    running.b0 = c.b0;
    running.b1 = c.b1;
    running.b2 = c.b2;
    running.mix = c.mix;
}

} // namespace Corvane
