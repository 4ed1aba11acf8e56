/*
 * Sets up an amplifier panel from two local tables, one of knobs and one of switches, that tie
 * each control to its parameter and design position. The constructor walks the tables to bind the
 * controls and to fill the lists of controls and read-outs, and layout() later hands those lists
 * to DesignLayout. The lists hold plain pointers to members of the component, so they are valid
 * only as long as it is.
 */
#include "ui/editors/BrelanzaTollanOverdriveComponent.h"

#include "ui/editors/KnobReadout.h"
#include "ui/images/ImageHelper.h"

namespace
{
// Parameter indices of the amplifier model.
enum Parameter
{
    // These numbers are passed straight to the binding calls, so they have to agree with the
    // model's own numbering.
    statusParameter = 0,
    channelParameter = 1,
    briteParameter = 2,
    boostParameter = 3,
    driveParameter = 4,
    overdriveParameter = 5,
    extraBoostParameter = 6,
    bassParameter = 7,
    middleParameter = 8,
    trebleParameter = 9,
    volume1Parameter = 10,
    volume2Parameter = 11,
    depthParameter = 12,
    feedbackParameter = 13,
    presenceParameter = 14
};
} // namespace

juce::Image BrelanzaTollanOverdriveComponent::image(const char* name)
{
    return ImageHelper::getModelImage(name, Praxel::Model::BrelanzaTollanOverdrive);
}

BrelanzaTollanOverdriveComponent::BrelanzaTollanOverdriveComponent(
    Corvane::juce_ext::AudioApplicationEditor* applicationEditor)
    : PraxelModuleEditor(applicationEditor, &Corvane::FalseParameterBinder::getInstance())
{
    struct Knob
    {
        // The references let a const table entry still give access to the changeable member
        // control.
        FilmStripKnob& knob;
        KnobListeningValueLabel& readout;
        int parameter;
        juce::Point<int> centre, readoutCentre;
        double minimum, maximum;
    };
    // The limits are for the read-out. Feedback runs from -5 to 5, symmetric about zero, where the
    // other knobs use 0 to 10.
    const Knob knobs[] = {
        {drive, driveLabel, driveParameter, {439, 589}, {436, 637}, 0.0, 10.0},
        {overdrive, overdriveLabel, overdriveParameter, {514, 589}, {510, 637}, 0.0, 10.0},
        {bass, bassLabel, bassParameter, {587, 589}, {583, 637}, 0.0, 10.0},
        {middle, middleLabel, middleParameter, {662, 589}, {658, 637}, 0.0, 10.0},
        {treble, trebleLabel, trebleParameter, {731, 589}, {732, 637}, 0.0, 10.0},
        {volume1, volume1Label, volume1Parameter, {806, 589}, {806, 637}, 0.0, 10.0},
        {volume2, volume2Label, volume2Parameter, {880, 589}, {880, 637}, 0.0, 10.0},
        {depth, depthLabel, depthParameter, {954, 589}, {955, 637}, 0.0, 10.0},
        {feedback, feedbackLabel, feedbackParameter, {1034, 589}, {1028, 637}, -5.0, 5.0},
        {presence, presenceLabel, presenceParameter, {1108, 589}, {1102, 637}, 0.0, 10.0},
    };
    struct Switch
    {
        FilmStripToggleButton& button;
        int parameter;
        juce::Point<int> centre;
    };
    const Switch switches[] = {
        {channel, channelParameter, {1232, 590}},
        {brite, briteParameter, {363, 564}},
        {boost, boostParameter, {363, 610}},
        {extraBoost, extraBoostParameter, {1173, 590}},
    };

    // The lamp shows "Status" and takes no clicks.
    status.setEnabled(false);
    addMakeVisibleAndBindButton(&status, statusParameter, true, true);
    controls.push_back({&status, {1298, 587}});
    for (const Knob& k : knobs)
    {
        addMakeVisibleAndBindSlider(&k.knob, k.parameter, true, true);
        controls.push_back({&k.knob, k.centre});
    }
    for (const Switch& s : switches)
    {
        addMakeVisibleAndBindButton(&s.button, s.parameter, true, true);
        controls.push_back({&s.button, s.centre});
    }
    // Added after the knobs and switches, so the read-outs lie in front of them, and added hidden.
    for (const Knob& k : knobs)
        addChildComponent(k.readout);
    for (const Knob& k : knobs)
    {
        KnobReadout::attach(k.knob, k.readout, k.minimum, k.maximum, {});
        readouts.push_back({&k.readout, k.readoutCentre});
    }
    // Comes last so that a layout brought about by the size finds both lists complete.
    setBaseSize(designWidth, designHeight);
}

BrelanzaTollanOverdriveComponent::~BrelanzaTollanOverdriveComponent() = default;

void BrelanzaTollanOverdriveComponent::paint(juce::Graphics& g)
{
    // Stretching fills the whole component even when its proportions differ from the design's.
    background.draw(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void BrelanzaTollanOverdriveComponent::layout()
{
    DesignLayout::place(getResizeHelper(), controls, controlScale, readouts);
}
