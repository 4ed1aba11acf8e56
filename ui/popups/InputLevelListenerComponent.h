#pragma once

#include "framework/processors/InputLevelSource.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/IconButton.h"
#include "ui/meters/VectorVerticalMeter.h"
#include "ui/popups/BasePopupComponent.h"

// The popup "INPUT CALIBRATION": the user picks the pickup's output class and
// plays hard; while it is open the popup follows the loudest raw input peak
// heard and keeps setting the stored input level so that this peak reaches the
// class's target after the input gain. A knob and a read-out show the level,
// a bar the input after the gain.
class InputLevelListenerComponent : public BasePopupComponent
{
public:
    static constexpr int designWidth = 520;
    static constexpr int designHeight = 640;

    // The levels come from the audio thread through the source, which
    // outlives the popup (the product's application is both).
    InputLevelListenerComponent(Corvane::juce_ext::AudioApplication& application, Corvane::InputLevelSource& levels);
    ~InputLevelListenerComponent() override;

    void paint(juce::Graphics& g) override;
    void onIdle() override;
    void layout() override;
    void popupShown() override;

    // 1 Low, 2 Medium, 3 High; as a click on its button does.
    void choosePickupClass(int pickupClass);
    int getPickupClass() const noexcept { return pickupClass; }
    float getMaxPeak() const noexcept { return maxPeak; }

    // The peak after the input gain that a pickup class aims at.
    static float targetFor(int pickupClass) noexcept;
    // The stored level (0..1) that brings a raw peak to a target.
    static float storedLevelFor(float peak, float target) noexcept;
    // The pill drawn around the three pickup buttons, and its corner size.
    juce::Rectangle<float> getPickupFrame() const;
    float getPickupFrameCorner() const;

    const juce::Label& getLevelLabel() const noexcept { return levelLabel; }
    const FilmStripKnob& getLevelKnob() const noexcept { return levelKnob; }
    const VectorHorizontalMeter& getLevelMeter() const noexcept { return levelMeter; }
    juce::TextButton& getPickupButton(int pickupClass) noexcept;
    IconButton& getCloseButton() noexcept { return closeButton; }

private:
    void restartMeasurement();
    // The stored "InputLevel" as shown: a number within 0..1, else 0.
    float readStoredLevel() const;

    Corvane::InputLevelSource& levels;

    juce::Label titleLabel;
    IconButton closeButton;
    VectorHorizontalMeter levelMeter;
    FilmStripKnob levelKnob;
    juce::TextButton lowButton;
    juce::TextButton mediumButton;
    juce::TextButton highButton;
    juce::Label levelLabel;
    juce::Label stepNumbersLabel;
    juce::Label instructionsLabel;
    juce::Label singleCoilLabel;
    juce::Label humbuckerLabel;
    juce::Label modernHumbuckerLabel;
    int pickupClass = 2;
    float maxPeak = 0.0f;
    float shownLevelDb = -200.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InputLevelListenerComponent)
};
