#pragma once

#include "ui/controls/ConfigurableButton.h"

// A text button that fills a vector path in its text colour (the "on" colour
// while toggled on) and toggles on each click.
class VectorIconButton : public ConfigurableButton<juce::TextButton>
{
public:
    explicit VectorIconButton(const juce::String& name);

    // A negative scale keeps the current one.
    void setIconPath(const juce::Path& path, float scale);
    void setIconScale(float scale);

    float getIconScale() const noexcept { return iconScale; }

    void paint(juce::Graphics& g) override;

private:
    juce::Path iconPath;
    float iconScale = 1.0f;
};
