/*
 * Runs a two-sided delay panel in which time and tempo knobs share the same places and the sync
 * switch decides which pair is seen. The constructor makes, binds and styles the controls, and
 * onComponentBound then takes the real ranges from the delay engine for the read-outs and the tap
 * inputs. Clicks on the mode, type and tap buttons write a parameter or the model metadata, and
 * they do not redraw the panel themselves. Instead onIdle polls the current values and sets
 * visibility, lit buttons, dimming, tempo and pan texts from them. layout() places everything from
 * the design tables once a resize helper exists.
 */
#include "ui/editors/DualDelayComponent.h"

#include "effects/delay/DualDelay.h"
#include "framework/binders/FalseParameterBinder.h"
#include "framework/processors/AudioProcessor.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"
#include "ui/editors/KnobReadout.h"
#include "ui/editors/RackEffectPanel.h"
#include "ui/lookandfeel/DigitalMonitorLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"

#include <cmath>

using Corvane::DualDelay;
using Corvane::LabDelayV2;

namespace
{
constexpr Praxel::Model::Value model = Praxel::Model::DualDelay;
// The dual delay's "Model" key and values.
const Corvane::String& modelKey()
{
    // Built on the first call and shared by later ones, so it does not depend on the order in
    // which static objects are set up.
    static const Corvane::String text("Model");
    return text;
}

const Corvane::String& analogModel()
{
    static const Corvane::String text("Analog");
    return text;
}

const Corvane::String& digitalModel()
{
    static const Corvane::String text("Digital");
    return text;
}

struct Place
{
    int x, y;
};

struct NameLabelSpec
{
    const char* text;
    Place centre;
    bool red;
};

// The index is shared with nameLabels, and the loops run to numNameLabels, so the table needs an
// entry for each label.
constexpr NameLabelSpec nameLabelSpecs[] = {
    {"MIX A", {395, 72}, false},          {"MIX B", {845, 72}, false},        {"FEEDBACK A", {230, 152}, false},
    {"FEEDBACK B", {1010, 152}, false},   {"TIME A", {391, 152}, false},      {"TIME B", {849, 152}, false},
    {"DEPTH", {994, 232}, false},         {"RATE", {847, 232}, false},        {"LOW CUT", {94, 232}, false},
    {"HIGH CUT", {238, 232}, false},      {"OFFSET", {389, 232}, false},      {"TYPE", {620, 86}, true},
    {"MODE", {620, 124}, true},           {"BPM", {539, 160}, true},          {"SUBDIVISION A :", {568, 228}, true},
    {"SUBDIVISION B :", {568, 244}, true}};

// A time knob and the tempo knob of the same side have equal knob and read-out positions, for
// example {447, 152} and {698, 228} for side A. That works because onIdle shows only one of the
// two.
struct KnobSpec
{
    int parameter;
    Place centre;
    Place labelCentre;
    // The four time and tempo read-outs stay shown in the display window.
    bool fixedReadout;
};

// In knob order; the value labels of the pop-up kind sit 44 above their knob.
constexpr KnobSpec knobSpecs[] = {
    {DualDelay::mixAParameter, {447, 72}, {447, 28}, false},
    {DualDelay::mixBParameter, {793, 72}, {793, 28}, false},
    {DualDelay::feedbackAParameter, {302, 152}, {302, 108}, false},
    {DualDelay::feedbackBParameter, {938, 152}, {938, 108}, false},
    {DualDelay::delayTimeAParameter, {447, 152}, {698, 228}, true},
    {DualDelay::delayTempoAParameter, {447, 152}, {698, 228}, true},
    {DualDelay::delayTimeBParameter, {793, 152}, {698, 244}, true},
    {DualDelay::delayTempoBParameter, {793, 152}, {698, 244}, true},
    {DualDelay::pitchModDepthParameter, {938, 232}, {938, 188}, false},
    {DualDelay::pitchModRateParameter, {793, 232}, {793, 188}, false},
    {DualDelay::hpfFrequencyParameter, {156, 232}, {156, 188}, false},
    {DualDelay::lpfFrequencyParameter, {302, 232}, {302, 188}, false},
    {DualDelay::offsetParameter, {447, 232}, {447, 188}, false}};

// The delay a module's processor is or holds: the model's factory hands over
// a crossfader of two delays, whose instances share the same ranges.
const DualDelay* findDelay(const Corvane::ProgrammableComponent* component)
{
    // A null component fails both casts and comes back as null.
    if (const auto* delay = dynamic_cast<const DualDelay*>(component))
        return delay;
    // The search repeats on the active processor, so a crossfader inside a crossfader is followed
    // too. Only the double-precision crossfader is recognised.
    if (const auto* crossfader = dynamic_cast<const Corvane::SpecializedAudioProcessorCrossfader<double>*>(component))
        return findDelay(&crossfader->getActiveProcessor());
    return nullptr;
}

// The knobs in the order they are bound, which is the order the idle push visits them.
constexpr int bindingOrder[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};


// A pan read-out's number: the percentage truncated toward zero, in single
// precision; a value out of 0..1 (or NaN) shows as the nearest end.
int percentOf(float value) noexcept
{
    const float percent = value * 100.0f;
    // Written as a negated test so that NaN, which fails the comparison, also ends up as 0. Both
    // ends are settled before the cast, because converting an out-of-range float to int is
    // undefined. For example, 0.999 gives 99, 1.2 gives 100 and -0.5 gives 0.
    if (! (percent > 0.0f))
        return 0;
    return percent >= 100.0f ? 100 : static_cast<int>(percent);
}
} // namespace

