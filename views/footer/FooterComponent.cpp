/*
 * Runs the overlay with the view buttons, level and gate knobs, meters and input calibration
 * popup. Output level, gate threshold and the sections' on/off states live in host parameters, the
 * input level in the session metadata, and the active view with the parent component. onIdle reads
 * these sources and sets the controls silently, while the bindings and the listener callbacks
 * write user changes back. Control states are thus copies: a changed view lights its button on the
 * next idle tick. The last functions serve actions whose controls are not part of the bar.
 */
#include "views/footer/FooterComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "core/containers/Array.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/parameters/GenericParameter.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/meters/MeterSteps.h"

#include <cmath>

namespace Text = Praxel::Text;

namespace
{
// These three tables, sectionStatusParameters and the host's view numbers share one index, so a
// reordering must be made in all of them: index 3 is the equaliser's picture, its title and its
// place at 992.
constexpr const char* viewButtonImages[] = { "ButtonStompModule.png", "ButtonAmpModule.png", "ButtonCabModule.png",
                                             "ButtonEqModule.png", "ButtonFxModule.png" };
constexpr const char* viewButtonTitles[] = { "Stompboxes View", "Amplifier View", "Cabinet View", "Equalizer View",
                                             "Effects View" };
constexpr int viewButtonX[] = { 608, 736, 864, 992, 1120 };

constexpr float viewButtonScale = 0.475f;
constexpr float levelKnobScale = 0.5f;
constexpr float gateKnobScale = 0.4f;
constexpr int meterSteps = 360;
// The gate's own threshold range; below the first step the gate is off.
constexpr double gateMinimumDb = -90.0;
// makeGateMapper changes slices at this position and decibelText tests against it, so both must
// use the one constant. Position 0 reads "OFF"; 0.001 is already in the dB slice.
constexpr double gateOffBelow = 1e-9;

FilmStripToggleButton makeViewButton(int index)
{
    // Returned as a temporary, so that it is built directly in its array slot; JUCE components can
    // be neither copied nor moved, and a named local would not compile.
    return FilmStripToggleButton(ImageHelper::getImage(viewButtonImages[index]), false, {});
}

VectorVerticalMeter makeMeter()
{
    return VectorVerticalMeter(Theme::getAccentColour(), Theme::getMeterBackgroundColour(), meterSteps, {});
}

// "OFF" at the bottom, then the gate's threshold in dB.
Corvane::GenericParameter<double> makeGateMapper()
{
    Corvane::Array<Corvane::ParameterRangeSlice<double>*> slices;
    slices.add(new Corvane::LabeledParameterRangeSlice<double>(0.0, gateOffBelow, Corvane::String("OFF")));
    slices.add(new Corvane::NumericParameterRangeSlice<double>(gateOffBelow, 1.0, gateMinimumDb, 0.0, 0, 0.0f, 0.0f,
                                                               true, true, Corvane::String("dB"),
                                                               Corvane::String("%.1f")));
    return Corvane::GenericParameter<double>(Corvane::String("ParameterTextToValueMapper"), 0.5, slices);
}

// The mapper's label where it has one ("OFF"), else its value in dB with one decimal.
juce::String decibelText(const Corvane::ParameterTextToValueMapper<double>& mapper, double x)
{
    if (std::isnan(x))
        return {};
    // The slice count keeps this branch to a mapper with more than one slice, such as the gate's;
    // a mapper with a single slice reads as a number even at position 0.
    if (x < gateOffBelow && mapper.getNumSlices() > 1)
        return Corvane::juce_ext::toJuce(mapper.normalisedToText(x));
    const double value = mapper.normalisedToValue(x);
    juce::String text(value, 1);
    // Rounding to one decimal turns -0.04 into "-0.0", which would show a sign on zero.
    if (text == "-0.0")
        text = "0.0";
    return text + " dB";
}

double numberOrZero(const Corvane::Variant& value)
{
    // A value that is no number, is infinite or is NaN becomes 0, so the input knob is always
    // given a finite position.
    if (! value.isNumber())
        return 0.0;
    const double v = value.toDouble();
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

FooterComponent::FooterComponent(PraxelAudioApplication& application, const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)),
      praxelApplication(application),
      gateCaption({}, {}),
      learnButton(juce::String()),
      viewButtons { { makeViewButton(0), makeViewButton(1), makeViewButton(2), makeViewButton(3), makeViewButton(4) } },
      inputKnob(ImageHelper::getImage("KnobDefault.png"), 129, false, {}),
      outputKnob(ImageHelper::getImage("KnobDefault.png"), 129, false, {}),
      gateKnob(ImageHelper::getImage("KnobDefaultWhite.png"), 129, false, {}),
      meters { { makeMeter(), makeMeter(), makeMeter(), makeMeter() } },
      inputCalibrationPopup(application, application)
{
    // The footer's area reaches from the side meters to the bottom bar, so it takes no clicks
    // itself; its children still do, and a click between them reaches what lies behind.
    setInterceptsMouseClicks(false, true);

    learnButton.setButtonText("LEARN");

    for (auto& button : viewButtons)
    {
        button.setMouseWheelThreshold(0.0f);
        button.setMouseOverScale(1.1f);
        button.setBackgroundColours(juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                                    Theme::getDefaultCornerSize());
    }

    // MIDI learn on a view button targets the section's on/off parameter, as a Ctrl-click does,
    // and not the switch of view.
    for (int i = 0; i < numViewButtons; ++i)
        viewButtons[static_cast<size_t>(i)].setMidiLearnRequest(
            &application, MidiLearnRequest::forTarget(sectionStatusParameters[i]), nullptr);
    outputKnob.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(outputLevelParameter), nullptr);
    gateKnob.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(gateThresholdParameter), nullptr);

    gateCaption.setText("GATE", juce::dontSendNotification);
    gateCaption.setFont(Theme::getRegularFont().withHeight(11.0f));
    gateCaption.setJustificationType(juce::Justification::centred);

    // Children stack in the order they are added: the calibration popup, added last, draws over the rest.
    for (auto& button : viewButtons)
        addMakeVisibleAndListen(button, -1);
    addAndMakeVisible(gateCaption);

    // Listened to and not bound: its value is session metadata, which sliderValueChanged writes.
    addMakeVisibleAndListen(inputKnob, -1);

    addMakeVisibleAndBind(outputKnob, outputLevelParameter, -1);
    addMakeVisibleAndBind(gateKnob, gateThresholdParameter, -1);

    inputKnob.setValueLabelWithMapper(&inputValueLabel,
                                      Corvane::ParameterTextToValueMapper<double>(-12.0, 12.0, 0, 1, Corvane::String("dB")));
    outputKnob.setValueLabelWithMapper(&outputValueLabel,
                                       Corvane::ParameterTextToValueMapper<double>(-24.0, 24.0, 0, 1, Corvane::String("dB")));
    gateKnob.setValueLabelWithMapper(&gateValueLabel, makeGateMapper());
    // The framework's number text writes zero as "0"; the bar keeps its one decimal there too.
    for (KnobListeningValueLabel* label : { &inputValueLabel, &outputValueLabel, &gateValueLabel })
        label->textFromValueFunction = [label](double x) { return decibelText(label->getMapper(), x); };

    addMakeVisibleAndListen(learnButton, -1);

    for (KnobListeningValueLabel* label : { &inputValueLabel, &outputValueLabel, &gateValueLabel })
        addChildComponent(label);
    for (auto& meter : meters)
    {
        addAndMakeVisible(meter);
        meter.setEnabled(false);
        // An opaque component must fill its whole bounds, since nothing behind it is drawn.
        meter.setOpaque(true);
    }

    addChildComponent(inputCalibrationPopup);

    // A design size, set before the base size below lays the footer out and records it.
    learnButton.setSize(48, 24);

    learnButton.setTitle("Input Level Listener View");
    for (int i = 0; i < numViewButtons; ++i)
        viewButtons[static_cast<size_t>(i)].setTitle(viewButtonTitles[i]);
    inputKnob.setTitle("Input Level");
    gateCaption.setAccessible(false);

    // Last: it lays the footer out, which needs every child made and sized.
    setBaseSize(designWidth, designHeight);
}

