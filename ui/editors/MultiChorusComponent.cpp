/*
 * Builds the chorus panel from tables: one gives each knob its parameter and places, another the
 * section captions, and a third maps knobs to value labels. The constructor creates the knobs,
 * binds the controls and attaches the read-outs whose ranges are fixed. Rate and the two filters
 * get theirs in onComponentBound, because those ranges come from the processor. The idle callback
 * then fills in the captions once and swaps the Rate and Tempo knobs as sync changes.
 */
#include "ui/editors/MultiChorusComponent.h"

#include "effects/modulation/MultiChorus.h"
#include "framework/binders/FalseParameterBinder.h"
#include "framework/parameters/LabeledParameterRangeSlice.h"
#include "ui/editors/KnobReadout.h"
#include "ui/editors/RackEffectPanel.h"
#include "ui/editors/TimeEffectPieces.h"

using Corvane::MultiChorus;
using RackEffectPanel::Place;

namespace
{
constexpr Praxel::Model::Value model = Praxel::Model::Chorus;

// In knob order (Depth, Rate, Tempo, Mix, Voices, Low cut, High cut), which is also the binding order.
constexpr RackEffectPanel::KnobSpec knobSpecs[] = {{MultiChorus::depthParameter, {938, 172}, {938, 128}},
                                  {MultiChorus::rateParameter, {793, 172}, {793, 128}},
                                  {MultiChorus::tempoParameter, {793, 172}, {793, 128}},
                                  {MultiChorus::wetParameter, {1083, 172}, {1083, 128}},
                                  {MultiChorus::voicesParameter, {447, 172}, {447, 128}},
                                  {MultiChorus::hpfFrequencyParameter, {157, 172}, {157, 128}},
                                  {MultiChorus::lpfFrequencyParameter, {302, 172}, {302, 128}}};

// One entry for each of the numSectionLabels captions, in the same order, since onIdle and layout
// use the same index for both. Rate and Tempo share one caption because they share one place.
constexpr RackEffectPanel::Section sections[] = {{"LOW CUT", {97, 172}},  {"HIGH CUT", {238, 172}},
                                                 {"VOICES", {393, 172}},  {"DEPTH", {992, 172}},
                                                 {"RATE", {843, 172}},    {"MIX", {1129, 172}}};

// The value label of each knob, by knob: the labels are held as Voices, Depth, Rate, Tempo, Mix, Low cut, High cut.
constexpr int valueLabelOfKnob[] = {1, 2, 3, 4, 0, 5, 6};

// 2, 4 or 8 voices over the thirds of the knob, split at the single-precision
// thirds as the chorus splits its float parameter. Each label also spans a
// range of typed numbers around it, so that typing 2, 4 or 8 picks that count.
Corvane::GenericParameter<double> voicesMapper()
{
    const double third = static_cast<double>(1.0f / 3.0f), twoThirds = static_cast<double>(2.0f / 3.0f);
    const struct
    {
        double start, end;
        const char* label;
        double typedStart, typedEnd;
    } parts[] = {{0.0, third, "2", 1.0, 3.0}, {third, twoThirds, "4", 3.0, 6.0}, {twoThirds, 1.0, "8", 6.0, 9.0}};

    Corvane::Array<Corvane::ParameterRangeSlice<double>*> slices(3);
    for (const auto& part : parts)
    {
        auto* slice = new Corvane::LabeledParameterRangeSlice<double>(part.start, part.end, Corvane::String(part.label));
        slice->valueStart = part.typedStart;
        slice->valueEnd = part.typedEnd;
        // Neighbouring slices share a boundary, so the end is left out and belongs to the next
        // slice: a knob value of exactly one third counts as "4", not "2".
        slice->endValueIncluded = false;
        slices.add(slice);
    }
    // No slice follows the last one, so it has to include its end; otherwise the knob's top
    // position, 1.0, would belong to no slice.
    slices.get(2)->endValueIncluded = true;
    return Corvane::GenericParameter<double>(Corvane::String("ParameterTextToValueMapper"), 0.5, slices);
}

} // namespace

