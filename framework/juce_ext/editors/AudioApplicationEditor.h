#pragma once

#include "core/misc/IntTypes.h"
#include "core/text/String.h"
#include "framework/juce_ext/editors/ComponentResizeHelper.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Corvane::juce_ext
{
class AudioApplication;

// The JUCE editor of an application and the base of its main editor, views and
// popups: it adds and listens to its controls, binds sliders and buttons to host
// parameters by index, drives an idle refresh from a timer, and scales its layout
// from a design size.
class AudioApplicationEditor : public juce::AudioProcessorEditor,
                               public juce::Slider::Listener,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener,
                               public juce::Timer
{
public:
    // The helper of the application editors; behaves as the plain one.
    class ResizeHelper : public ComponentResizeHelper
    {
    public:
        ResizeHelper(AudioApplicationEditor& owner, int baseWidth, int baseHeight)
            : ComponentResizeHelper(owner, baseWidth, baseHeight)
        {
        }
    };

    // A parameter's name is cut to this many characters for accessibility.
    static constexpr int maxTitleLength = 72;

    AudioApplicationEditor(AudioApplication& application, const String& name);
    ~AudioApplicationEditor() override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void buttonClicked(juce::Button*) override {}
    void buttonStateChanged(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}

    void resized() override { layout(); }
    void timerCallback() override { handleIdleTick(false); }

    virtual void addMakeVisibleAndListen(juce::ComboBox* comboBox, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Button* button, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Slider* slider, int zOrder);
    virtual void addMakeVisibleAndListen(juce::ComboBox& comboBox, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Button& button, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Slider& slider, int zOrder);
    // defaultValue is normalised over the slider's range at the time of binding.
    virtual void addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder, float defaultValue);
    virtual void addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder, float defaultValue);
    virtual void addMakeVisibleAndBind(juce::Button* button, int parameterIndex, int zOrder);
    virtual void addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder);
    virtual void addMakeVisibleAndBind(juce::Button& button, int parameterIndex, int zOrder);
    virtual void addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder);
    virtual void setBaseSize(int width, int height);
    virtual void onIdle() {}
    virtual void onTick() {}
    virtual void layout() {}

    ResizeHelper* getResizeHelper() const noexcept { return resizeHelper; }
    int getBaseWidth() const noexcept { return resizeHelper != nullptr ? resizeHelper->getBaseWidth() : 0; }
    int getBaseHeight() const noexcept { return resizeHelper != nullptr ? resizeHelper->getBaseHeight() : 0; }
    // Owners drive the ticks of views without a timer of their own; force skips
    // the test that the editor is showing.
    void handleIdleTick(bool force);

    AudioApplication& getApplication() const noexcept { return application; }

protected:
    // The application's host parameter, or null for an index it does not have.
    juce::AudioProcessorParameter* getHostParameter(int index) const;

    AudioApplication& application;
    ResizeHelper* resizeHelper = nullptr;
    int32 idleDivider = 1;
    int64 tickCount = 0;
};
} // namespace Corvane::juce_ext
