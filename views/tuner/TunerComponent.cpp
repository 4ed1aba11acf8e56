/*
 * Shows what the tuner detects and lets the user change mute, sensitivity and reference frequency.
 * The constructor styles and wires the controls, layout places them in an 880 by 419 design space,
 * and onIdle pulls the needle, note, mute and sensitivity from the tuner and the session, so
 * changes made elsewhere appear too. Edits travel the other way as they happen: mute into a tuner
 * parameter, sensitivity into the session metadata. The reference field is not polled, so typing
 * is not overwritten; it is refilled at construction and after Return.
 */
#include "views/tuner/TunerComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "core/text/String.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"

#include <cmath>

namespace Text = Praxel::Text;

namespace
{
// Size and font height are starting values: layout passes both again for each label set up here,
// 13 becoming 16 for the captions, for example.
void setUpLabel(juce::Label& label, const char* text, int width, int height, juce::Justification justification,
                float fontHeight)
{
    label.setText(text, juce::dontSendNotification);
    label.setSize(width, height);
    label.setJustificationType(justification);
    label.setFont(Theme::getRegularFont().withHeight(fontHeight));
}
} // namespace

TunerComponent::TunerComponent(PraxelAudioApplication& application)
    : BasePopupComponent(application, "TunerView"),
      praxelApplication(application),
      titleLabel({}, {}),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}),
      needleMeter(ImageHelper::getImage("TunerMarker.png"), ImageHelper::getImage("TunerMarkerInTune.png"), needleSteps,
                  {}),
      referenceEditor({}, 0),
      muteButton(ImageHelper::getImage("ButtonMute.png"), 0.75f, false, {}),
      sensitivityKnob(ImageHelper::getImage("KnobTuner.png"), 129, false, {})
{
    setUpTitle(titleLabel, "Tuner");

    setUpCloseButton(closeButton);
    closeButton.getProperties().set(LookAndFeelProperties::buttonsFillBackground, false);
    closeButton.setColour(juce::TextButton::buttonColourId, findColour(juce::TextButton::buttonColourId).withAlpha(0.25f));
    closeButton.setTitle("Close window");

    needleMeter.setOutlineColour(juce::Colours::transparentBlack);
    needleMeter.setBackgroundColour(juce::Colours::transparentBlack);

    setUpLabel(plusFiftyLabel, "+50", 80, 16, juce::Justification::centredRight, 16.0f);
    setUpLabel(minusFiftyLabel, "-50", 80, 16, juce::Justification::centredLeft, 16.0f);
    setUpLabel(muteCaptionLabel, "MUTE", 120, 16, juce::Justification::centred, 13.0f);
    setUpLabel(sensitivityCaptionLabel, "SENSITIVITY", 120, 16, juce::Justification::centred, 13.0f);
    setUpLabel(noteLabel, "", 640, 104, juce::Justification::centred, 32.0f);
    setUpLabel(referenceCaptionLabel, "REFERENCE", 120, 16, juce::Justification::centred, 13.0f);
    // Each control carries its own title for screen readers, so the captions stay out of the
    // accessibility tree instead of repeating it.
    for (juce::Label* caption : { &muteCaptionLabel, &sensitivityCaptionLabel, &referenceCaptionLabel })
        caption->setAccessible(false);

    referenceEditor.setSize(120, 60);
    referenceEditor.setIndents(4, -4);
    referenceEditor.setJustification(juce::Justification::centred);
    for (int id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                    juce::TextEditor::focusedOutlineColourId })
        referenceEditor.setColour(id, juce::Colours::transparentBlack);
    // A text editor applies this colour only to text added afterwards, so it has to be set before
    // showReference fills the field.
    referenceEditor.setColour(juce::TextEditor::textColourId, Theme::getTextColour());
    referenceEditor.setTitle("Reference Frequency");
    showReference();
    // Only Return applies; leaving the field keeps the typing and applies nothing.
    referenceEditor.onReturnKey = [this] { applyReferenceText(); };

    muteButton.setSize(40, 40);
    muteButton.setTitle("Mute Audio Output");
    // The switch is stored as 1 or 0, and onIdle reads it back as on from 0.5 up.
    muteButton.onClick = [this] {
        praxelApplication.tuner.setParameterValue(Corvane::GuitarTuner::muteParameter,
                                                  muteButton.getToggleState() ? 1.0f : 0.0f);
    };

    // A missing or non-numeric setting shows as 0. The value goes in silently and before the
    // callback exists, so construction does not write that 0 into the session.
    const Corvane::Variant& sensitivity = application.getSessionMetadata(Text::tunerSensitivity);
    sensitivityKnob.setValue(sensitivity.isNumber() ? sensitivity.toDouble() : 0.0, juce::dontSendNotification);
    sensitivityKnob.setTitle("Tuner Sensitivity");
    sensitivityKnob.onValueChange = [this] {
        praxelApplication.setSessionMetadata(Text::tunerSensitivity, Corvane::Variant(sensitivityKnob.getValue()));
    };
    // The 50 to 150 percent range is for the label alone; the session stores the knob's own value.
    sensitivityKnob.setValueLabelWithMapper(
        &sensitivityValueLabel, Corvane::ParameterTextToValueMapper<double>(50.0, 150.0, 0, 0, Corvane::String("%")));

    for (juce::Component* child : { static_cast<juce::Component*>(&closeButton), static_cast<juce::Component*>(&needleMeter),
                                    static_cast<juce::Component*>(&noteLabel), static_cast<juce::Component*>(&referenceEditor),
                                    static_cast<juce::Component*>(&muteButton), static_cast<juce::Component*>(&sensitivityKnob) })
        addAndMakeVisible(child);
    // Added without being made visible, unlike the children above, so it starts hidden.
    addChildComponent(sensitivityValueLabel);
    // The title and the cent marks name the popup and the bar's ends; the
    // captions of the three controls are printed on the panel's picture,
    // over the controls they name.
    addAndMakeVisible(titleLabel);
    addAndMakeVisible(plusFiftyLabel);
    addAndMakeVisible(minusFiftyLabel);
    for (juce::Label* label : { &titleLabel, &plusFiftyLabel, &minusFiftyLabel })
        label->setInterceptsMouseClicks(false, false);

    setBaseSize(designWidth, designHeight);
}

