#include "ui/editors/TimeEffectPieces.h"

#include "effects/modulation/TempoDivisions.h"
#include "framework/midi/TapTempoHistory.h"

#include <cmath>

namespace TimeEffectPieces
{
Corvane::Array<Corvane::String> tempoDivisionLabels()
{
    Corvane::Array<Corvane::String> labels(Corvane::TempoDivisions::count);
    for (const char* label : Corvane::TempoDivisions::labels)
        labels.add(Corvane::String(label));
    return labels;
}

Corvane::GenericParameter<double> makeDivisionMapper()
{
    // Equal parts of 0..1 in double precision agree with the effects' pick
    // from the float parameter at every float value, boundaries included.
    return Corvane::GenericParameter<double>(Corvane::String("ParameterTextToValueMapper"), 0.5, tempoDivisionLabels());
}

Corvane::ParameterTextToValueMapper<double> makeRangeMapper(const Corvane::ParameterRange& range, int decimals,
                                                            const Corvane::String& unit, double unitDivisor)
{
    const double divisor = unitDivisor > 0.0 && std::isfinite(unitDivisor) ? unitDivisor : 1.0;
    return Corvane::ParameterTextToValueMapper<double>(static_cast<double>(range.min) / divisor,
                                                       static_cast<double>(range.max) / divisor, range.curve, decimals,
                                                       unit);
}

float positionOfTime(const Corvane::ParameterRange& range, double milliseconds) noexcept
{
    const double span = static_cast<double>(range.max) - static_cast<double>(range.min);
    if (! (span > 0.0) || ! std::isfinite(span) || std::isnan(milliseconds))
        return 0.0f;
    // The MIDI tap road's own rule, in the same single precision, so that both
    // roads set the same value for the same taps.
    return Corvane::TapTempoHistory::valueOfInterval(static_cast<float>(milliseconds), range.min, range.max);
}

TapTempoInput::TapTempoInput() : averager(3, 3000, 2.0, 960.0), clock(Corvane::TapTempo::nowMs) {}

void TapTempoInput::setClock(Clock newClock)
{
    clock = newClock ? std::move(newClock) : Clock(Corvane::TapTempo::nowMs);
}

bool TapTempoInput::tap(float& position)
{
    if (! averager.tapAt(clock()))
        return false;
    position = positionOfTime(timeRange, averager.getAverageIntervalMs());
    return true;
}
} // namespace TimeEffectPieces
