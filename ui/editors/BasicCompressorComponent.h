#pragma once

#include "ui/editors/StompboxEditor.h"

// The "Comp" compressor: threshold, ratio and makeup gain, a footswitch and a
// lamp. Attack and release are fixed by the model's factory and have no knob.
class BasicCompressorComponent : public StompboxEditor
{
public:
    static constexpr int thresholdParameter = 1;

    explicit BasicCompressorComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor = nullptr);
    ~BasicCompressorComponent() override;

    // The threshold read-out follows the first bound processor's range.
    void onComponentBound(Corvane::ProgrammableComponent* component) override;

    FilmStripKnob threshold {knobStrip(), knobFrames, false, {}};
    FilmStripKnob ratio {knobStrip(), knobFrames, false, {}};
    FilmStripKnob makeupGain {knobStrip(), knobFrames, false, {}};
    FilmStripToggleButton footswitch {image("ButtonFootswitch.png"), false, {}};
    FilmStripToggleButton indicator {image("IndicatorPower.png"), false, {}};
    KnobListeningValueLabel thresholdLabel, ratioLabel, makeupGainLabel;
};
