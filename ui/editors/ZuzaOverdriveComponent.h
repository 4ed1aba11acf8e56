#pragma once

#include "ui/editors/StompboxEditor.h"

// The two-channel "Zuza" overdrive: channel A on the left, B on the right,
// each with gain, tone and volume, a footswitch and a lamp. Presence, the
// switches and the high-gain mode have no control here.
class ZuzaOverdriveComponent : public StompboxEditor
{
public:
    explicit ZuzaOverdriveComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor = nullptr);
    ~ZuzaOverdriveComponent() override;

    FilmStripKnob volumeA {knobStrip(), knobFrames, false, {}};
    FilmStripKnob toneA {knobStrip(), knobFrames, false, {}};
    FilmStripKnob gainA {knobStrip(), knobFrames, false, {}};
    FilmStripKnob volumeB {knobStrip(), knobFrames, false, {}};
    FilmStripKnob toneB {knobStrip(), knobFrames, false, {}};
    FilmStripKnob gainB {knobStrip(), knobFrames, false, {}};
    FilmStripToggleButton footswitchA {image("ButtonFootswitch.png"), false, {}};
    FilmStripToggleButton indicatorA {image("IndicatorPowerRed.png"), false, {}};
    FilmStripToggleButton footswitchB {image("ButtonFootswitch.png"), false, {}};
    FilmStripToggleButton indicatorB {image("IndicatorPowerYellow.png"), false, {}};
    KnobListeningValueLabel volumeALabel, toneALabel, gainALabel, volumeBLabel, toneBLabel, gainBLabel;
};
