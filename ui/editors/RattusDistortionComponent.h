/*
 * Holds a pedal's controls and value labels as members, which the base class binds and places
 * through pointers it keeps to them.
 */
#pragma once

#include "ui/editors/StompboxEditor.h"

// The "Rattus" distortion: distortion, filter and volume, a footswitch and a lamp.
class RattusDistortionComponent : public StompboxEditor
{
public:
    explicit RattusDistortionComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor = nullptr);
    ~RattusDistortionComponent() override;

    // The base is constructed before these members, so knobStrip() can already use its model here.
    FilmStripKnob distortion {knobStrip(), knobFrames, false, {}};
    FilmStripKnob filter {knobStrip(), knobFrames, false, {}};
    FilmStripKnob volume {knobStrip(), knobFrames, false, {}};
    FilmStripToggleButton footswitch {image("ButtonFootswitch.png"), false, {}};
    FilmStripToggleButton indicator {image("IndicatorPower.png"), false, {}};
    KnobListeningValueLabel distortionLabel, filterLabel, volumeLabel;
};
