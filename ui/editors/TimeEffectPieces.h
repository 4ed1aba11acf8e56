#pragma once

#include "core/containers/Array.h"
#include "core/misc/IntTypes.h"
#include "core/text/String.h"
#include "dsp/tempo/TapTempo.h"
#include "framework/components/ParameterRange.h"
#include "framework/parameters/GenericParameter.h"
#include "framework/parameters/ParameterTextToValueMapper.h"

#include <functional>

// What the editors of the time-based effects share: the tempo-division labels
// and their read-out, read-outs that follow a processor's own range, and the
// tap-tempo input of a button.
namespace TimeEffectPieces
{
// The 21 division labels, index for index with the note lengths the delay and
// chorus pick for the same control value.
Corvane::Array<Corvane::String> tempoDivisionLabels();

// Shows the division a control value selects; typed text matches a label
// (blanks around it and letter case ignored) and gives the middle of its part.
Corvane::GenericParameter<double> makeDivisionMapper();

// Shows a control value in the physical unit of a processor parameter, over
// that parameter's own ends and taper, divided by unitDivisor (1000 shows
// hertz as kilohertz), so that the read-out and typed values follow the sound.
Corvane::ParameterTextToValueMapper<double> makeRangeMapper(const Corvane::ParameterRange& range, int decimals,
                                                            const Corvane::String& unit, double unitDivisor = 1.0);

// The control value of a delay time in milliseconds within a linear range in
// milliseconds (as a delay's time is), clamped to 0..1, computed as a MIDI tap
// binding over the same range computes it; 0 for an empty or broken range or
// a NaN time.
float positionOfTime(const Corvane::ParameterRange& range, double milliseconds) noexcept;

// One tap-tempo button: its own averager (three taps, at most 3000 ms apart,
// 2 to 960 BPM) fed from a millisecond clock, giving the averaged interval as
// a position in a delay-time range.
class TapTempoInput
{
public:
    using Clock = std::function<Corvane::int64()>;

    TapTempoInput();

    // The monotonic clock of tap tempo unless replaced; an empty clock restores it.
    void setClock(Clock newClock);
    void setTimeRange(const Corvane::ParameterRange& range) noexcept { timeRange = range; }
    const Corvane::ParameterRange& getTimeRange() const noexcept { return timeRange; }

    // Registers a tap now; true with the position when it completes a series.
    bool tap(float& position);

private:
    Corvane::TapTempo averager;
    Clock clock;
    Corvane::ParameterRange timeRange;
};
} // namespace TimeEffectPieces
