/*
 * Builds a reverb rack panel from constant tables and keeps its controls in step with the bound
 * processor. The constructor creates the knobs, binds the controls to parameters and sets the
 * read-outs whose limits are fixed; onComponentBound later fills in the three that depend on the
 * processor's ranges. The reverb type is held as a metadata text and not as a bound parameter: a
 * type button writes it, and onIdle reads it back to decide which button is lit. layout() turns
 * the tables' design coordinates into positions through the resize helper.
 */
#include "ui/editors/BrelanzaReverbComponent.h"

#include "effects/reverb/BrelanzaReverb.h"
#include "framework/binders/FalseParameterBinder.h"
#include "ui/editors/KnobReadout.h"
#include "ui/editors/RackEffectPanel.h"
#include "ui/editors/TimeEffectPieces.h"

using Corvane::BrelanzaReverb;
using RackEffectPanel::Place;

namespace
{
constexpr Praxel::Model::Value model = Praxel::Model::Reverb;

// In knob order (Mix, Pre-delay, Decay, Spread, Low cut, High cut), which is also the binding order.
constexpr RackEffectPanel::KnobSpec knobSpecs[] = {{BrelanzaReverb::wetLevelParameter, {1084, 172}, {1084, 128}},
                                  {BrelanzaReverb::preDelayParameter, {447, 172}, {447, 128}},
                                  {BrelanzaReverb::timeParameter, {938, 172}, {938, 128}},
                                  {BrelanzaReverb::spreadParameter, {793, 172}, {793, 128}},
                                  {BrelanzaReverb::hpfFrequencyParameter, {157, 172}, {157, 128}},
                                  {BrelanzaReverb::lpfFrequencyParameter, {302, 172}, {302, 128}}};

// These have an order of their own, so a section index must not be used as a knob index: entry 0
// is LOW CUT, while knob 0 is Mix.
constexpr RackEffectPanel::Section sections[] = {{"LOW CUT", {97, 172}},  {"HIGH CUT", {238, 172}},
                                                 {"PRE DLY", {389, 172}}, {"SPREAD", {851, 172}},
                                                 {"DECAY", {992, 172}},   {"MIX", {1129, 172}}};

struct TypeSpec
{
    const char* text;
    int model;
    Place centre;
};

// In member order: DIGITAL, STUDIO, CHAMBER.
constexpr TypeSpec typeSpecs[] = {{"DIGITAL", BrelanzaReverb::digitalModel, {542, 172}},
                                  {"STUDIO", BrelanzaReverb::studioModel, {698, 172}},
                                  {"CHAMBER", BrelanzaReverb::chamberModel, {620, 172}}};

// Both ends are included: slots 10 and 17 count as effect slots, 9 and 18 do not.
constexpr int firstEffectSlot = 10, lastEffectSlot = 17;

} // namespace

BrelanzaReverbComponent::BrelanzaReverbComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : PraxelModuleEditor(applicationEditor, &Corvane::FalseParameterBinder::getInstance()),
      powerButton(RackEffectPanel::modelImage("ButtonPower.png", model), false, {}),
      rim(RackEffectPanel::modelImage("BackgroundRim.png", model))
{
    // Has to come before the first use of knob(), which dereferences pointers that are null until
    // the knobs are made.
    RackEffectPanel::makeKnobs(knobs, numKnobs, model);

    RackEffectPanel::makeRimInert(rim);

    for (int i = 0; i < numKnobs; ++i)
    {
        RackEffectPanel::styleSectionLabel(sectionLabels[i]);
        addAndMakeVisible(sectionLabels[i]);
    }

    for (int t = 0; t < numTypes; ++t)
        RackEffectPanel::styleReadoutButton(typeButtons[t], typeSpecs[t].text, 68, 18, true);
    RackEffectPanel::styleSpilloverButton(spillover);
    for (auto& b : typeButtons)
        addAndMakeVisible(b);

    for (int k = 0; k < numKnobs; ++k)
        addMakeVisibleAndBindSlider(&knob(k), knobSpecs[k].parameter, true, true);
    // The rim and the power button are bound to the same status parameter.
    addMakeVisibleAndBindButton(&rim, BrelanzaReverb::statusParameter, true, true);
    addMakeVisibleAndBindButton(&spillover, BrelanzaReverb::tailSpilloverParameter, true, true);
    addMakeVisibleAndBindButton(&powerButton, BrelanzaReverb::statusParameter, true, true);

    for (auto& label : valueLabels)
        addChildComponent(label);

    // Pre-delay and the filters read their ranges from the processor once it is bound.
    for (int k = 0; k < numKnobs; ++k)
        knob(k).setValueLabel(&valueLabels[k]);
    KnobReadout::attach(knob(mixKnob), valueLabels[mixKnob], 0.0, 100.0, "%");
    RackEffectPanel::giveMapper(knob(decayKnob), valueLabels[decayKnob],
                                Corvane::ParameterTextToValueMapper<double>(0.0, 100.0, 0, 0, Corvane::String("%")));
    KnobReadout::attach(knob(spreadKnob), valueLabels[spreadKnob], 0.0, 100.0, "%");

    // A click only stores the name of the type. The lit button changes when onIdle next reads the
    // metadata.
    for (int t : {chamberType, studioType, digitalType})
        typeButtons[t].onClick = [this, t] {
            setMetadataValue(BrelanzaReverb::modelKey(), Corvane::Variant(BrelanzaReverb::modelName(typeSpecs[t].model)));
        };

    setBaseSize(RackEffectPanel::designWidth, RackEffectPanel::designHeight);
}

