/*
 * Measures how hard the user plays and turns the loudest peak into a stored input level. Nothing
 * is pushed here: onIdle polls the meter, the peak holder and the session metadata, refreshes the
 * controls from them and writes a new level when a higher peak arrives. The knob and read-out are
 * display only and follow the metadata, so a level written in one idle call appears in the next.
 * Opening the popup or choosing a pickup class restarts the measurement.
 */
#include "ui/popups/InputLevelListenerComponent.h"

#include "framework/juce_ext/AudioApplication.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/PopupLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"

#include <cmath>

namespace
{
const char* const inputLevelKey = "InputLevel";

const char* const instructionsText =
    "Choose your pickup type\n"
    "Roll your guitar's all the way up\n"
    "Use your bridge pickup and your hardest strum, then set the audio interface to peak near -6dB\n"
    "Strum freely for about 10 seconds and let the level set itself for the best response";

juce::Colour exampleColour()
{
    return Theme::getDimmedTextColour().darker(0.6f);
}
} // namespace

InputLevelListenerComponent::InputLevelListenerComponent(Corvane::juce_ext::AudioApplication& application,
                                                         Corvane::InputLevelSource& levels)
    : BasePopupComponent(application, "InputLevelListenerView"),
      levels(levels),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}),
      levelMeter(Theme::getAccentColour(), Theme::getMeterBackgroundColour(), 48, {}),
      levelKnob(ImageHelper::getImage("KnobDefault.png"), 129, false, {})
{
    levelMeter.setInverted(true);
    // Meter and knob only display; they take no input from the user.
    levelMeter.setEnabled(false);
    levelMeter.setOpaque(true);
    levelKnob.setEnabled(false);

    // The numbers are the pickup classes used by targetFor and choosePickupClass; less one, they
    // index the texts below.
    const std::pair<juce::TextButton*, int> buttons[] = { { &lowButton, 1 }, { &mediumButton, 2 }, { &highButton, 3 } };
    const char* const buttonTexts[] = { "Low", "Medium", "High" };
    for (const auto& [button, value] : buttons)
    {
        button->setButtonText(buttonTexts[value - 1]);
        button->setLookAndFeel(&PopupLookAndFeel::getInstance());
        button->getProperties().set(LookAndFeelProperties::buttonsFullyRounded, true);
        // The init-capture copies the value, since a structured binding cannot be captured by name
        // before C++20.
        button->onClick = [this, value = value] { choosePickupClass(value); };
    }

    levelLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    levelLabel.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    levelLabel.setColour(juce::Label::textColourId, Theme::getTextColour());
    levelLabel.setJustificationType(juce::Justification::centred);
    levelLabel.setFont(Theme::getRegularFont().withHeight(14.0f));

    setUpTitle(titleLabel, "INPUT CALIBRATION");

    // The two empty lines after 3 leave room for the third and longest instruction to wrap. After
    // changing either text, check that 4 still stands beside its step.
    stepNumbersLabel.setText("1.\n2.\n3.\n\n\n4.", juce::dontSendNotification);
    instructionsLabel.setText(instructionsText, juce::dontSendNotification);
    for (auto* label : { &stepNumbersLabel, &instructionsLabel })
    {
        label->setJustificationType(juce::Justification::topLeft);
        label->setFont(Theme::getLightFont().withHeight(14.0f));
    }

    const std::pair<juce::Label*, const char*> examples[] = { { &singleCoilLabel, "SINGLE COIL" },
                                                              { &humbuckerLabel, "HUMBUCKER\nP90" },
                                                              { &modernHumbuckerLabel, "MODERN\nHUMBUCKER" } };
    for (const auto& [label, text] : examples)
    {
        label->setText(text, juce::dontSendNotification);
        label->setJustificationType(juce::Justification::centred);
        label->setFont(Theme::getRegularFont().withHeight(14.0f));
        label->setColour(juce::Label::textColourId, exampleColour());
    }

    setUpCloseButton(closeButton);

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &titleLabel, &closeButton, &levelMeter, &lowButton, &mediumButton, &highButton, &levelKnob, &levelLabel,
             &stepNumbersLabel, &instructionsLabel, &singleCoilLabel, &humbuckerLabel, &modernHumbuckerLabel })
        addAndMakeVisible(child);

    levelKnob.setValue(readStoredLevel(), juce::sendNotificationAsync);
    setBaseSize(designWidth, designHeight);
}