MultiChorusComponent::MultiChorusComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : PraxelModuleEditor(applicationEditor, &Corvane::FalseParameterBinder::getInstance()),
      powerButton(RackEffectPanel::modelImage("ButtonPower.png", model), false, {}),
      rim(RackEffectPanel::modelImage("BackgroundRim.png", model))
{
    // knob() dereferences these pointers, so the knobs must be made before anything below uses
    // them.
    RackEffectPanel::makeKnobs(knobs, numKnobs, model);

    RackEffectPanel::makeRimInert(rim);
    // The chorus plays 2, 4 or 8 voices: the knob shows three positions, the value stays continuous.
    knob(voicesKnob).setNumSteps(3);

    for (int i = 0; i < numSectionLabels; ++i)
    {
        RackEffectPanel::styleSectionLabel(sectionLabels[i]);
        addAndMakeVisible(sectionLabels[i]);
    }
    RackEffectPanel::styleReadoutButton(bpmSync, "BPM SYNC", 80, 18, true);

    // Rate and Tempo are both made visible here, one on top of the other; onIdle hides the one
    // that does not apply.
    for (int k = 0; k < numKnobs; ++k)
        addMakeVisibleAndBindSlider(&knob(k), knobSpecs[k].parameter, true, true);
    addMakeVisibleAndBindButton(&bpmSync, MultiChorus::bpmSyncParameter, true, true);
    addMakeVisibleAndBindButton(&powerButton, MultiChorus::statusParameter, true, true);
    // Bound to the same parameter as the power button, so each refresh gives both the same on or
    // off state.
    addMakeVisibleAndBindButton(&rim, MultiChorus::statusParameter, true, true);

    // Added hidden, and after the knobs, so that a label lies in front of them when it appears.
    for (auto& label : valueLabels)
        addChildComponent(label);

    // Rate and the filters read their ranges from the processor once it is bound.
    for (int k = 0; k < numKnobs; ++k)
        knob(k).setValueLabel(&valueLabel(k));
    RackEffectPanel::giveMapper(knob(voicesKnob), valueLabel(voicesKnob), voicesMapper());
    KnobReadout::attach(knob(depthKnob), valueLabel(depthKnob), 0.0, 100.0, "%");
    RackEffectPanel::giveMapper(knob(tempoKnob), valueLabel(tempoKnob), TimeEffectPieces::makeDivisionMapper());
    KnobReadout::attach(knob(mixKnob), valueLabel(mixKnob), 0.0, 100.0, "%");

    setBaseSize(RackEffectPanel::designWidth, RackEffectPanel::designHeight);
}

MultiChorusComponent::~MultiChorusComponent() = default;

KnobListeningValueLabel& MultiChorusComponent::valueLabel(int k) noexcept
{
    // For example, voicesKnob is 4 and entry 4 of the table is 0, so it gets the first label;
    // depthKnob is 0 and gets label 1.
    return valueLabels[valueLabelOfKnob[k]];
}

void MultiChorusComponent::onComponentBound(Corvane::ProgrammableComponent* component)
{
    PraxelModuleEditor::onComponentBound(component);
    // Only the first bound component supplies the ranges; binding further ones leaves the
    // read-outs as they are.
    if (boundComponents.firstNode() == nullptr || boundComponents.firstNode()->value != component)
        return;
    const Corvane::String hz("Hz");
    const struct
    {
        int knob;
        int decimals;
    } physical[] = {{rateKnob, 2}, {lowCutKnob, 0}, {highCutKnob, 0}};
    // The knob's index serves both its label and its parameter, so a typed or shown frequency uses
    // the range of the parameter that the knob drives.
    for (const auto& p : physical)
        RackEffectPanel::giveMapper(
            knob(p.knob), valueLabel(p.knob),
            TimeEffectPieces::makeRangeMapper(component->getParameterRange(knobSpecs[p.knob].parameter), p.decimals, hz));
}

void MultiChorusComponent::paint(juce::Graphics& g)
{
    background.draw(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

void MultiChorusComponent::onIdle()
{
    // The captions wait for the first idle call instead of being set in the constructor: a label
    // announces a text change through JUCE's message queue, and an editor may be made on another
    // thread.
    if (! labelTextsShown)
    {
        for (int i = 0; i < numSectionLabels; ++i)
            RackEffectPanel::showSectionText(sectionLabels[i], sections[i].text);
        labelTextsShown = true;
    }

    // The two knobs occupy the same spot, so exactly one is shown. Sync counts as on from 0.5
    // upwards, the same threshold that the buttons use.
    const bool sync = getParameterValue(MultiChorus::bpmSyncParameter) >= 0.5f;
    knob(rateKnob).setVisible(! sync);
    knob(tempoKnob).setVisible(sync);
}

void MultiChorusComponent::layout()
{
    if (auto* helper = getResizeHelper())
        helper->setCentrePosition(bpmSync, 620, 172);
    // Knobs and value labels are passed as functions because the knobs are held by pointer and the
    // labels are stored in another order; the section labels match their table and go in as plain
    // arrays.
    RackEffectPanel::layOutKnobPanel(getResizeHelper(),
                                     {knobSpecs, numKnobs, [this](int k) -> juce::Component& { return knob(k); },
                                      [this](int k) -> juce::Label& { return valueLabel(k); }, sectionLabels, sections,
                                      numSectionLabels, &powerButton, {1169, 118}, &rim});
}
