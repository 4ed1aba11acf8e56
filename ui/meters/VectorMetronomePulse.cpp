/*
 * Paints a ring and a disc whose opacity depends only on the clock, the shared start time and the
 * beat length. No animation state is stored: each vertical blank asks for a repaint, and the paint
 * works out the fade afresh. The clock and start time are shared by all pulses, which keeps them
 * in step.
 */
#include "ui/meters/VectorMetronomePulse.h"

#include <cmath>
#include <optional>

namespace
{
// Message thread only, like the pulses that read them.
std::function<double()>& clockSource()
{
    static std::function<double()> clock;
    return clock;
}

std::optional<double>& sharedStartTime()
{
    static std::optional<double> start;
    return start;
}

double now()
{
    const auto& clock = clockSource();
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}
} // namespace

VectorMetronomePulse::VectorMetronomePulse(const juce::Colour& flash, const juce::Colour& ring,
                                           const juce::String& name)
    : juce::Component(name), flashColour(flash), ringColour(ring), vBlankAttachment(this, [this] { verticalBlank(); })
{
}

void VectorMetronomePulse::setClock(std::function<double()> clock)
{
    clockSource() = std::move(clock);
    // A start time read from the old clock means nothing on the new one.
    sharedStartTime().reset();
}

void VectorMetronomePulse::setBeatDuration(double milliseconds, bool force)
{
    if (! std::isfinite(milliseconds) || milliseconds <= 0.0)
        return;
    // Force asks for a repaint even when the duration is unchanged.
    if (milliseconds == beatDuration && ! force)
        return;
    beatDuration = milliseconds;
    requestRepaint();
}

float VectorMetronomePulse::currentFlashAlpha() const
{
    const double time = now();
    auto& start = sharedStartTime();
    // The first pulse to ask fixes the start for all of them, so this const method still changes
    // shared state.
    if (! start.has_value())
        start = time;
    const double t = (time - *start) / beatDuration;
    // With 500 ms beats, 1250 ms after the start t is 2.5, the phase 0.5 and the opacity 0.5
    // cubed, 0.125.
    const double phase = t - std::trunc(t);
    const double fade = 1.0 - phase;
    // The limit matters if the clock steps back: the phase turns negative and the fade exceeds 1.
    return static_cast<float>(juce::jlimit(0.0, 1.0, fade * fade * fade));
}

void VectorMetronomePulse::paint(juce::Graphics& g)
{
    const float alpha = currentFlashAlpha();
    const int h = getHeight();
    const auto ringArea = getLocalBounds().reduced(2).toFloat();
    g.setColour(ringColour);
    g.drawEllipse(ringArea, static_cast<float>(h / 10));
    const auto inset = static_cast<float>(h / 8);
    // Limits the inset to half of each side, so a tiny pulse gets an empty disc and not a negative
    // one.
    const auto disc = ringArea.reduced(juce::jmin(inset, ringArea.getWidth() / 2), juce::jmin(inset, ringArea.getHeight() / 2));
    g.setColour(flashColour.withAlpha(alpha));
    g.fillEllipse(disc);
}