FooterComponent::~FooterComponent()
{
    // Takes back the listeners the constructor added with addMakeVisibleAndListen.
    for (auto& button : viewButtons)
        button.removeListener(this);
    learnButton.removeListener(this);
    inputKnob.removeListener(this);
}

FooterViewHost* FooterComponent::findViewHost() const
{
    // Only the direct parent counts. With no parent, or one of another type, this is null, and the
    // callers then do without a view.
    return dynamic_cast<FooterViewHost*>(getParentComponent());
}

int FooterComponent::viewIndexOf(const juce::Button* button) const
{
    for (int i = 0; i < numViewButtons; ++i)
        if (button == &viewButtons[static_cast<size_t>(i)])
            return i;
    return -1;
}

float FooterComponent::meterValue(float peak, float fullScale) noexcept
{
    // NaN is left to the meter, which shows it as empty.
    return MeterSteps::shapeLevel(peak, fullScale);
}

// Layout and refresh ---------------------------------------------------------------

void FooterComponent::layout()
{
    Corvane::juce_ext::ComponentResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    constexpr int W = designWidth, H = designHeight;

    for (auto& button : viewButtons)
        button.setTransform(juce::AffineTransform::scale(viewButtonScale));
    inputKnob.setTransform(juce::AffineTransform::scale(levelKnobScale));
    outputKnob.setTransform(juce::AffineTransform::scale(levelKnobScale));
    gateKnob.setTransform(juce::AffineTransform::scale(gateKnobScale));

    // Sizes are design sizes, so they are set only before the helper records them.
    if (! helper->isRegistered(gateCaption))
        gateCaption.setSize(120, 16);
    // Around 84 and 94 the 8-wide meters cover 80 to 88 and 90 to 98, which leaves a gap of 2; the
    // assertion below holds the edge at 98 inside the band.
    constexpr int meterWidth = 8, innerMeterCentre = 94;
    static_assert(innerMeterCentre + meterWidth / 2 <= meterBandWidth, "meters leave their band");
    for (auto& meter : meters)
        if (! helper->isRegistered(meter))
            meter.setSize(meterWidth, 360);

    helper->setCentrePosition(learnButton, 142, 820);
    for (int i = 0; i < numViewButtons; ++i)
        helper->setCentrePosition(viewButtons[static_cast<size_t>(i)], viewButtonX[i], 820);
    helper->setCentrePosition(inputKnob, 84, 820);
    helper->setCentrePosition(outputKnob, W - 84, 820);
    helper->setCentrePosition(gateKnob, 480, 820);
    helper->setCentrePosition(gateCaption, 480, 844);
    helper->setCentrePosition(meters[input1Meter], 84, H / 2);
    helper->setCentrePosition(meters[input2Meter], innerMeterCentre, H / 2);
    // The right side mirrors the positions but not the order: the left channel stays left of the
    // right one on both sides.
    helper->setCentrePosition(meters[output1Meter], W - innerMeterCentre, H / 2);
    helper->setCentrePosition(meters[output2Meter], W - 84, H / 2);
    helper->setCentrePosition(inputCalibrationPopup, W / 2, H / 2);

    helper->setScaledCentre(inputValueLabel, 84, 764);
    helper->setScaledCentre(outputValueLabel, W - 84, 764);
    helper->setScaledCentre(gateValueLabel, 480, 766);

    helper->setLabelFontHeight(gateCaption, 12.0f);
}

