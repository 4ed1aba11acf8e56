#pragma once

#include "app/declarations/PraxelHostParameters.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/ImageSlider.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/images/ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The graphic equaliser of the top processor: nine band-gain sliders, a
// master level knob and a power button, bound to the host parameters that
// feed both equalisers. The parameters are the truth: each idle tick copies
// them into the controls, and the bindings send every user change.
class EqualizerComponent : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    static constexpr int numBands = PraxelHostParameters::equaliserNumBands;
    static constexpr int powerParameter = PraxelHostParameters::equaliserStatusParameter;
    static constexpr int firstBandParameter = PraxelHostParameters::equaliserFirstGainParameter;
    static constexpr int levelParameter = PraxelHostParameters::equaliserLevelParameter;

    EqualizerComponent(PraxelAudioApplication& application, const juce::String& name);

    void paint(juce::Graphics& g) override;
    void onIdle() override;
    void layout() override;

    ImageSlider& getBandSlider(int band) noexcept { return *bandSliders[band]; }
    juce::Label& getBandLabel(int band) noexcept { return bandLabels[band]; }
    KnobListeningValueLabel& getBandValueLabel(int band) noexcept { return bandValueLabels[band]; }
    FilmStripKnob& getMasterKnob() noexcept { return masterKnob; }
    juce::Label& getMasterLabel() noexcept { return masterLabel; }
    KnobListeningValueLabel& getMasterValueLabel() noexcept { return masterValueLabel; }
    FilmStripToggleButton& getPowerButton() noexcept { return powerButton; }

private:
    PraxelAudioApplication& praxelApplication;
    juce::Label bandLabels[numBands];
    juce::Label masterLabel;
    juce::OwnedArray<ImageSlider> bandSliders;
    FilmStripKnob masterKnob;
    FilmStripToggleButton powerButton;
    KnobListeningValueLabel bandValueLabels[numBands];
    KnobListeningValueLabel masterValueLabel;
    ScaledPicture background {*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EqualizerComponent)
};
