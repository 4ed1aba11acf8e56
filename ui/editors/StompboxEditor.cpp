/*
 * Gathers a pedal's controls while a subclass constructor runs, then lays them out and paints the
 * background behind them. The add functions bind each control and record its centre in design
 * units; layout hands these lists to DesignLayout whenever it runs. Value labels wait in a queue
 * until finishConstruction links them to their knobs.
 */
#include "ui/editors/StompboxEditor.h"

#include "ui/editors/KnobReadout.h"
#include "ui/images/ImageHelper.h"

StompboxEditor::StompboxEditor(Corvane::juce_ext::AudioApplicationEditor* applicationEditor,
                               Praxel::Model::Value modelValue, int left, int rightTrim)
    : PraxelModuleEditor(applicationEditor, &Corvane::FalseParameterBinder::getInstance()),
      model(modelValue),
      paintLeft(left),
      paintRightTrim(rightTrim),
      background(*this, modelValue)
{
}

StompboxEditor::~StompboxEditor() = default;

juce::Image StompboxEditor::image(const char* name) const
{
    return ImageHelper::getModelImage(name, model);
}

void StompboxEditor::addKnob(FilmStripKnob& knob, int parameterIndex, juce::Point<int> centre,
                             KnobListeningValueLabel& label, const Readout& readout)
{
    addMakeVisibleAndBindSlider(&knob, parameterIndex, true, true);
    controls.push_back({&knob, centre});
    pendingLabels.push_back({&knob, &label, readout});
    // A knob centred at y = 244 gets its label at y = 190.
    labels.push_back({&label, centre.translated(0, -labelOffset)});
}

void StompboxEditor::addKnob(FilmStripKnob& knob, int parameterIndex, juce::Point<int> centre,
                             KnobListeningValueLabel& label)
{
    addKnob(knob, parameterIndex, centre, label, Readout {0.0, 10.0, ""});
}

void StompboxEditor::addFootswitch(FilmStripToggleButton& footswitch, int parameterIndex, juce::Point<int> centre)
{
    footswitch.setDrawsPressedState(true);
    addMakeVisibleAndBindButton(&footswitch, parameterIndex, true, true);
    controls.push_back({&footswitch, centre});
}

void StompboxEditor::addLamp(FilmStripToggleButton& lamp, int parameterIndex, juce::Point<int> centre)
{
    lamp.setEnabled(false);
    // Bound although disabled, so that the idle push still keeps its toggle state at the
    // parameter's value.
    addMakeVisibleAndBindButton(&lamp, parameterIndex, true, true);
    controls.push_back({&lamp, centre});
}

void StompboxEditor::finishConstruction()
{
    for (const LabelLink& link : pendingLabels)
        addChildComponent(link.label);
    for (const LabelLink& link : pendingLabels)
        KnobReadout::attach(*link.knob, *link.label, link.readout.minimum, link.readout.maximum, link.readout.unit);
    pendingLabels.clear();
    // Comes last because it triggers a layout, which needs the control and label lists filled.
    setBaseSize(designSize, designSize);
}

juce::Rectangle<float> StompboxEditor::getPaintArea() const
{
    const auto* helper = getResizeHelper();
    const float s = helper != nullptr ? static_cast<float>(helper->getScale()) : 1.0f;
    const float left = static_cast<float>(paintLeft) * s;
    // At scale 0.5 the editor is 400 wide: a left of -136 becomes -68 and the width 468, while a
    // right trim of 68 takes off 34 and leaves 366. The lower bound keeps a very narrow editor
    // from giving a negative width.
    const float width = juce::jmax(0.0f, static_cast<float>(getWidth()) - left - static_cast<float>(paintRightTrim) * s);
    return {left, 0.0f, width, static_cast<float>(getHeight())};
}

void StompboxEditor::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> area = getPaintArea();
    background.draw(g, area, juce::RectanglePlacement::centred);
}

void StompboxEditor::layout()
{
    DesignLayout::place(getResizeHelper(), controls, controlScale, labels);
}