void FooterComponent::onIdle()
{
    PraxelAudioApplication& app = praxelApplication;

    // Two separate signs: brightness tells whether the section is on, the toggle state which view
    // is open. The open view's button can therefore be dimmed.
    for (int i = 0; i < numViewButtons; ++i)
        if (juce::AudioProcessorParameter* status = getHostParameter(sectionStatusParameters[i]))
            viewButtons[static_cast<size_t>(i)].setAlpha(status->getValue() >= 0.5f ? 1.0f : 0.4f);

    const FooterViewHost* host = findViewHost();
    const int active = host != nullptr ? host->getActiveView() : -1;
    for (int i = 0; i < numViewButtons; ++i)
        viewButtons[static_cast<size_t>(i)].setToggleState(i == active, juce::dontSendNotification);

    // Silent, or sliderValueChanged would write the value just read back into the metadata.
    inputKnob.setValue(numberOrZero(app.getSessionMetadata(Text::inputLevel)), juce::dontSendNotification);

    if (juce::AudioProcessorParameter* output = getHostParameter(outputLevelParameter))
        outputKnob.setValue(output->getValue(), juce::dontSendNotification);
    if (juce::AudioProcessorParameter* gate = getHostParameter(gateThresholdParameter))
        gateKnob.setValue(gate->getValue(), juce::dontSendNotification);

    meters[input1Meter].setValue(meterValue(app.inputMeterLeft.getValue(), 3.0f));
    meters[input2Meter].setValue(meterValue(app.inputMeterRight.getValue(), 3.0f));
    meters[output1Meter].setValue(meterValue(app.outputMeterLeft.getValue(), 1.0f));
    meters[output2Meter].setValue(meterValue(app.outputMeterRight.getValue(), 1.0f));

    // Read from the popup itself, so the button also follows when the popup is hidden by other
    // means.
    learnButton.setToggleState(inputCalibrationPopup.isShowing(), juce::dontSendNotification);

    if (inputCalibrationPopup.isShowing())
        inputCalibrationPopup.handleIdleTick(false);
}

