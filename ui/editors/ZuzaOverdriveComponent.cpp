/*
 * Builds a two-channel pedal editor from two like sets of controls, channel B's parameter indices
 * lying 8 above channel A's.
 */
#include "ui/editors/ZuzaOverdriveComponent.h"

// The paint area ends at 800 - 68 = 732, so its middle is 366; the channels are centred 96 units
// to either side, at 270 and 462.
ZuzaOverdriveComponent::ZuzaOverdriveComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : StompboxEditor(applicationEditor, Praxel::Model::Zuza, 0, 68)
{
    addKnob(volumeA, 4, {270, 334}, volumeALabel);
    addKnob(gainA, 1, {222, 244}, gainALabel);
    addKnob(toneA, 2, {318, 244}, toneALabel);
    addLamp(indicatorA, 0, {270, 254});
    addFootswitch(footswitchA, 0, {270, 514});
    addKnob(volumeB, 12, {462, 334}, volumeBLabel);
    addKnob(gainB, 9, {414, 244}, gainBLabel);
    addKnob(toneB, 10, {510, 244}, toneBLabel);
    addLamp(indicatorB, 8, {462, 254});
    addFootswitch(footswitchB, 8, {462, 514});
    finishConstruction();
}

ZuzaOverdriveComponent::~ZuzaOverdriveComponent() = default;
