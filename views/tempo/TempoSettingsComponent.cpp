/*
 * Runs the tempo popup, where the user types, taps or locks the tempo and sets the metronome's
 * switch, level and time signature. The handlers write to the application's session or program
 * metadata, and the controls are filled from the application again. popupShown loads the
 * metronome's values, while onIdle polls the lock and, in the standalone program, the play head's
 * tempo. Typing, tapping and unlocking all write the same program entry, presetBpm. The tap clock
 * and the tap averager are static, so the popups of one process share them.
 */
#include "views/tempo/TempoSettingsComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "core/text/String.h"
#include "dsp/tempo/TapTempo.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/Theme.h"

#include <cmath>

namespace Text = Praxel::Text;

namespace
{
// Returns a reference so that setTapClock can replace the function in place. The static is created
// on first use and so does not depend on the initialisation order of other globals.
TempoSettingsComponent::Clock& tapClock()
{
    static TempoSettingsComponent::Clock clock = &Corvane::TapTempo::nowMs;
    return clock;
}

// A missing entry, another type, NaN and infinity all read as 0, so the level knob is given a
// finite number.
double numberOrZero(const Corvane::Variant& value)
{
    if (! value.isNumber())
        return 0.0;
    const double v = value.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

// The type is checked first, so getBool is called only on a boolean; a missing entry counts as
// off.
bool boolOrFalse(const Corvane::Variant& value)
{
    return value.isBool() && value.getBool();
}

void setUpCaption(juce::Label& label, const char* text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    // Lets a long caption be squeezed to half its width before it is cut short.
    label.setMinimumHorizontalScale(0.5f);
}
} // namespace

void TempoSettingsComponent::TapButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const juce::Colour background = findColour(getToggleState() ? buttonOnColourId : buttonColourId);
    getLookAndFeel().drawButtonBackground(g, *this, background, highlighted, down);
    // The text height follows the button's current height, so the caption scales with the popup: a
    // button 56 high gets text 16.8 high.
    g.setFont(Theme::getBoldFont().withHeight(0.3f * static_cast<float>(getHeight())));
    g.setColour(findColour(textColourOffId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    g.drawText(getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

// An empty function restores the default clock, which keeps the call in tap valid. The change
// applies to the whole process, not to one popup.
void TempoSettingsComponent::setTapClock(Clock clock)
{
    tapClock() = clock ? std::move(clock) : Clock(&Corvane::TapTempo::nowMs);
}

TempoSettingsComponent::TempoSettingsComponent(PraxelAudioApplication& application, const juce::String& name)
    : BasePopupComponent(application, name),
      praxelApplication(application),
      titleLabel({}, {}),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}),
      tapButton(juce::String()),
      metronomeButton(ImageHelper::getImage("ButtonMute.png"), 0.75f, true, {}),
      levelKnob(ImageHelper::getImage("KnobDefault.png"), 129, false, {}),
      lockButton(ImageHelper::getImage("ButtonLock.png"), 0.75f, false, {}),
      bpmCaption({}, {}),
      bpmField({}, {}),
      metronomeCaption({}, {}),
      signatureField({}, {})
{
    setUpTitle(titleLabel, "Tempo Settings");

    setUpCloseButton(closeButton);
    closeButton.setTitle("Close window");

    tapButton.setButtonText("TAP");
    tapButton.setTooltip("Tap Global Tempo");
    tapButton.setTitle("Tap Global Tempo");
    tapButton.onClick = [this] { tap(); };

    metronomeButton.setTitle("Metronome On/Off");
    metronomeButton.onClick = [this] { metronomeClicked(); };

    // The casts give the braced list a single element type; with pointers to two different classes
    // it could not be deduced. The list of children below needs them for the same reason.
    for (MidiConfigurableControl* control : { static_cast<MidiConfigurableControl*>(&tapButton),
                                              static_cast<MidiConfigurableControl*>(&metronomeButton) })
        control->setConfigurationMenuItemStatusChecker(&MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker());
    using Special = Corvane::MidiSpecialFunction;
    tapButton.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(Special::TapTempo), nullptr);
    metronomeButton.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(Special::MetronomeOnOff), nullptr);

    levelKnob.setTitle("Metronome Level");
    levelKnob.onValueChange = [this] {
        // The knob's value is rounded to float precision before it is stored as a double, so 0.1
        // is kept as about 0.1000000015.
        praxelApplication.setSessionMetadata(Text::metronomeLevel,
                                             Corvane::Variant(static_cast<double>(static_cast<float>(levelKnob.getValue()))));
    };

