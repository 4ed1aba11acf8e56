#pragma once

#include "ui/controls/ConfigurableButton.h"

// A text button with a bitmap icon over the look-and-feel's background,
// optionally tinted to one colour, with an optional notification dot that is
// cut out of the icon.
class IconButton : public ConfigurableButton<juce::TextButton>
{
public:
    explicit IconButton(const juce::String& name);
    // Sized to the icon.
    IconButton(const juce::Image& icon, float iconScale, const juce::String& name);

    // A negative scale keeps the current one.
    void setIcon(const juce::Image& icon, float scale);
    void setIconScale(float scale);
    void setNotificationBadgeVisible(bool visible);
    void setNotificationBadgeColour(juce::Colour colour);
    void setIconTint(bool tinted, juce::Colour colour);

    float getIconScale() const noexcept { return iconScale; }
    bool isNotificationBadgeVisible() const noexcept { return notificationBadgeVisible; }

    void paint(juce::Graphics& g) override;

private:
    void drawIcon(juce::Graphics& g, juce::Rectangle<float> box) const;

    juce::Image icon;
    float iconScale = 1.0f;
    bool notificationBadgeVisible = false;
    bool iconTinted = false;
    juce::Colour notificationBadgeColour = juce::Colours::red;
    juce::Colour iconTintColour = juce::Colours::transparentBlack;
    juce::Point<float> notificationBadgeCentre { 0.75f, 0.25f };
};