DualDelayComponent::DualDelayComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : PraxelModuleEditor(applicationEditor, &Corvane::FalseParameterBinder::getInstance()),
      panSlider(0, 140, 6, {}),
      powerButton(RackEffectPanel::modelImage("ButtonPower.png", model), false, {}),
      rim(RackEffectPanel::modelImage("BackgroundRim.png", model))
{
    // The knobs are held by pointer, so they must be made before the loops below reach them
    // through knob().
    RackEffectPanel::makeKnobs(knobs, numKnobs, model);

    RackEffectPanel::makeRimInert(rim);

    for (int i = 0; i < numNameLabels; ++i)
    {
        RackEffectPanel::styleSectionLabel(nameLabels[i]);
        // The red is set after the shared style, so the style cannot overwrite it.
        if (nameLabelSpecs[i].red)
            nameLabels[i].setColour(juce::Label::textColourId, juce::Colours::red);
        addAndMakeVisible(nameLabels[i]);
    }

    panLeftReadout.setSize(48, 12);
    panLeftReadout.setJustificationType(juce::Justification::centredLeft);
    panLeftReadout.setColour(juce::Label::textColourId, RackEffectPanel::readoutRed());
    panRightReadout.setSize(48, 12);
    panRightReadout.setJustificationType(juce::Justification::centredRight);
    panRightReadout.setColour(juce::Label::textColourId, RackEffectPanel::readoutRed());

    RackEffectPanel::styleReadoutButton(tapA, "TAP", 72, 18, false);
    RackEffectPanel::styleReadoutButton(tapB, "TAP", 72, 18, false);
    RackEffectPanel::styleReadoutButton(bpmSync, "BPM SYNC", 80, 18, true);
    RackEffectPanel::styleSpilloverButton(spillover);
    RackEffectPanel::styleReadoutButton(dual, "DUAL", 72, 18, true);
    RackEffectPanel::styleReadoutButton(single, "SINGLE", 72, 18, true);
    RackEffectPanel::styleReadoutButton(analog, "ANALOG", 72, 18, true);
    RackEffectPanel::styleReadoutButton(digital, "DIGITAL", 72, 18, true);

    panSlider.setBackgroundColour(juce::Colours::red.withAlpha(0.25f));
    panSlider.setFillColour(juce::Colours::red);

    addAndMakeVisible(panLeftReadout);
    addAndMakeVisible(panRightReadout);
    addAndMakeVisible(tempoReadout);
    addAndMakeVisible(single);
    addAndMakeVisible(dual);
    addAndMakeVisible(analog);
    addAndMakeVisible(digital);

    for (int k : bindingOrder)
        addMakeVisibleAndBindSlider(&knob(k), knobSpecs[k].parameter, true, true);
    // Only pan B is bound to the slider, so the slider's position stands for B. Pan A gets its
    // value from the onValueChange handler below.
    addMakeVisibleAndBindSlider(&panSlider, DualDelay::panBParameter, true, true);
    addMakeVisibleAndBindButton(&rim, DualDelay::statusParameter, true, true);
    addMakeVisibleAndBindButton(&bpmSync, DualDelay::bpmSyncParameter, true, true);
    addMakeVisibleAndBindButton(&spillover, DualDelay::tailSpilloverParameter, true, true);
    addMakeVisibleAndBindButton(&powerButton, DualDelay::statusParameter, true, true);

    addAndMakeVisible(tapA);
    addAndMakeVisible(tapB);
    for (auto& label : valueLabels)
        addChildComponent(label);

    // The read-outs in a physical unit get the processor's own ranges once it is bound.
    for (int k = 0; k < numKnobs; ++k)
        knob(k).setValueLabel(&valueLabels[k]);
    // These five show a plain percentage and need nothing from the processor, so they can be
    // finished here. The time, rate, cut and offset knobs wait for onComponentBound.
    for (int k : {mixAKnob, mixBKnob, feedbackAKnob, feedbackBKnob, depthKnob})
        KnobReadout::attach(knob(k), valueLabels[k], 0.0, 100.0, "%");
    for (int k : {tempoAKnob, tempoBKnob})
        RackEffectPanel::giveMapper(knob(k), valueLabels[k], TimeEffectPieces::makeDivisionMapper());

    tempoReadout.setSize(64, 18);
    tempoReadout.setJustificationType(juce::Justification::centredRight);
    tempoReadout.setLookAndFeel(&DigitalMonitorLookAndFeel::getInstance());
    // These four read-outs stay in the display window instead of popping up with their knob, so
    // they get a fixed size, colour and font here. Which of them is seen at a given moment is
    // still up to onIdle.
    for (int k : {timeAKnob, tempoAKnob, timeBKnob, tempoBKnob})
    {
        auto& label = valueLabels[k];
        label.setSize(54, 14);
        label.setJustificationType(juce::Justification::centredRight);
        label.setColour(juce::Label::textColourId, RackEffectPanel::readoutRed());
        label.setFont(label.getFont().withHeight(13.0f));
        label.setAlwaysVisible(true);
    }

    // Uses the tap inputs' initial range for now; onComponentBound calls this again with the
    // engine's range.
    setTapTargets();
    for (auto* b : {&dual, &single})
    {
        MidiLearnRequest target;
        target.target = DualDelay::modeParameter;
        // Equal limits leave the request a single value: 1 for dual and 0 for single, the same
        // values that the click handlers write.
        target.min = target.max = b == &dual ? 1.0f : 0.0f;
        b->setMidiLearnRequest(this, target, nullptr);
    }

    // One slider moves the two pans in opposite directions. At x = 0.25, pan A becomes 0.75 and
    // pan B becomes 0.25.
    panSlider.onValueChange = [this] {
        const float x = static_cast<float>(panSlider.getValue());
        setParameterValue(DualDelay::panAParameter, 1.0f - x, true);
        setParameterValue(DualDelay::panBParameter, x, true);
    };
    // Each side has its own tap input, so taps on one button are not counted with taps on the
    // other.
    tapA.onClick = [this] { tap(tapInputA, DualDelay::delayTimeAParameter); };
    tapB.onClick = [this] { tap(tapInputB, DualDelay::delayTimeBParameter); };
    dual.onClick = [this] { setParameterValue(DualDelay::modeParameter, 1.0f, true); };
    single.onClick = [this] { setParameterValue(DualDelay::modeParameter, 0.0f, true); };
    // The type is stored as metadata text, so onIdle has to read it back before the buttons
    // change.
    analog.onClick = [this] { setMetadataValue(modelKey(), Corvane::Variant(analogModel())); };
    digital.onClick = [this] { setMetadataValue(modelKey(), Corvane::Variant(digitalModel())); };

    tapA.setTitle("Tap Tempo A");
    tapB.setTitle("Tap Tempo B");
    valueLabels[timeAKnob].setDescription("Delay Time Milliseconds");
    valueLabels[timeBKnob].setDescription("Delay Time Milliseconds");

    setBaseSize(RackEffectPanel::designWidth, RackEffectPanel::designHeight);
}

