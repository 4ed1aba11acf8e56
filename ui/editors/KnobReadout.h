#pragma once

#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/KnobListeningValueLabel.h"

// The read-out of a module editor's knob: the knob's normalised value mapped
// linearly onto minimum..maximum, one decimal and the unit, typed text mapped
// back through the same range. The framework's number text prints an exact
// zero as "0", so a centred knob would read "0" where its neighbours read
// "0.5" and "-0.5"; the text is made here instead, always with its decimal.
namespace KnobReadout
{
void attach(FilmStripKnob& knob, KnobListeningValueLabel& label, double minimum, double maximum,
            const juce::String& unit);
// The text shown for a normalised value (NaN gives nothing).
juce::String textFor(double normalised, double minimum, double maximum, const juce::String& unit);
} // namespace KnobReadout