    lockButton.setTooltip("Lock BPM on Preset change");
    lockButton.setTitle("Lock BPM on Preset change");
    lockButton.onClick = [this] { lockClicked(); };

    setUpCaption(bpmCaption, "BPM");
    setUpCaption(metronomeCaption, "METRONOME");
    setUpField(bpmField);
    setUpField(signatureField);
    bpmField.setTitle("Global Tempo BPM (double click to edit)");
    signatureField.setTitle("Metronome Time Signature (double click to edit)");
    // These callbacks answer the user's edits. The refreshes set their text with
    // dontSendNotification, so showing a value does not write it back to the application.
    bpmField.onTextChange = [this] { applyBpmText(bpmField.getText()); };
    signatureField.onTextChange = [this] { applySignatureText(signatureField.getText()); };

    for (juce::Component* child :
         { static_cast<juce::Component*>(&titleLabel), static_cast<juce::Component*>(&closeButton),
           static_cast<juce::Component*>(&bpmCaption), static_cast<juce::Component*>(&bpmField),
           static_cast<juce::Component*>(&tapButton), static_cast<juce::Component*>(&lockButton),
           static_cast<juce::Component*>(&metronomeCaption), static_cast<juce::Component*>(&signatureField),
           static_cast<juce::Component*>(&metronomeButton), static_cast<juce::Component*>(&levelKnob) })
        addAndMakeVisible(child);

    setBaseSize(designWidth, designHeight);
}

TempoSettingsComponent::~TempoSettingsComponent() = default;

void TempoSettingsComponent::setUpField(juce::Label& field)
{
    // A double click edits; a click elsewhere throws the typing away.
    field.setEditable(false, true, true);
    field.setJustificationType(juce::Justification::centred);
    // The fields borrow the combo box colours as they are at construction; a later change of the
    // look and feel does not reach these copies.
    field.setColour(juce::Label::outlineColourId, findColour(juce::ComboBox::outlineColourId));
    field.setColour(juce::Label::backgroundColourId, findColour(juce::ComboBox::backgroundColourId));
}

// Reads the metronome itself rather than the stored metadata, so the field shows the signature it
// holds, such as "6/8" for 6 and 8.
juce::String TempoSettingsComponent::signatureText() const
{
    const Corvane::Metronome& metronome = praxelApplication.metronome;
    return juce::String(metronome.getNumerator()) + "/" + juce::String(metronome.getDenominator());
}

// Layout and refresh -------------------------------------------------------------------

void TempoSettingsComponent::layout()
{
    Corvane::juce_ext::ComponentResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    constexpr int W = designWidth;

    // The knob is shrunk to about a third by a transform instead of by its bounds, which is why it
    // is given only a centre at the end and no size.
    levelKnob.setTransform(juce::AffineTransform::scale(0.333f));
    placeLabelInDesign(titleLabel, static_cast<int>(W * 0.9), 24, W / 2, 20, 19.0f);
    placeInDesign(closeButton, 28, 28, W - 20, 20);
    placeLabelInDesign(bpmCaption, 128, 36, W / 2, 70, 16.0f);
    placeLabelInDesign(bpmField, 128, 64, W / 2, 120, 29.0f);
    placeInDesign(tapButton, 56, 56, 90, 120);
    placeInDesign(lockButton, 56, 56, 310, 120);
    placeLabelInDesign(metronomeCaption, 128, 36, W / 2, 190, 16.0f);
    placeLabelInDesign(signatureField, 128, 64, W / 2, 240, 29.0f);
    placeInDesign(metronomeButton, 56, 56, 90, 240);
    helper->setCentrePosition(levelKnob, 310, 240);
}

// Loads the metronome's values, which onIdle does not poll. Nothing is notified, so loading them
// does not trigger the handlers.
void TempoSettingsComponent::popupShown()
{
    if (! isVisible())
        return;
    signatureField.setText(signatureText(), juce::dontSendNotification);
    metronomeButton.setToggleState(boolOrFalse(praxelApplication.getSessionMetadata(Text::metronomeStatus)),
                                   juce::dontSendNotification);
    levelKnob.setValue(numberOrZero(praxelApplication.getSessionMetadata(Text::metronomeLevel)),
                       juce::dontSendNotification);
}