TunerComponent::~TunerComponent() = default;

// The range check comes before the table is read, so a pitch class outside it cannot index past
// the ends: 9 gives "A", while -1 and 12 give "Error".
juce::String TunerComponent::noteName(int pitchClass)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return pitchClass >= 0 && pitchClass < 12 ? juce::String(names[pitchClass]) : juce::String("Error");
}

void TunerComponent::showReference()
{
    const double reference = praxelApplication.tuner.getReferenceFrequency();
    // Shows whole hertz, cut off and not rounded: 442.7 appears as 442. A NaN or infinity becomes
    // 0 first, because converting one to an integer is undefined.
    const auto whole = std::isfinite(reference) ? static_cast<juce::int64>(std::trunc(reference)) : 0;
    referenceEditor.setText(juce::String(whole), juce::dontSendNotification);
}

void TunerComponent::applyReferenceText()
{
    const juce::String text = referenceEditor.getText();
    if (Corvane::isNumber(text.toRawUTF8()))
    {
        const double typed = text.getDoubleValue();
        // Checked before the clamp, because NaN fails both comparisons in jlimit and would pass
        // through unchanged. A finite 1000 becomes 600 and 50 becomes 200.
        if (std::isfinite(typed))
            praxelApplication.tuner.setReferenceFrequency(juce::jlimit(minimumReference, maximumReference, typed));
    }
    // Runs for rejected text too, so the field goes back to the reference in force.
    showReference();
    referenceEditor.giveAwayKeyboardFocus();
}

void TunerComponent::paint(juce::Graphics& g)
{
    // stretchToFit ignores the picture's proportions and fills the bounds, so no edge is left
    // unpainted.
    background.drawPlaced(g, ImageHelper::getImage("TunerView.png"), getLocalBounds().toFloat(),
                          juce::RectanglePlacement::stretchToFit, juce::Graphics::mediumResamplingQuality);
}

void TunerComponent::layout()
{
    Corvane::juce_ext::ComponentResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    constexpr int w = designWidth;

    // setTransform replaces the earlier transform, so repeated layouts leave the knob at half size
    // instead of halving it again.
    sensitivityKnob.setTransform(juce::AffineTransform::scale(0.5f));
    helper->setCentrePosition(sensitivityKnob, w / 2, 370);
    placeLabelInDesign(titleLabel, 798, 32, w / 2, 24, 19.0f);
    placeInDesign(closeButton, 36, 36, 840, 40);
    placeInDesign(needleMeter, 880, 45, w / 2, 220);
    // The two boxes mirror each other about the centre at 440: this one is centred on 780 and
    // spans 740 to 820, the other spans 60 to 140. Their text is aligned to the outer ends.
    placeLabelInDesign(plusFiftyLabel, 80, 16, w - 100, 158, 16.0f);
    placeLabelInDesign(minusFiftyLabel, 80, 16, 100, 158, 16.0f);
    placeLabelInDesign(noteLabel, 640, 104, w / 2, 135, 32.0f);
    placeInDesign(muteButton, 40, 40, 49, 370);
    placeInDesign(referenceEditor, 120, 60, 805, 370);
    helper->setTextEditorFontHeight(referenceEditor, 18.0f);
    placeLabelInDesign(muteCaptionLabel, 120, 16, 120, 304, 16.0f);
    placeLabelInDesign(sensitivityCaptionLabel, 120, 16, 306, 304, 16.0f);
    placeLabelInDesign(referenceCaptionLabel, 120, 16, 882, 304, 16.0f);
    helper->setScaledCentre(sensitivityValueLabel, w / 2, 330);
}

void TunerComponent::onIdle()
{
    Corvane::GuitarTuner& tuner = praxelApplication.tuner;

    Corvane::GuitarTuner::TuningInfo info;
    tuner.getTuningInfo(info);

    needleMeter.setValue(static_cast<float>(tuner.getTuningPosition()));

    const juce::String note = noteName(info.pitchClass);
    if (noteLabel.getText() != note)
        noteLabel.setText(note, juce::dontSendNotification);

    // Set without notification: with it, the button would run onClick and write the parameter it
    // was just read from.
    muteButton.setToggleState(tuner.getParameterValue(Corvane::GuitarTuner::muteParameter) >= 0.5f,
                              juce::dontSendNotification);

    // The knob's callback stores the same value back.
    const Corvane::Variant& sensitivity = praxelApplication.getSessionMetadata(Text::tunerSensitivity);
    sensitivityKnob.setValue(sensitivity.isNumber() ? sensitivity.toDouble() : 0.0, juce::sendNotificationAsync);
}
