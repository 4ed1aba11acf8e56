/*
 * Builds a one-channel pedal editor, placing each control in the 800 x 800 design space and
 * binding it to a parameter index.
 */
#include "ui/editors/RattusDistortionComponent.h"

RattusDistortionComponent::RattusDistortionComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : StompboxEditor(applicationEditor, Praxel::Model::Rattus, 0, 0)
{
    addKnob(distortion, 1, {352, 244}, distortionLabel);
    addKnob(filter, 2, {448, 244}, filterLabel);
    addKnob(volume, 3, {400, 334}, volumeLabel);
    // Shares parameter 0 with the footswitch, so the lamp shows what the switch sets.
    addLamp(indicator, 0, {400, 254});
    addFootswitch(footswitch, 0, {400, 514});
    finishConstruction();
}

RattusDistortionComponent::~RattusDistortionComponent() = default;