// The buttons are members and outlive this body, so they let go of the shared look-and-feel here,
// before their own destruction.
InputLevelListenerComponent::~InputLevelListenerComponent()
{
    for (auto* button : { &lowButton, &mediumButton, &highButton })
        button->setLookAndFeel(nullptr);
}

juce::TextButton& InputLevelListenerComponent::getPickupButton(int value) noexcept
{
    return value == 1 ? lowButton : value == 3 ? highButton : mediumButton;
}

// Values other than 1 and 3 count as Medium, as in getPickupButton. From Low to High each target
// doubles, which asks for about 6 dB more gain from the same peak.
float InputLevelListenerComponent::targetFor(int value) noexcept
{
    switch (value)
    {
        case 1: return 0.5f;
        case 3: return 2.0f;
        default: return 1.0f;
    }
}

// Expects a peak above zero, which onIdle ensures by comparing with a maximum that starts at 0.
// For a peak of 1.0 and the Medium target 1.0 the ratio gives 0 dB, less 6 is -6 dB, and (-6 + 12)
// / 24 stores 0.25. Gains beyond 12 dB either way end at 1 or 0.
float InputLevelListenerComponent::storedLevelFor(float peak, float target) noexcept
{
    // The application's gain for a stored v is 2 x 10^((24 v - 12) / 20): the
    // 6 dB of that factor 2 come off here.
    const float gainDb = 20.0f * std::log10(target / peak) - 6.0f;
    if (gainDb >= 12.0f)
        return 1.0f;
    if (gainDb <= -12.0f)
        return 0.0f;
    return (gainDb + 12.0f) / 24.0f;
}

// Numbers out of range are clamped, so 1.7 reads as 1 and -0.2 as 0. A missing entry, another
// type, NaN or infinity reads as 0.
float InputLevelListenerComponent::readStoredLevel() const
{
    const Corvane::Variant& stored = application.getSessionMetadata(inputLevelKey);
    float level = 0.0f;
    if (stored.isDouble())
        level = static_cast<float>(stored.getDouble());
    else if (stored.isInt())
        level = static_cast<float>(stored.getInt());
    // A restored state may hold anything: knob and read-out stay in their range.
    return std::isfinite(level) ? juce::jlimit(0.0f, 1.0f, level) : 0.0f;
}

// Both have to be reset together: with only maxPeak cleared, the old peak still in the holder
// would count as a new maximum at the next idle call.
void InputLevelListenerComponent::restartMeasurement()
{
    levels.getInputPeakHolder().clear();
    maxPeak = 0.0f;
}

// Measuring anew matters because the old maximum would keep softer strums from setting a level for
// the new target. The stored level stays as it is until the next peak arrives.
void InputLevelListenerComponent::choosePickupClass(int value)
{
    pickupClass = value;
    restartMeasurement();
}

void InputLevelListenerComponent::popupShown()
{
    // Each opening measures from zero, so a loud peak from before does not hold the level down.
    if (isVisible())
        restartMeasurement();
}

