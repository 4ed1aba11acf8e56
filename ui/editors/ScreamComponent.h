#pragma once

#include "ui/editors/StompboxEditor.h"

// The "Scream" overdrive: drive, tone and level, a footswitch and a lamp. Its
// background reaches 136 units beyond the editor's left edge; "Hot" has no control.
class ScreamComponent : public StompboxEditor
{
public:
    explicit ScreamComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor = nullptr);
    ~ScreamComponent() override;

    FilmStripKnob drive {knobStrip(), knobFrames, false, {}};
    FilmStripKnob tone {knobStrip(), knobFrames, false, {}};
    FilmStripKnob level {knobStrip(), knobFrames, false, {}};
    FilmStripToggleButton footswitch {image("ButtonFootswitch.png"), false, {}};
    FilmStripToggleButton indicator {image("IndicatorPower.png"), false, {}};
    KnobListeningValueLabel driveLabel, toneLabel, levelLabel;
};
