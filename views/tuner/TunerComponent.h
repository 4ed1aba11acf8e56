#pragma once

#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/images/ScaledPicture.h"
#include "ui/meters/RasterSimpleTunerMeter.h"
#include "ui/popups/BasePopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The tuner popup: the needle bar and the note of what the input plays, a
// mute button for the output, the detection's sensitivity and the reference
// frequency of A4. The main editor shows it and runs the tuner while it shows.
class TunerComponent : public BasePopupComponent
{
public:
    static constexpr int designWidth = 880;
    static constexpr int designHeight = 419;
    static constexpr int needleSteps = 400;
    static constexpr double minimumReference = 200.0;
    static constexpr double maximumReference = 600.0;

    explicit TunerComponent(PraxelAudioApplication& application);
    ~TunerComponent() override;

    void paint(juce::Graphics& g) override;
    void layout() override;
    void onIdle() override;

    // The name of a pitch class 0 (C) to 11 (B); "Error" for any other.
    static juce::String noteName(int pitchClass);
    // As the Return key in the reference field does: applies the text when it
    // is a number (clamped to 200..600 Hz) and shows the reference in force.
    void applyReferenceText();

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    IconButton& getCloseButton() noexcept { return closeButton; }
    RasterSimpleTunerMeter& getNeedleMeter() noexcept { return needleMeter; }
    juce::Label& getPlusFiftyLabel() noexcept { return plusFiftyLabel; }
    juce::Label& getMinusFiftyLabel() noexcept { return minusFiftyLabel; }
    juce::Label& getNoteLabel() noexcept { return noteLabel; }
    juce::TextEditor& getReferenceEditor() noexcept { return referenceEditor; }
    FilmStripIconButton& getMuteButton() noexcept { return muteButton; }
    FilmStripKnob& getSensitivityKnob() noexcept { return sensitivityKnob; }
    KnobListeningValueLabel& getSensitivityValueLabel() noexcept { return sensitivityValueLabel; }

private:
    void showReference();

    PraxelAudioApplication& praxelApplication;
    ScaledPicture background {*this};

    juce::Label titleLabel;
    IconButton closeButton;
    RasterSimpleTunerMeter needleMeter;
    juce::Label plusFiftyLabel;
    juce::Label minusFiftyLabel;
    juce::Label muteCaptionLabel;
    juce::Label sensitivityCaptionLabel;
    juce::Label noteLabel;
    juce::Label referenceCaptionLabel;
    juce::TextEditor referenceEditor;
    FilmStripIconButton muteButton;
    FilmStripKnob sensitivityKnob;
    KnobListeningValueLabel sensitivityValueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TunerComponent)
};
