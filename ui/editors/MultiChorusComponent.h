#pragma once

#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/editors/EditorBackground.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/editors/RackEffectPanel.h"

#include <memory>

// The "Chorus" rack panel: filters, voices, depth, mix and a rate that turns
// into a tempo division while the sweep follows the tempo, with power.
class MultiChorusComponent : public PraxelModuleEditor
{
public:
    explicit MultiChorusComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor);
    ~MultiChorusComponent() override;

    void paint(juce::Graphics& g) override;
    void onIdle() override;
    void layout() override;
    void onComponentBound(Corvane::ProgrammableComponent* component) override;

    enum Knob
    {
        depthKnob,
        rateKnob,
        tempoKnob,
        mixKnob,
        voicesKnob,
        lowCutKnob,
        highCutKnob,
        numKnobs
    };

    static constexpr int numSectionLabels = 6;

protected:
    FilmStripKnob& knob(int k) noexcept { return *knobs[k]; }
    KnobListeningValueLabel& valueLabel(int k) noexcept;

    juce::Label sectionLabels[numSectionLabels];
    std::unique_ptr<FilmStripKnob> knobs[numKnobs];
    TextButtonMidiAware bpmSync { {} };
    FilmStripToggleButton powerButton;
    RackEffectPanel::RimButton rim;
    EditorBackground background {*this, Praxel::Model::Chorus};
    // In the order Voices, Depth, Rate, Tempo, Mix, Low cut, High cut.
    KnobListeningValueLabel valueLabels[numKnobs];
    bool labelTextsShown = false;
};
