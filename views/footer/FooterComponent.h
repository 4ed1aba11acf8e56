#pragma once

#include "app/declarations/PraxelHostParameters.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/catalogue/PraxelNumbers.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/meters/VectorVerticalMeter.h"
#include "ui/popups/InputLevelListenerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class PraxelAudioApplication;

// What the footer's view buttons drive: the main editor's module views.
class FooterViewHost
{
public:
    virtual ~FooterViewHost() = default;
    // A Praxel::View value.
    virtual void showView(int index) = 0;
    virtual int getActiveView() const = 0;
};

// The editor's bottom bar: a transparent layer over the whole window with the
// input level and its calibration popup, the gate threshold, the five view
// buttons and the output level along the bottom, and the input and output
// meters along the sides. It takes no clicks itself, so the module view
// beneath gets every click outside its controls. Its parent (the main editor)
// is the view host.
class FooterComponent : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    static constexpr int numViewButtons = Praxel::View::numViews;
    // The level meters lie within this many design units of each side of the
    // window; views keep what must stay reachable clear of them.
    static constexpr int meterBandWidth = 100;

    // The host parameters the footer shows and sets.
    static constexpr int outputLevelParameter = PraxelHostParameters::outputLevelParameter;
    static constexpr int gateThresholdParameter = PraxelHostParameters::noiseGateThresholdParameter;
    // The section status of each view button's section, by view index.
    static constexpr int sectionStatusParameters[numViewButtons] = {
        PraxelHostParameters::stompsStatusParameter, PraxelHostParameters::amplifierStatusParameter,
        PraxelHostParameters::cabinetStatusParameter, PraxelHostParameters::equaliserStatusParameter,
        PraxelHostParameters::effectsStatusParameter
    };

    enum Meter
    {
        input1Meter = 0,
        input2Meter,
        output1Meter,
        output2Meter,
        numMeters
    };

    FooterComponent(PraxelAudioApplication& application, const juce::String& name);
    ~FooterComponent() override;

    void onIdle() override;
    void layout() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

    // What the meters show of a peak: f(x) = 9x / (8x + 1) of the peak over its
    // full scale, 3 for the inputs (after the input gain) and 1 for the outputs.
    static float meterValue(float peak, float fullScale) noexcept;

    // The small actions made ready for controls the bar does not show (a
    // tuner module button, the transposer knob, the routing menu).
    // Shows the mini tuner when hidden and hides it when shown, and stores the
    // new visibility under "TunerMiniVisibility".
    void toggleMiniTuner(juce::Component& miniTuner);
    std::function<void()> makeToggleMiniTunerAction(juce::Component& miniTuner);
    // The semitone transposer's read-out of a knob position 0..1: "-12" to "12".
    static juce::String semitoneText(double position);
    // Sets the program's "Routing" to "MONO" (0), "MONO/STEREO" (1) or
    // "STEREO" (2); the application refuses it while the routing is locked.
    void chooseRouting(int mode);
    std::function<void()> makeRoutingAction(int mode);

    FilmStripToggleButton& getViewButton(int index) { return viewButtons[static_cast<size_t>(index)]; }
    FilmStripKnob& getInputKnob() noexcept { return inputKnob; }
    FilmStripKnob& getOutputKnob() noexcept { return outputKnob; }
    FilmStripKnob& getGateKnob() noexcept { return gateKnob; }
    KnobListeningValueLabel& getInputValueLabel() noexcept { return inputValueLabel; }
    KnobListeningValueLabel& getOutputValueLabel() noexcept { return outputValueLabel; }
    KnobListeningValueLabel& getGateValueLabel() noexcept { return gateValueLabel; }
    juce::Label& getGateCaption() noexcept { return gateCaption; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    VectorVerticalMeter& getMeter(Meter which) { return meters[static_cast<size_t>(which)]; }
    InputLevelListenerComponent& getInputCalibrationPopup() noexcept { return inputCalibrationPopup; }

private:
    FooterViewHost* findViewHost() const;
    int viewIndexOf(const juce::Button* button) const;

    PraxelAudioApplication& praxelApplication;

    juce::Label gateCaption;
    juce::TextButton learnButton;
    std::array<FilmStripToggleButton, numViewButtons> viewButtons;
    FilmStripKnob inputKnob;
    FilmStripKnob outputKnob;
    FilmStripKnob gateKnob;
    std::array<VectorVerticalMeter, numMeters> meters;
    KnobListeningValueLabel inputValueLabel;
    KnobListeningValueLabel outputValueLabel;
    KnobListeningValueLabel gateValueLabel;
    InputLevelListenerComponent inputCalibrationPopup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FooterComponent)
};