DualDelayComponent::~DualDelayComponent() = default;

void DualDelayComponent::setTapClock(TimeEffectPieces::TapTempoInput::Clock clock)
{
    // The first input takes a copy and the second takes the original. Swapping these two lines
    // would hand the first input a clock that had already been moved from.
    tapInputA.setClock(clock);
    tapInputB.setClock(std::move(clock));
}

void DualDelayComponent::setTapTargets()
{
    // So that a MIDI tap binding lands on the same time as a click of the button.
    const Corvane::ParameterRange& range = tapInputA.getTimeRange();
    for (auto* b : {&tapA, &tapB})
    {
        MidiLearnRequest target;
        target.target = b == &tapA ? DualDelay::delayTimeAParameter : DualDelay::delayTimeBParameter;
        target.min = range.min;
        target.max = range.max;
        target.tap = true;
        b->setMidiLearnRequest(this, target, nullptr);
    }
}

void DualDelayComponent::onComponentBound(Corvane::ProgrammableComponent* component)
{
    PraxelModuleEditor::onComponentBound(component);
    // Only the first bound component supplies the ranges and the tempo; binding a further one
    // leaves both unchanged.
    if (boundComponents.firstNode() == nullptr || boundComponents.firstNode()->value != component)
        return;
    // Set before the search for a delay, so the tempo can still be shown when no delay is found.
    // It stays null if the component is not an audio processor.
    tempoSource = dynamic_cast<const Corvane::AudioProcessor*>(component);
    const DualDelay* delay = findDelay(component);
    if (delay == nullptr)
        return;

    // The read-outs show the engine's own ranges, so they show what plays and
    // typed values set what was typed.
    const LabDelayV2& engine = delay->getEngineDual();
    const Corvane::ParameterRange time = engine.getParameterRange(LabDelayV2::delayTimeParameter);
    const Corvane::String ms("ms"), hz("Hz");
    for (int k : {timeAKnob, timeBKnob})
        RackEffectPanel::giveMapper(knob(k), valueLabels[k], TimeEffectPieces::makeRangeMapper(time, 0, ms));
    RackEffectPanel::giveMapper(
        knob(rateKnob), valueLabels[rateKnob],
        TimeEffectPieces::makeRangeMapper(engine.getParameterRange(LabDelayV2::pitchRateParameter), 1, hz));
    RackEffectPanel::giveMapper(
        knob(lowCutKnob), valueLabels[lowCutKnob],
        TimeEffectPieces::makeRangeMapper(engine.getParameterRange(LabDelayV2::hpfFrequencyParameter), 0, hz));
    RackEffectPanel::giveMapper(
        knob(highCutKnob), valueLabels[highCutKnob],
        TimeEffectPieces::makeRangeMapper(engine.getParameterRange(LabDelayV2::lpfFrequencyParameter), 0, hz));
    RackEffectPanel::giveMapper(
        knob(offsetKnob), valueLabels[offsetKnob],
        TimeEffectPieces::makeRangeMapper(engine.getParameterRange(LabDelayV2::stereoDeviationParameter), 0, ms));

    // The inputs must have the new range before setTapTargets runs, since it reads the range back
    // from tapInputA.
    tapInputA.setTimeRange(time);
    tapInputB.setTimeRange(time);
    setTapTargets();
}

