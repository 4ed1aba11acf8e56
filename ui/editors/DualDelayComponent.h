#pragma once

#include "ui/controls/CenterFillSlider.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/editors/EditorBackground.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/editors/RackEffectPanel.h"
#include "ui/editors/TimeEffectPieces.h"

namespace Corvane
{
class AudioProcessor;
}

// The "Dual Delay" rack panel: lines A and B with mix, feedback and a time in
// milliseconds or a tempo division, shared modulation, filters and offset, a
// pan slider that moves the lines apart, tempo sync with a tap button per
// line, the single/dual and analog/digital switches, spill-over and power.
class DualDelayComponent : public PraxelModuleEditor
{
public:
    explicit DualDelayComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor);
    ~DualDelayComponent() override;

    void paint(juce::Graphics& g) override;
    void onIdle() override;
    void layout() override;
    void onComponentBound(Corvane::ProgrammableComponent* component) override;
    void onComponentUnbound(Corvane::ProgrammableComponent* component) override;

    // The clock both tap buttons read, in milliseconds; the monotonic clock by default.
    void setTapClock(TimeEffectPieces::TapTempoInput::Clock clock);

    enum NameLabel
    {
        mixALabel,
        mixBLabel,
        feedbackALabel,
        feedbackBLabel,
        timeALabel,
        timeBLabel,
        depthLabel,
        rateLabel,
        lowCutLabel,
        highCutLabel,
        offsetLabel,
        typeLabel,
        modeLabel,
        bpmLabel,
        subdivisionALabel,
        subdivisionBLabel,
        numNameLabels
    };

    // Knobs, in the order of their value labels.
    enum Knob
    {
        mixAKnob,
        mixBKnob,
        feedbackAKnob,
        feedbackBKnob,
        timeAKnob,
        tempoAKnob,
        timeBKnob,
        tempoBKnob,
        depthKnob,
        rateKnob,
        lowCutKnob,
        highCutKnob,
        offsetKnob,
        numKnobs
    };

protected:
    FilmStripKnob& knob(int k) noexcept { return *knobs[k]; }

    juce::Label tempoReadout;
    juce::Label nameLabels[numNameLabels];
    std::unique_ptr<FilmStripKnob> knobs[numKnobs];
    CenterFillSlider panSlider;
    FilmStripToggleButton powerButton;
    TextButtonMidiAware tapA { {} }, tapB { {} }, bpmSync { {} }, spillover { {} }, dual { {} }, single { {} },
        analog { {} }, digital { {} };
    RackEffectPanel::RimButton rim;
    EditorBackground background {*this, Praxel::Model::DualDelay};
    KnobListeningValueLabel valueLabels[numKnobs];
    juce::Label panLeftReadout, panRightReadout;
    float lastShownTempo = 0.0f;
    bool labelTextsShown = false;

private:
    void tap(TimeEffectPieces::TapTempoInput& input, int parameter);
    void setTapTargets();

    TimeEffectPieces::TapTempoInput tapInputA, tapInputB;
    const Corvane::AudioProcessor* tempoSource = nullptr;
};
