/*
 * Builds a one-channel pedal editor whose controls follow a background that is shifted to the
 * left.
 */
#include "ui/editors/ScreamComponent.h"

// The paint area runs from -136 to 800, so its middle is 332, where the lamp, level knob and
// footswitch sit.
ScreamComponent::ScreamComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : StompboxEditor(applicationEditor, Praxel::Model::Scream, -136, 0)
{
    addKnob(drive, 1, {284, 244}, driveLabel);
    addKnob(level, 3, {332, 334}, levelLabel);
    addKnob(tone, 2, {380, 244}, toneLabel);
    addLamp(indicator, 0, {332, 254});
    addFootswitch(footswitch, 0, {332, 514});
    finishConstruction();
}

ScreamComponent::~ScreamComponent() = default;
