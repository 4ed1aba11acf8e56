#pragma once

#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/editors/DesignLayout.h"
#include "ui/editors/EditorBackground.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <vector>

// The amplifier's front panel: ten knobs with a read-out under each, the
// Brite, Boost, Extra Boost and Channel switches, and the status lamp, each
// bound to one parameter of the amplifier, over the amplifier's own pictures
// in a design space of 1600 x 900. Controls are drawn at half their size.
class BrelanzaTollanOverdriveComponent : public PraxelModuleEditor
{
public:
    static constexpr int designWidth = 1600, designHeight = 900;
    static constexpr int knobFrames = 129;
    static constexpr float controlScale = 0.5f;

    explicit BrelanzaTollanOverdriveComponent(Corvane::juce_ext::AudioApplicationEditor* applicationEditor = nullptr);
    ~BrelanzaTollanOverdriveComponent() override;

    void paint(juce::Graphics& g) override;
    void layout() override;

    FilmStripKnob drive {image("KnobL1.png"), knobFrames, false, {}};
    FilmStripKnob overdrive {image("KnobL1.png"), knobFrames, false, {}};
    FilmStripKnob bass {image("KnobL2.png"), knobFrames, false, {}};
    FilmStripKnob middle {image("KnobL2.png"), knobFrames, false, {}};
    FilmStripKnob treble {image("KnobC1.png"), knobFrames, false, {}};
    FilmStripKnob volume1 {image("KnobC1.png"), knobFrames, false, {}};
    FilmStripKnob volume2 {image("KnobR1.png"), knobFrames, false, {}};
    FilmStripKnob depth {image("KnobR1.png"), knobFrames, false, {}};
    FilmStripKnob feedback {image("KnobR2.png"), knobFrames, false, {}};
    FilmStripKnob presence {image("KnobR2.png"), knobFrames, false, {}};
    FilmStripToggleButton channel {image("ButtonBig.png"), false, {}};
    FilmStripToggleButton brite {image("ButtonSmall.png"), false, {}};
    FilmStripToggleButton boost {image("ButtonSmall.png"), false, {}};
    FilmStripToggleButton extraBoost {image("ButtonBig.png"), false, {}};
    FilmStripToggleButton status {image("IndicatorStatus.png"), false, {}};
    KnobListeningValueLabel driveLabel, overdriveLabel, bassLabel, middleLabel, trebleLabel, volume1Label,
        volume2Label, depthLabel, feedbackLabel, presenceLabel;

private:
    using Placement = DesignLayout::Placement;

    static juce::Image image(const char* name);

    EditorBackground background {*this, Praxel::Model::BrelanzaTollanOverdrive};
    std::vector<Placement> controls;
    std::vector<Placement> readouts;
};
