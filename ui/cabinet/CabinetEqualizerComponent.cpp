/*
 * Shows and edits one cabinet's peaking bands through host parameters. The constructor creates the
 * controls, binds each to its host index and attaches read-outs and MIDI learn; layout places them
 * in design units; onIdle copies the host's values back into them. One numbering ties all of this
 * together: knob k has kind k / numBands and band k % numBands, and the knobs, the labels, the
 * read-out table and the host indices all follow it.
 */
#include "ui/cabinet/CabinetEqualizerComponent.h"

#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/parameters/ParameterTextToValueMapper.h"
#include "ui/catalogue/PraxelNumbers.h"
#include "ui/images/ImageHelper.h"

#include <cmath>

namespace
{
using HostIndices = Praxel::HostParameterIndices;
// The index functions step through the host table by numBands; with a different count there,
// controls would be bound to the wrong parameters.
static_assert(CabinetEqualizerComponent::numBands == HostIndices::numCabinetPeakBands);

constexpr int numKnobFrames = 129;
constexpr float powerIconScale = 0.75f;
// One scale per kind, in the order frequency, gain, width, which makes the gain knob the largest.
constexpr float knobScales[CabinetEqualizerComponent::numKnobKinds] { 0.3f, 0.4f, 0.3f };
constexpr int buttonSize = 32;
constexpr int labelWidth = 78;
constexpr int labelHeight = 32;
// The read-outs' text grows with the panel like everything else on it.
constexpr float labelFontHeight = 15.0f;

// How a knob's value is written as text. These limits go only to the label's mapper; the host
// parameter is not scaled by them here.
struct ReadOut
{
    double minimum, maximum;
    int decimals;
    const char* unit;
};

// Per knob, in the order they are held.
constexpr ReadOut readOuts[CabinetEqualizerComponent::numKnobs] {
    { 40.0, 4000.0, 0, "Hz" }, { 1.0, 10.0, 1, "KHz" }, { 4.0, 22.0, 1, "KHz" },
    { -18.0, 18.0, 1, "dB" },  { -18.0, 18.0, 1, "dB" }, { -18.0, 18.0, 1, "dB" },
    { 0.1, 20.0, 1, "Q" },     { 0.1, 20.0, 1, "Q" },    { 0.1, 20.0, 1, "Q" },
};

// Design centres relative to the middle of the panel's width, for band 0; each
// band lies 180 units to the right of the one before.
constexpr int bandPitch = 180;
// With a design width of 564 the middle is 282, so the power buttons are centred at 42, 222 and
// 402.
constexpr int powerX = -240, powerY = 174;
constexpr int knobX[CabinetEqualizerComponent::numKnobKinds] { -220, -180, -140 };
// The gain knob sits lower than its neighbours, so its read-out goes below it at 174, while the
// other two have theirs above at 24.
constexpr int knobY[CabinetEqualizerComponent::numKnobKinds] { 70, 120, 70 };
constexpr int labelY[CabinetEqualizerComponent::numKnobKinds] { 24, 174, 24 };
} // namespace

// Relies on the statuses of a cabinet's bands being consecutive in the host table. The band is not
// checked and must be 0..2.
int CabinetEqualizerComponent::powerHostIndex(int cabinet, int band)
{
    return HostIndices::cabinets[cabinet == 0 ? 0 : 1].firstPeakStatus + band;
}

// Parameters are grouped by kind, then by band: the gain of band 2 lies 1 * 3 + 2 = 5 after the
// cabinet's first one.
int CabinetEqualizerComponent::knobHostIndex(int cabinet, KnobKind kind, int band)
{
    return HostIndices::cabinets[cabinet == 0 ? 0 : 1].firstPeakBand + kind * numBands + band;
}

