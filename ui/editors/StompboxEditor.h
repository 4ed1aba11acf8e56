#pragma once

#include "ui/catalogue/PraxelModel.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/editors/DesignLayout.h"
#include "ui/editors/EditorBackground.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <vector>

// What the four pedal editors share: a design space of 800 x 800, the model's
// own pictures, film-strip knobs drawn at 0.4 of their size with a value label
// 54 units above each, a footswitch and a lamp on the pedal's "Status", and the
// pedal's background fitted into a paint rectangle that may reach beyond the
// editor on the left or stop short of it on the right.
class StompboxEditor : public PraxelModuleEditor
{
public:
    static constexpr int designSize = 800;
    static constexpr int knobFrames = 129;
    static constexpr float controlScale = 0.4f;
    static constexpr int labelOffset = 54;

    ~StompboxEditor() override;

    void paint(juce::Graphics& g) override;
    void layout() override;

    Praxel::Model::Value getModel() const noexcept { return model; }
    // Where the background goes, in the editor's pixels.
    juce::Rectangle<float> getPaintArea() const;

protected:
    // paintLeft: design units from the editor's left edge to the rectangle's
    // (negative reaches beyond it); paintRightTrim: units left free on the right.
    StompboxEditor(Corvane::juce_ext::AudioApplicationEditor* applicationEditor, Praxel::Model::Value model,
                   int paintLeft, int paintRightTrim);

    juce::Image image(const char* name) const;
    juce::Image knobStrip() const { return image("Knob.png"); }

    // Binds a knob visibly with MIDI learn and places it at its centre; its
    // label, 54 units above, joins in finishConstruction.
    // Its read-out shows minimum to maximum, linear, one decimal, with the unit.
    struct Readout
    {
        double minimum = 0.0;
        double maximum = 10.0;
        const char* unit = "";
    };
    void addKnob(FilmStripKnob& knob, int parameterIndex, juce::Point<int> centre, KnobListeningValueLabel& label,
                 const Readout& readout);
    // With the read-out 0.0 to 10.0 without a unit.
    void addKnob(FilmStripKnob& knob, int parameterIndex, juce::Point<int> centre, KnobListeningValueLabel& label);
    // The footswitch shows the pressed state; the lamp is disabled and shows the toggle state.
    void addFootswitch(FilmStripToggleButton& footswitch, int parameterIndex, juce::Point<int> centre);
    void addLamp(FilmStripToggleButton& lamp, int parameterIndex, juce::Point<int> centre);
    // Adds the labels as hidden children above every control, links each to
    // its knob, and sets the design size, which lays the editor out once; the
    // last step of a constructor.
    void finishConstruction();

private:
    using Placement = DesignLayout::Placement;

    const Praxel::Model::Value model;
    const int paintLeft, paintRightTrim;
    EditorBackground background;
    std::vector<Placement> controls;
    struct LabelLink
    {
        FilmStripKnob* knob;
        KnobListeningValueLabel* label;
        Readout readout;
    };

    std::vector<Placement> labels;
    std::vector<LabelLink> pendingLabels;
};
