/*
 * Polls the tuner on idle and shows its position and note in a 72 by 104 design space, with
 * nothing to edit. Note names come from TunerComponent::noteName, so both views spell a note
 * alike.
 */
#include "views/tuner/TunerMiniComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "ui/lookandfeel/Theme.h"
#include "views/tuner/TunerComponent.h"

TunerMiniComponent::TunerMiniComponent(PraxelAudioApplication& application)
    : AudioApplicationEditor(application, Corvane::String("TunerMiniView")),
      praxelApplication(application),
      needleMeter(Theme::getAccentColour(), needleSteps, {}),
      noteLabel({}, {})
{
    needleMeter.setOutlineColour(juce::Colours::transparentBlack);
    needleMeter.setBackgroundColour(juce::Colours::transparentBlack);
    noteLabel.setFont(Theme::getRegularFont().withHeight(14.0f));
    noteLabel.setJustificationType(juce::Justification::centred);
    noteLabel.setColour(juce::Label::backgroundColourId, Theme::getSurfaceColour());
    noteLabel.setMinimumHorizontalScale(0.5f);

    // The label goes in first so that the meter is drawn over it: in layout the label spans y 25
    // to 79 and has a filled background, and the meter's centre is at 72.
    addAndMakeVisible(noteLabel);
    addAndMakeVisible(needleMeter);
    setInterceptsMouseClicks(false, false);

    setBaseSize(designWidth, designHeight);
}

void TunerMiniComponent::layout()
{
    Corvane::juce_ext::ComponentResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    constexpr int w = designWidth, h = designHeight;
    // The size is set only until the helper knows the component; a later pass would otherwise put
    // the design size over the scaled one. Here 0.9 * 72 is cut to 64.
    if (! helper->isRegistered(needleMeter))
        needleMeter.setSize(static_cast<int>(0.9 * w), 12);
    helper->setCentrePosition(needleMeter, w / 2, static_cast<int>(0.7 * h));
    if (! helper->isRegistered(noteLabel))
        noteLabel.setSize(static_cast<int>(0.9 * w), 54);
    helper->setCentrePosition(noteLabel, w / 2, h / 2);
    helper->setLabelFontHeight(noteLabel, 27.0f);
}

void TunerMiniComponent::onIdle()
{
    Corvane::GuitarTuner& tuner = praxelApplication.tuner;
    Corvane::GuitarTuner::TuningInfo info;
    tuner.getTuningInfo(info);
    needleMeter.setValue(static_cast<float>(tuner.getTuningPosition()));
    const juce::String note = TunerComponent::noteName(info.pitchClass);
    if (noteLabel.getText() != note)
        noteLabel.setText(note, juce::dontSendNotification);
}