// Takes a cabinet number counted from 1 but stores it counted from 0, the form that the index
// functions expect. All the controls are made before any is bound, since the later steps index the
// three arrays without checking.
CabinetEqualizerComponent::CabinetEqualizerComponent(Corvane::juce_ext::AudioApplication& application,
                                                     int cabinetNumber, const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)), cabinet(cabinetNumber == 1 ? 0 : 1)
{
    const juce::Image power = ImageHelper::getImage("ButtonPower.png");
    const juce::Image knob = ImageHelper::getImage("KnobDefault.png");
    for (int band = 0; band < numBands; ++band)
        powerButtons.add(new FilmStripIconButton(power, powerIconScale, false, ""));
    for (int k = 0; k < numKnobs; ++k)
        knobs.add(new FilmStripKnob(knob, numKnobFrames, false, ""));
    for (int k = 0; k < numKnobs; ++k)
        labels.add(new KnobListeningValueLabel());

    // Only the controls take presses; the rest of the panel lets them through.
    setInterceptsMouseClicks(false, true);

    for (int band = 0; band < numBands; ++band)
        addMakeVisibleAndBind(powerButtons[band], powerHostIndex(cabinet, band), -1);
    // Splits k back into kind and band: k = 5 is the gain of band 2.
    for (int k = 0; k < numKnobs; ++k)
        addMakeVisibleAndBind(knobs[k], knobHostIndex(cabinet, static_cast<KnobKind>(k / numBands), k % numBands), -1);

    for (auto* label : labels)
    {
        addAndMakeVisible(label);
        label->setAlwaysVisible(true);
        label->setVisible(true);
    }

    // Buttons and labels get their size once, here; layout only moves them and sets the labels'
    // font height.
    for (auto* button : powerButtons)
        button->setSize(buttonSize, buttonSize);
    for (auto* label : labels)
        label->setSize(labelWidth, labelHeight);

    for (int k = 0; k < numKnobs; ++k)
    {
        const ReadOut& r = readOuts[k];
        knobs[k]->setValueLabelWithMapper(labels[k], Corvane::ParameterTextToValueMapper<double>(
                                                         r.minimum, r.maximum, 0, r.decimals, Corvane::String(r.unit)));
    }

    // Lets a MIDI controller drive the same host parameter as the control, over its whole
    // normalised range. Capturing by reference is fine because the lambda is used only inside this
    // constructor.
    auto learn = [&](MidiConfigurableControl& control, int hostIndex) {
        MidiLearnRequest target;
        target.target = hostIndex;
        target.min = 0.0f;
        target.max = 1.0f;
        target.tap = false;
        control.setMidiLearnRequest(&application, target, nullptr);
    };
    for (int band = 0; band < numBands; ++band)
        learn(*powerButtons[band], powerHostIndex(cabinet, band));
    for (int k = 0; k < numKnobs; ++k)
        learn(*knobs[k], knobHostIndex(cabinet, static_cast<KnobKind>(k / numBands), k % numBands));

    // Comes last, when all the controls that layout works on exist.
    setBaseSize(designWidth, designHeight);
}

CabinetEqualizerComponent::~CabinetEqualizerComponent()
{
    // Labels first, then knobs, then buttons: the reverse of their making.
    labels.clear();
    knobs.clear();
    powerButtons.clear();
}

void CabinetEqualizerComponent::paint(juce::Graphics& g)
{
    // The cast selects the overload that takes alpha as 0..255, so 217 is about 85 percent opaque;
    // the float overload expects 0..1.
    g.setColour(juce::Colours::grey.darker(4.0f).withAlpha(static_cast<juce::uint8>(217)));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 6.0f);
}

void CabinetEqualizerComponent::layout()
{
    // Without the helper there is nothing to convert design units with, so a call that comes too
    // early does nothing.
    if (resizeHelper == nullptr)
        return;
    // Scaled by a transform, which leaves the knob's own bounds as they are.
    for (int k = 0; k < numKnobs; ++k)
        knobs[k]->setTransform(juce::AffineTransform::scale(knobScales[k / numBands]));

    // Uses the base width, not the current one, because the helper is given design coordinates.
    // The gain knob of band 2 is centred at 282 - 180 + 360 = 462.
    const int c = getBaseWidth() / 2;
    for (int band = 0; band < numBands; ++band)
        resizeHelper->setCentrePosition(*powerButtons[band], c + powerX + bandPitch * band, powerY);
    for (int band = 0; band < numBands; ++band)
        for (int kind = 0; kind < numKnobKinds; ++kind)
            resizeHelper->setCentrePosition(*knobs[kind * numBands + band], c + knobX[kind] + bandPitch * band,
                                            knobY[kind]);
    for (int band = 0; band < numBands; ++band)
        for (int kind = 0; kind < numKnobKinds; ++kind)
        {
            // Uses the same horizontal offset as the knob, which keeps the read-out in line with
            // it.
            auto& label = *labels[kind * numBands + band];
            resizeHelper->setCentrePosition(label, c + knobX[kind] + bandPitch * band, labelY[kind]);
            resizeHelper->setLabelFontHeight(label, labelFontHeight);
        }
}

// Pulls the host's state into the controls. The buttons go first because the knobs' dimming below
// needs every band's state.
void CabinetEqualizerComponent::onIdle()
{
    bool on[numBands];
    for (int band = 0; band < numBands; ++band)
    {
        const juce::AudioProcessorParameter* p = getHostParameter(powerHostIndex(cabinet, band));
        // A parameter that is missing counts as off, so its band is drawn dimmed.
        on[band] = p != nullptr && p->getValue() >= 0.5f;
        // Without a notification this update is not mistaken for a press and sent back to the
        // host.
        powerButtons[band]->setToggleState(on[band], juce::dontSendNotification);
    }
    for (int k = 0; k < numKnobs; ++k)
    {
        const int band = k % numBands;
        const juce::AudioProcessorParameter* p =
            getHostParameter(knobHostIndex(cabinet, static_cast<KnobKind>(k / numBands), band));
        // If the parameter is missing or its value is not finite, the knob keeps its last
        // position.
        if (p != nullptr && std::isfinite(p->getValue()))
            knobs[k]->setValue(p->getValue(), juce::dontSendNotification);
        // The knob was moved without notifying its listeners, so the read-out is refreshed
        // explicitly.
        labels[k]->updateFromSlider();
        const float alpha = on[band] ? 1.0f : offAlpha;
        knobs[k]->setAlpha(alpha);
        labels[k]->setAlpha(alpha);
    }
}