void InputLevelListenerComponent::onIdle()
{
    const float level = readStoredLevel();
    // The stored 0 to 1 spans -12 to +12 dB, so 0.5 reads as 0 dB; storedLevelFor uses the same
    // range.
    const float levelDb = 24.0f * level - 12.0f;

    // A meter value of 3.0 or more fills the bar. A value of 0.3 gives x = 0.1, and 0.9 / 1.8 puts
    // the bar at half; the curve still maps 0 to 0 and 1 to 1.
    const float meter = levels.getInputMeter().getValue();
    const float x = std::isfinite(meter) ? juce::jlimit(0.0f, 1.0f, meter / 3.0f) : 0.0f;
    // Spreads the quiet end: a tenth of the range fills half the bar.
    levelMeter.setValue(9.0f * x / (8.0f * x + 1.0f));

    levelKnob.setValue(level, juce::dontSendNotification);
    // The text is rebuilt only when the level changes. The initial -200 lies outside the possible
    // -12 to 12, so the first call always writes it.
    if (levelDb != shownLevelDb)
    {
        // A level just under the middle must not read "-0.0 dB".
        const float shown = std::round(levelDb * 10.0f) == 0.0f ? 0.0f : levelDb;
        levelLabel.setText(juce::String(shown, 1) + " dB", juce::dontSendNotification);
        shownLevelDb = levelDb;
    }

    // Only a new maximum moves the level, so it settles on the hardest strum.
    const float peak = levels.getInputPeakHolder().getValue();
    // The visibility test keeps a closed popup from altering the stored level while the user
    // plays.
    if (std::isfinite(peak) && peak > maxPeak && isVisible())
    {
        maxPeak = peak;
        const float stored = storedLevelFor(peak, targetFor(pickupClass));
        application.setSessionMetadata(inputLevelKey, Corvane::Variant(static_cast<double>(stored)));
    }

    // The lit button is derived from pickupClass and not from the click, so a class chosen by a
    // direct call to choosePickupClass shows as well.
    lowButton.setToggleState(pickupClass == 1, juce::dontSendNotification);
    mediumButton.setToggleState(pickupClass == 2, juce::dontSendNotification);
    highButton.setToggleState(pickupClass == 3, juce::dontSendNotification);
}

// Coordinates are centres in the 520 x 640 design, which the helper scales. The example labels
// share the button centres 100, 260 and 420, so moving a button means moving its label and
// getPickupFrame too.
void InputLevelListenerComponent::layout()
{
    constexpr int w = designWidth;
    constexpr int h = designHeight;
    levelKnob.setTransform({});
    placeLabelInDesign(titleLabel, 798, 32, w / 2, 20, 19.0f);
    placeInDesign(closeButton, 28, 28, w - 20, 20);
    placeInDesign(lowButton, 160, 48, w / 2 - 160, 100);
    placeInDesign(mediumButton, 160, 48, w / 2, 100);
    placeInDesign(highButton, 160, 48, w / 2 + 160, 100);
    placeLabelInDesign(singleCoilLabel, 200, 28, 100, 148, 13.0f);
    placeLabelInDesign(humbuckerLabel, 200, 28, 260, 148, 13.0f);
    placeLabelInDesign(modernHumbuckerLabel, 200, 28, 420, 148, 13.0f);
    placeLabelInDesign(stepNumbersLabel, 40, 240, 80, h / 2, 22.0f);
    placeLabelInDesign(instructionsLabel, 400, 240, w / 2 + 20, h / 2, 22.0f);
    // The knob passes the size it already has, so its own dimensions serve as its design size.
    placeInDesign(levelKnob, levelKnob.getWidth(), levelKnob.getHeight(), w / 2, 500);
    placeInDesign(levelLabel, 80, 32, w / 2, 500);
    placeInDesign(levelMeter, 400, 8, w / 2, 600);
}

// Matches the row of three 160 x 48 buttons from layout: at scale 1 and width 520 the frame is 480
// x 48 at (20, 76). Position and size are rounded to whole pixels; without a resize helper the
// scale counts as 1.
juce::Rectangle<float> InputLevelListenerComponent::getPickupFrame() const
{
    const float scale = resizeHelper != nullptr ? static_cast<float>(resizeHelper->getScale()) : 1.0f;
    const auto frame = juce::Rectangle<float>(480.0f * scale, 48.0f * scale)
                           .withCentre({ static_cast<float>(getWidth() / 2), 100.0f * scale });
    return { static_cast<float>(juce::roundToInt(frame.getX())), static_cast<float>(juce::roundToInt(frame.getY())),
             static_cast<float>(juce::roundToInt(frame.getWidth())),
             static_cast<float>(juce::roundToInt(frame.getHeight())) };
}

// Half the shorter side makes the ends full half circles: 24 at scale 1.
float InputLevelListenerComponent::getPickupFrameCorner() const
{
    const float scale = resizeHelper != nullptr ? static_cast<float>(resizeHelper->getScale()) : 1.0f;
    return juce::jmin(480.0f * scale, 48.0f * scale) / 2.0f;
}

void InputLevelListenerComponent::paint(juce::Graphics& g)
{
    // The background has to come first, or it would cover the frame.
    BasePopupComponent::paint(g);
    g.setColour(exampleColour());
    g.drawRoundedRectangle(getPickupFrame(), getPickupFrameCorner(), 0.5f);
}