void TempoSettingsComponent::onIdle()
{
    PraxelAudioApplication& app = praxelApplication;

    // Only the standalone program's own play head follows the typed tempo.
    if (juce::JUCEApplicationBase::isStandaloneApp() && app.getPlayHead() != nullptr)
    {
        const Corvane::juce_ext::AudioApplication::PlayHeadTempo tempo = app.getPlayHeadTempo();
        if (tempo.hasPosition)
        {
            // A play head that has a position but no tempo is shown with the default tempo.
            const double bpm = tempo.hasTempo ? tempo.bpm : defaultBpm;
            // Label::setText closes an open editor and drops what was typed, so the field is
            // rewritten only when the tempo changes, not on every tick.
            if (bpm != lastShownBpm)
            {
                bpmField.setText(juce::String(bpm, 1), juce::dontSendNotification);
                lastShownBpm = bpm;
            }
        }
    }

    // The lock entry holds the locked tempo itself, so null is the only unlocked state. Polling it
    // also shows a lock set or lifted outside this popup.
    const bool unlocked = app.getSessionMetadata(Text::tempoLocked).isNull();
    lockButton.setToggleState(! unlocked, juce::dontSendNotification);
    bpmField.setEnabled(unlocked);
    tapButton.setEnabled(unlocked);
}

// Handlers -------------------------------------------------------------------------------

void TempoSettingsComponent::applyBpmText(const juce::String& text)
{
    if (Corvane::isNumber(text.toRawUTF8()))
    {
        const double typed = text.getDoubleValue();
        // Limits the number to the range from minimumBpm to maximumBpm, the same limits the tap
        // averager is given.
        const double bpm = juce::jmax(minimumBpm, juce::jmin(maximumBpm, typed));
        praxelApplication.setProgramMetadata(Text::presetBpm, Corvane::Variant(bpm));
        return;
    }
    praxelApplication.setProgramMetadata(Text::presetBpm, Corvane::Variant(defaultBpm));
    // Set here because onIdle writes only on a change: if the default tempo was already showing,
    // the unusable text would otherwise stay.
    bpmField.setText(juce::String(defaultBpm, 1), juce::dontSendNotification);
}

void TempoSettingsComponent::tap()
{
    static Corvane::TapTempo averager(3, 3000, minimumBpm, maximumBpm);
    // The first brackets fetch the clock and the second read the time. When tapAt returns false,
    // the program's tempo is left as it is.
    if (averager.tapAt(tapClock()()))
        praxelApplication.setProgramMetadata(Text::presetBpm, Corvane::Variant(averager.getBpm()));
}

void TempoSettingsComponent::lockClicked()
{
    // The toggle state is taken as what the click asks for: on stores the program's current tempo
    // as the lock, off lifts it.
    if (lockButton.getToggleState())
    {
        praxelApplication.setSessionMetadata(Text::tempoLocked, praxelApplication.getProgramMetadata(Text::presetBpm));
        return;
    }
    // The lock goes first: while it holds, the application refuses the tempo.
    const Corvane::Variant locked = praxelApplication.getSessionMetadata(Text::tempoLocked);
    // Writing null lifts the lock and also erases the tempo kept in it, so the value has to be
    // read before this step.
    praxelApplication.setSessionMetadata(Text::tempoLocked, Corvane::Variant());
    // The program takes over the tempo the lock held: locked at 120, it is given 120 on unlocking.
    praxelApplication.setProgramMetadata(Text::presetBpm, locked);
}

// The new state is the opposite of the stored one, not of the button's toggle. With nothing stored
// yet, the first click switches the metronome on.
void TempoSettingsComponent::metronomeClicked()
{
    const bool on = boolOrFalse(praxelApplication.getSessionMetadata(Text::metronomeStatus));
    praxelApplication.setSessionMetadata(Text::metronomeStatus, Corvane::Variant(! on));
}

// The text is passed on as typed, without being checked here. The write must come first, because
// the field is then refilled from the metronome: if that still holds 4/4, the field returns to
// "4/4" whatever was typed.
void TempoSettingsComponent::applySignatureText(const juce::String& text)
{
    praxelApplication.setSessionMetadata(Text::metronomeSignature, Corvane::Variant(Corvane::juce_ext::fromJuce(text)));
    signatureField.setText(signatureText(), juce::dontSendNotification);
}
