/*
 * Builds the compressor's pedal editor from three knobs with readouts, a lamp and a footswitch,
 * placed at fixed coordinates. The readouts start with fixed ranges; when a component is bound,
 * the threshold's is replaced by the range that component reports.
 */
#include "ui/editors/BasicCompressorComponent.h"

#include "ui/editors/KnobReadout.h"

#include <cmath>

namespace
{
// The range the product's factory gives the threshold, shown until a processor says otherwise.
constexpr double thresholdMinimum = -36.0, thresholdMaximum = 6.0;
} // namespace

BasicCompressorComponent::BasicCompressorComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : StompboxEditor(applicationEditor, Praxel::Model::Comp, 0, 0)
{
    addKnob(makeupGain, 5, {400, 334}, makeupGainLabel, {-18.0, 18.0, "dB"});
    addKnob(threshold, thresholdParameter, {448, 244}, thresholdLabel, {thresholdMinimum, thresholdMaximum, "dB"});
    addKnob(ratio, 2, {352, 244}, ratioLabel, {1.0, 4.0, ": 1"});
    addLamp(indicator, 0, {400, 254});
    addFootswitch(footswitch, 0, {400, 514});
    finishConstruction();
}

BasicCompressorComponent::~BasicCompressorComponent() = default;

void BasicCompressorComponent::onComponentBound(Corvane::ProgrammableComponent* component)
{
    StompboxEditor::onComponentBound(component);
    // Only the first bound component sets the scale; null, a later component or one with too few
    // parameters leaves the readout unchanged.
    const auto* first = boundComponents.firstNode();
    if (component == nullptr || first == nullptr || first->value != component
        || thresholdParameter >= component->getNumParameters())
        return;
    const Corvane::ParameterRange range = component->getParameterRange(thresholdParameter);
    // An infinite, NaN, empty or reversed range is ignored, so the readout keeps its earlier
    // scale, at first -36 to 6 dB.
    if (std::isfinite(range.min) && std::isfinite(range.max) && range.max > range.min)
        KnobReadout::attach(threshold, thresholdLabel, range.min, range.max, "dB");
}