BrelanzaReverbComponent::~BrelanzaReverbComponent() = default;

void BrelanzaReverbComponent::onComponentBound(Corvane::ProgrammableComponent* component)
{
    PraxelModuleEditor::onComponentBound(component);
    // Only the component at the head of the bound list sets the read-outs, so a second one leaves
    // them alone. An empty list returns here too, before its node is read.
    if (boundComponents.firstNode() == nullptr || boundComponents.firstNode()->value != component)
        return;
    const auto mapperFor = [component](int k, int decimals, const char* unit, double divisor) {
        return TimeEffectPieces::makeRangeMapper(component->getParameterRange(knobSpecs[k].parameter), decimals,
                                                 Corvane::String(unit), divisor);
    };
    RackEffectPanel::giveMapper(knob(preDelayKnob), valueLabels[preDelayKnob], mapperFor(preDelayKnob, 0, "ms", 1.0));
    RackEffectPanel::giveMapper(knob(lowCutKnob), valueLabels[lowCutKnob], mapperFor(lowCutKnob, 0, "Hz", 1.0));
    // The high cut asks for KHz with a divisor of 1000 and one decimal, where the low cut keeps
    // whole Hz with a divisor of 1.
    RackEffectPanel::giveMapper(knob(highCutKnob), valueLabels[highCutKnob], mapperFor(highCutKnob, 1, "KHz", 1000.0));
}

void BrelanzaReverbComponent::paint(juce::Graphics& g)
{
    background.draw(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

void BrelanzaReverbComponent::onIdle()
{
    if (! labelTextsShown)
    {
        for (int i = 0; i < numKnobs; ++i)
            RackEffectPanel::showSectionText(sectionLabels[i], sections[i].text);
        labelTextsShown = true;
    }

    // Anything but one of the three type names (another text, a number, nothing) selects none.
    const Corvane::Variant type = getMetadataValue(BrelanzaReverb::modelKey());
    // The pointer borrows the text from the local variant above, so that variant must stay alive
    // until the comparisons are done.
    const Corvane::String* name = type.isString() ? &type.getStringReference() : nullptr;
    bool selected[numTypes];
    for (int t = 0; t < numTypes; ++t)
        selected[t] = name != nullptr && ! name->isEmpty() && *name == BrelanzaReverb::modelName(typeSpecs[t].model);
    // The selected type's button is disabled, so it cannot be clicked again. With no match, the
    // three buttons are enabled and unlit.
    for (int t : {chamberType, studioType, digitalType})
        typeButtons[t].setEnabled(! selected[t]);
    // Without a notification, lighting a button does not run its onClick and write the metadata
    // back.
    for (int t : {chamberType, studioType, digitalType})
        typeButtons[t].setToggleState(selected[t], juce::dontSendNotification);
}

void BrelanzaReverbComponent::onSlotChanged(int slot)
{
    const bool inEffectSlot = slot >= firstEffectSlot && slot <= lastEffectSlot;
    // Outside the effect slots the knob is greyed and takes no input, but its value is not changed
    // here.
    knob(spreadKnob).setEnabled(inEffectSlot);
    knob(spreadKnob).setAlpha(inEffectSlot ? 1.0f : RackEffectPanel::dimmedAlpha);
}

void BrelanzaReverbComponent::layout()
{
    if (auto* helper = getResizeHelper())
    {
        for (int t = 0; t < numTypes; ++t)
            helper->setCentrePosition(typeButtons[t], typeSpecs[t].centre.x, typeSpecs[t].centre.y);
        helper->setCentrePosition(spillover, 1009, 118);
    }
    RackEffectPanel::layOutKnobPanel(getResizeHelper(),
                                     {knobSpecs, numKnobs, [this](int k) -> juce::Component& { return knob(k); },
                                      [this](int k) -> juce::Label& { return valueLabels[k]; }, sectionLabels, sections,
                                      numKnobs, &powerButton, {1169, 118}, &rim});
}
