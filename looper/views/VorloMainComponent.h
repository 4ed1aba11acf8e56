#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VorloAudioProcessor;

// The looper's main view, bound to the engine. Shows its outline and name
// until the view itself is built.
class VorloMainComponent : public juce::Component
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 820;

    explicit VorloMainComponent(VorloAudioProcessor& engine);

    void paint(juce::Graphics& g) override;
    VorloAudioProcessor& getEngine() const noexcept { return engine; }

private:
    VorloAudioProcessor& engine;
};