// Control callbacks ------------------------------------------------------------------

void FooterComponent::buttonClicked(juce::Button* button)
{
    const int view = viewIndexOf(button);
    if (view >= 0)
    {
        // Ctrl turns the click into an on/off switch for the section and leaves the view alone.
        // Values from 0.5 up count as on, so 0.7 becomes 0 and 0.3 becomes 1.
        if (juce::ModifierKeys::getCurrentModifiers().isCtrlDown())
        {
            if (juce::AudioProcessorParameter* status = getHostParameter(sectionStatusParameters[view]))
                status->setValueNotifyingHost(status->getValue() >= 0.5f ? 0.0f : 1.0f);
            return;
        }
        if (FooterViewHost* host = findViewHost())
            host->showView(view);
        repaint();
        return;
    }
    if (button == &learnButton)
        inputCalibrationPopup.setVisible(! inputCalibrationPopup.isVisible());
}

void FooterComponent::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &inputKnob)
        praxelApplication.setSessionMetadata(Text::inputLevel, Corvane::Variant(inputKnob.getValue()));
}

// Actions for controls the bar does not show ----------------------------------------

void FooterComponent::toggleMiniTuner(juce::Component& miniTuner)
{
    const bool visible = ! miniTuner.isVisible();
    miniTuner.setVisible(visible);
    praxelApplication.setSessionMetadata(Text::tunerMiniVisibility, Corvane::Variant(visible));
}

std::function<void()> FooterComponent::makeToggleMiniTunerAction(juce::Component& miniTuner)
{
    // The safe pointer turns null when the tuner is deleted, and the action then does nothing. The
    // footer is held as a plain pointer, so the action must not outlive it.
    juce::Component::SafePointer<juce::Component> target(&miniTuner);
    return [this, target] {
        if (target != nullptr)
            toggleMiniTuner(*target);
    };
}

// The position is limited to 0..1 and truncated to a step: 0 gives step 0 and "-12", 0.5 gives
// 12.5, step 12 and "0", 1 gives 25, pulled back to 24 and "12". A position that is not finite
// reads "0".
juce::String FooterComponent::semitoneText(double position)
{
    // 25 steps of 0.04 over -12..12; the top end belongs to the last step.
    int n = std::isfinite(position) ? static_cast<int>(25.0 * juce::jlimit(0.0, 1.0, position)) : 12;
    if (n == 25)
        n = 24;
    return juce::String(n - 12);
}

void FooterComponent::chooseRouting(int mode)
{
    // A mode without a name changes nothing. What is stored is the name, not the number.
    if (const char* name = Text::getRoutingName(mode))
        praxelApplication.setProgramMetadata(Text::routing, Corvane::Variant(name));
}

std::function<void()> FooterComponent::makeRoutingAction(int mode)
{
    return [this, mode] { chooseRouting(mode); };
}
