/*
 * Declares a rack panel whose two enums are the indices into its control arrays and into the
 * tables of the implementation. The knobs are made during construction and reached through knob(),
 * while idle calls refresh the type buttons from the processor's metadata.
 */
#pragma once

#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/editors/EditorBackground.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/editors/RackEffectPanel.h"

#include <memory>

// The "Reverb" rack panel: filters, pre-delay, decay, spread and mix, one of
// three reverb types, spill-over and power. Spread only acts in an effect slot.
class BrelanzaReverbComponent : public PraxelModuleEditor
{
public:
    explicit BrelanzaReverbComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor);
    ~BrelanzaReverbComponent() override;

    void paint(juce::Graphics& g) override;
    void onIdle() override;
    void layout() override;
    void onComponentBound(Corvane::ProgrammableComponent* component) override;
    void onSlotChanged(int slot) override;

    // The order must match knobSpecs, because one index picks the knob, its read-out and its table
    // entry.
    enum Knob
    {
        mixKnob,
        preDelayKnob,
        decayKnob,
        spreadKnob,
        lowCutKnob,
        highCutKnob,
        numKnobs
    };

    enum Type
    {
        digitalType,
        studioType,
        chamberType,
        numTypes
    };

protected:
    // Needs k from 0 to numKnobs - 1 and a knob already made, since nothing is checked.
    FilmStripKnob& knob(int k) noexcept { return *knobs[k]; }

    juce::Label sectionLabels[numKnobs];
    std::unique_ptr<FilmStripKnob> knobs[numKnobs];
    FilmStripToggleButton powerButton;
    TextButtonMidiAware spillover { {} };
    RackEffectPanel::RimButton rim;
    EditorBackground background {*this, Praxel::Model::Reverb};
    TextButtonMidiAware typeButtons[numTypes] { TextButtonMidiAware({}), TextButtonMidiAware({}), TextButtonMidiAware({}) };
    // Declared after the knobs, so the read-outs are destroyed before them.
    KnobListeningValueLabel valueLabels[numKnobs];
    bool labelTextsShown = false;
};