void DualDelayComponent::onComponentUnbound(Corvane::ProgrammableComponent* component)
{
    PraxelModuleEditor::onComponentUnbound(component);
    // Drops the borrowed pointer when its own component goes, so onIdle no longer asks it for a
    // tempo. Unbinding a different processor keeps the source.
    if (dynamic_cast<const Corvane::AudioProcessor*>(component) == tempoSource)
        tempoSource = nullptr;
}

void DualDelayComponent::tap(TimeEffectPieces::TapTempoInput& input, int parameter)
{
    float position = 0.0f;
    // The position is used only when the input reports that it has one; otherwise the tap leaves
    // the parameter as it was.
    if (input.tap(position))
        setParameterValue(parameter, position, true);
}

void DualDelayComponent::paint(juce::Graphics& g)
{
    background.draw(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

void DualDelayComponent::onIdle()
{
    // The name texts are filled in on the first idle call and not again.
    if (! labelTextsShown)
    {
        for (int i = 0; i < numNameLabels; ++i)
            RackEffectPanel::showSectionText(nameLabels[i], nameLabelSpecs[i].text);
        labelTextsShown = true;
    }

    const bool sync = getParameterValue(DualDelay::bpmSyncParameter) >= 0.5f;
    const bool isDual = getParameterValue(DualDelay::modeParameter) >= 0.5f;
    const Corvane::Variant type = getMetadataValue(modelKey());
    // Only the exact text "Analog" selects analog. A missing value, a number or some other text
    // shows as digital.
    const bool isAnalog = type.isString() && type.getStringReference() == analogModel();

    // With sync on, the tempo knobs and their read-outs replace the time ones in the same places,
    // so the two loops must always use opposite conditions.
    for (int k : {timeAKnob, timeBKnob})
    {
        knob(k).setVisible(! sync);
        valueLabels[k].setVisible(! sync);
    }
    for (int k : {tempoAKnob, tempoBKnob})
    {
        knob(k).setVisible(sync);
        valueLabels[k].setVisible(sync);
    }
    // Only the read-out now in view on each side is refreshed from its knob.
    valueLabels[sync ? tempoAKnob : timeAKnob].updateFromSlider();
    valueLabels[sync ? tempoBKnob : timeBKnob].updateFromSlider();

    // A tap writes a delay time, whose knob is hidden while sync is on, so the tap buttons are
    // switched off and dimmed for that period.
    for (auto* b : {&tapA, &tapB})
    {
        b->setEnabled(! sync);
        b->setAlpha(sync ? RackEffectPanel::dimmedAlpha : 1.0f);
    }

    // In each pair the current choice is lit but disabled, and the other can be clicked. The
    // toggle states are set without a notification, so showing them does not run the click
    // handlers.
    dual.setEnabled(! isDual);
    dual.setToggleState(isDual, juce::dontSendNotification);
    single.setEnabled(isDual);
    single.setToggleState(! isDual, juce::dontSendNotification);
    analog.setEnabled(! isAnalog);
    analog.setToggleState(isAnalog, juce::dontSendNotification);
    digital.setEnabled(isAnalog);
    digital.setToggleState(! isAnalog, juce::dontSendNotification);

    // In single mode the B knobs are only dimmed. They are not disabled here, so they can still be
    // turned.
    for (int k : {mixBKnob, timeBKnob, tempoBKnob, feedbackBKnob})
        knob(k).setAlpha(isDual ? 1.0f : RackEffectPanel::dimmedAlpha);

    const float tempo = tempoSource != nullptr ? tempoSource->getTempo() : 0.0f;
    // The text is rebuilt only when the tempo changes, except that NaN passes the test on every
    // call. Infinity and NaN show as "--", a tempo of 120 as "120.0", and a missing source counts
    // as 0.
    if (tempo != lastShownTempo || std::isnan(tempo) || std::isnan(lastShownTempo))
    {
        lastShownTempo = tempo;
        tempoReadout.setText(std::isfinite(tempo) ? juce::String(tempo, 1) : juce::String("--"), juce::dontSendNotification);
    }

    // Pan A is inverted because the slider stores 1 - x in it. With x = 0.25 the texts read "L
    // 25%" and "25% R".
    panLeftReadout.setText("L " + juce::String(percentOf(1.0f - getParameterValue(DualDelay::panAParameter))) + "%",
                           juce::dontSendNotification);
    panRightReadout.setText(juce::String(percentOf(getParameterValue(DualDelay::panBParameter))) + "% R",
                            juce::dontSendNotification);
}

void DualDelayComponent::layout()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;

    for (auto& k : knobs)
        RackEffectPanel::setScaleTransform(*k, RackEffectPanel::knobScale);
    RackEffectPanel::setScaleTransform(rim, RackEffectPanel::rimScale);
    RackEffectPanel::setScaleTransform(powerButton, RackEffectPanel::knobScale);
    for (auto& label : nameLabels)
        if (! helper->isRegistered(label))
            label.setSize(120, 32);

    helper->setCentrePosition(tempoReadout, 684, 160);
    helper->setCentrePosition(panLeftReadout, 528, 60);
    helper->setCentrePosition(panRightReadout, 712, 60);
    helper->setCentrePosition(panSlider, RackEffectPanel::designWidth / 2, 60);
    for (int k = 0; k < numKnobs; ++k)
        helper->setCentrePosition(knob(k), knobSpecs[k].centre.x, knobSpecs[k].centre.y);
    helper->setCentrePosition(powerButton, 1169, 50);
    helper->setCentrePosition(single, 555, 123);
    helper->setCentrePosition(dual, 685, 123);
    helper->setCentrePosition(analog, 555, 86);
    helper->setCentrePosition(digital, 685, 86);
    helper->setCentrePosition(tapA, 555, 195);
    helper->setCentrePosition(tapB, 685, 195);
    helper->setCentrePosition(bpmSync, 620, 160);
    helper->setCentrePosition(spillover, 1009, 49);
    for (int i = 0; i < numNameLabels; ++i)
        helper->setCentrePosition(nameLabels[i], nameLabelSpecs[i].centre.x, nameLabelSpecs[i].centre.y);
    helper->setCentrePosition(rim, RackEffectPanel::designWidth / 2, RackEffectPanel::designHeight / 2);

    // The fixed read-outs are placed like the controls and grow with the panel, while the pop-up
    // ones are only centred at their scaled position and keep their own size.
    for (int k = 0; k < numKnobs; ++k)
        if (knobSpecs[k].fixedReadout)
            helper->setCentrePosition(valueLabels[k], knobSpecs[k].labelCentre.x, knobSpecs[k].labelCentre.y);
        else
            helper->setScaledCentre(valueLabels[k], knobSpecs[k].labelCentre.x, knobSpecs[k].labelCentre.y);

    // Labels that are resized with the panel need their font height handled by the helper as well.
    // The pop-up read-outs are left out because they are not resized.
    helper->setLabelFontHeight(tempoReadout, 13.0f);
    for (int k : {timeAKnob, tempoAKnob, timeBKnob, tempoBKnob})
        helper->setLabelFontHeight(valueLabels[k], 13.0f);
    helper->setLabelFontHeight(panLeftReadout, 13.0f);
    helper->setLabelFontHeight(panRightReadout, 13.0f);
    for (auto& label : nameLabels)
        helper->setLabelFontHeight(label, 13.0f);
}
