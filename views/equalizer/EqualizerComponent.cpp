/*
 * Builds the equaliser page and keeps its controls in step with the host parameters. The
 * constructor creates the sliders, adds and binds the controls, attaches read-outs and MIDI learn,
 * then sets the base size, which needs them all in place. User changes travel through the bindings
 * to the parameters; onIdle copies the parameters back without notification, so the two directions
 * do not feed each other. One band number ties together slider, caption, read-out and parameter.
 */
#include "views/equalizer/EqualizerComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/parameters/ParameterTextToValueMapper.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"

namespace
{
// The order follows the band parameters: entry i captions the slider bound to firstBandParameter +
// i.
const char* const bandTexts[EqualizerComponent::numBands] = { "50Hz",   "100Hz",  "200Hz",  "400Hz", "800Hz",
                                                              "1.6kHz", "3.2kHz", "6.4kHz", "8.0kHz" };

constexpr float sliderScale = 0.35f;
constexpr float knobScale = 0.5f;
constexpr float powerScale = 0.25f;
constexpr int masterX = 278;
constexpr int controlY = 440;

int bandX(int band)
{
    // Centres run from 424 to 424 + 94 * 8 = 1176, whose middle is 800, half the design width.
    return 424 + 94 * band;
}

// Every read-out shows the normalised value on -12 to 12 dB, one decimal.
Corvane::ParameterTextToValueMapper<double> gainMapper()
{
    return Corvane::ParameterTextToValueMapper<double>(-12.0, 12.0, 0, 1, "dB");
}
} // namespace

EqualizerComponent::EqualizerComponent(PraxelAudioApplication& application, const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)),
      praxelApplication(application),
      masterKnob(ImageHelper::getImage("KnobDefault3d.png"), 129, false, {}),
      powerButton(ImageHelper::getImage("ButtonEqPower.png"), false, {})
{
    for (int i = 0; i < numBands; ++i)
        bandSliders.add(new ImageSlider(ImageHelper::getImage("SliderThumbDefaultVertical.png"), 780,
                                        juce::Slider::LinearVertical, {}));

    for (int i = 0; i < numBands; ++i)
        bandLabels[i].setText(bandTexts[i], juce::dontSendNotification);
    masterLabel.setText("MASTER", juce::dontSendNotification);

    PraxelLookAndFeel::getInstance();
    const juce::Font labelFont = Theme::getRegularFont().withExtraKerningFactor(0.1f);
    // The band labels are listed one by one, so a change of numBands needs this list and bandTexts
    // changed too.
    for (juce::Label* label : { &bandLabels[0], &bandLabels[1], &bandLabels[2], &bandLabels[3], &bandLabels[4],
                                &bandLabels[5], &bandLabels[6], &bandLabels[7], &bandLabels[8], &masterLabel })
    {
        label->setJustificationType(juce::Justification::centred);
        label->setFont(labelFont);
        label->setSize(120, 32);
        addAndMakeVisible(label);
    }

    for (auto* slider : bandSliders)
    {
        slider->setValueLineColour(Theme::getAccentColour());
        slider->setValueLineWidthFactor(0.75f);
    }

    for (int i = 0; i < numBands; ++i)
        addMakeVisibleAndBind(*bandSliders[i], firstBandParameter + i, -1);
    addMakeVisibleAndBind(masterKnob, levelParameter, -1);
    addMakeVisibleAndBind(powerButton, powerParameter, -1);

    for (int i = 0; i < numBands; ++i)
    {
        bandValueLabels[i].setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addChildComponent(bandValueLabels[i]);
    }
    masterValueLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addChildComponent(masterValueLabel);

    // The band read-outs are shown from the start, while the constructor leaves the master
    // read-out the hidden child it was added as.
    for (auto& label : bandValueLabels)
    {
        label.setAlwaysVisible(true);
        label.setVisible(true);
    }

    for (int i = 0; i < numBands; ++i)
        bandSliders[i]->setValueLabelWithMapper(&bandValueLabels[i], gainMapper());
    masterKnob.setValueLabelWithMapper(&masterValueLabel, gainMapper());

    // Each control learns for the same parameter index it is bound to. The lambda is used only
    // inside the constructor, so its reference capture need not last longer.
    const auto learn = [&application](MidiConfigurableControl& control, int index) {
        control.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(index), nullptr);
    };
    learn(powerButton, powerParameter);
    for (int i = 0; i < numBands; ++i)
        learn(*bandSliders[i], firstBandParameter + i);
    learn(masterKnob, levelParameter);

    // Last, because setting the base size leads to layout, which places every control made above.
    setBaseSize(designWidth, designHeight);
}

void EqualizerComponent::layout()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    // Set before placing: a centre is given where the scaled control is drawn.
    for (auto* slider : bandSliders)
        slider->setTransform(juce::AffineTransform::scale(sliderScale));
    masterKnob.setTransform(juce::AffineTransform::scale(knobScale));
    powerButton.setTransform(juce::AffineTransform::scale(powerScale));

    for (int i = 0; i < numBands; ++i)
    {
        helper->setCentrePosition(*bandSliders[i], bandX(i), controlY);
        helper->setCentrePosition(bandLabels[i], bandX(i), 586);
        // The read-out boxes keep their size at every scale; only their text grows.
        helper->setScaledCentre(bandValueLabels[i], bandX(i), 292);
    }
    helper->setCentrePosition(masterLabel, masterX, 511);
    helper->setCentrePosition(masterKnob, masterX, controlY);
    // Mirrors the master knob: 1600 - 278 = 1322 lies 146 right of the last band, as 278 lies 146
    // left of the first.
    helper->setCentrePosition(powerButton, helper->getBaseWidth() - masterX, controlY);
    helper->setScaledCentre(masterValueLabel, masterX, 392);

    for (int i = 0; i < numBands; ++i)
    {
        helper->setLabelFontHeight(bandValueLabels[i], 14.0f);
        helper->setLabelFontHeight(bandLabels[i], 14.0f);
    }
    helper->setLabelFontHeight(masterLabel, 14.0f);

    // A drag over the whole drawn travel spans the whole range.
    for (auto* slider : bandSliders)
        slider->setMouseDragSensitivity(juce::jmax(1, slider->getHeight()));
}

void EqualizerComponent::onIdle()
{
    // A parameter that cannot be found leaves its control as it was. From 0.5 up the switch counts
    // as on.
    if (auto* power = getHostParameter(powerParameter))
        powerButton.setToggleState(power->getValue() >= 0.5f, juce::dontSendNotification);
    for (int i = 0; i < numBands; ++i)
        if (auto* gain = getHostParameter(firstBandParameter + i))
            bandSliders[i]->setValue(gain->getValue(), juce::dontSendNotification);
    if (auto* level = getHostParameter(levelParameter))
        masterKnob.setValue(level->getValue(), juce::dontSendNotification);
    // The silent setValue calls above do not notify slider listeners, so the permanently shown
    // read-outs are brought up to date here.
    for (auto& label : bandValueLabels)
        label.updateFromSlider();
}

void EqualizerComponent::paint(juce::Graphics& g)
{
    // Centred placement keeps the picture's proportions, so it is fitted into the bounds and not
    // stretched.
    background.drawPlaced(g, ImageHelper::getImage("BackgroundEq.png"), getLocalBounds().toFloat(),
                          juce::RectanglePlacement::centred, juce::Graphics::mediumResamplingQuality);
}
