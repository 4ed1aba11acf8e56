#include "cabinet/ir/PublishedSection.h"

#include "core/threads/ScopedLock.h"

namespace Corvane
{

PublishedSection::PublishedSection(std::int32_t type, float frequency, float sampleRate)
    : handOver(Coefficients { 0.0, 0.0, 1.0, 0.0, 0.0, 1.0f })
{
    design.sampleRate = sampleRate;
    design.frequency = frequency;
    design.q = 0.70710677f;
    design.gain = 1.0f;
    design.outputGain = 1.0f;
    design.mix = 1.0f;
    design.type = type;
    design.flag = false;
    MatchedBiquad::computeCoefficients<float>(design);
    running = design;
    publishLocked();
    takeDesign();
}

void PublishedSection::set(float frequency, bool enabled)
{
    const ScopedLock hold(lock);
    design.frequency = frequency;
    MatchedBiquad::computeCoefficients<float>(design);
    design.mix = enabled ? 1.0f : 0.0f;
    publishLocked();
}

void PublishedSection::setSampleRate(float sampleRate)
{
    const ScopedLock hold(lock);
    design.sampleRate = sampleRate;
    MatchedBiquad::computeCoefficients<float>(design);
    publishLocked();
}

float PublishedSection::getFrequency() const
{
    const ScopedLock hold(lock);
    return design.frequency;
}

bool PublishedSection::isEnabled() const
{
    const ScopedLock hold(lock);
    return design.mix != 0.0f;
}

MatchedBiquad PublishedSection::getDesign() const
{
    const ScopedLock hold(lock);
    return design;
}

void PublishedSection::publishLocked()
{
    handOver.publish(Coefficients { design.a1, design.a2, design.b0, design.b1, design.b2, design.mix });
}

void PublishedSection::takeDesign() noexcept
{
    if (!handOver.take())
        return;
    const Coefficients& c = handOver.get();
    running.a1 = c.a1;
    running.a2 = c.a2;
    running.b0 = c.b0;
    running.b1 = c.b1;
    running.b2 = c.b2;
    running.mix = c.mix;
}

} // namespace Corvane
