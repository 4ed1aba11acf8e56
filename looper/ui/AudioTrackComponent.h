#pragma once

#include "looper/ui/LevelMeterComponent.h"
#include "looper/ui/WaveformDisplayComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class AudioTrack;
class VorloAudioProcessor;
class VorloMainComponent;
struct PlayHeadInfo;

/** One row of the looper view: the track's number, name, mute, solo and
    record toggles, level and pan with their read-outs, two meters and the
    track's waveform display. It writes the user's settings straight into its
    track and tells the main view of solo and arming changes. */
class AudioTrackComponent : public juce::Component,
                            public juce::Button::Listener,
                            public juce::Slider::Listener,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener
{
public:
    static constexpr const char* soloStateChangedEvent = "AudioTrackComponent_SoloStateChanged";
    static constexpr const char* recordStateChangedEvent = "AudioTrackComponent_RecordStateChanged";

    AudioTrackComponent(AudioTrack& track, VorloAudioProcessor& processor, VorloMainComponent& mainComponent,
                        const PlayHeadInfo& tempo);
    ~AudioTrackComponent() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void actionListenerCallback(const juce::String& message) override;

    /** Every timer tick: the meters, and the display while this track records. */
    void refreshMeters();
    /** The controls from the track, without notification. */
    void refreshControls();
    /** The controls, then the thumbnails. */
    void refresh();

    AudioTrack& getTrack() const noexcept { return track; }
    VorloAudioProcessor& getProcessor() const noexcept { return processor; }
    VorloMainComponent& getMainComponent() const noexcept { return mainComponent; }
    WaveformDisplayComponent& getWaveformDisplay() noexcept { return waveformDisplay; }

    /** "+1.25 dB", "0.00 dB", "-90.00 dB": a fader position in the looper's level law. */
    static juce::String levelText(float position);
    /** "C" for the centre, else the whole percent and the side: "50% L", "0% R". */
    static juce::String panText(float pan);

private:
    friend struct AudioTrackComponentTestAccess;

    void updateLevelText();
    void updatePanText();

    AudioTrack& track;
    VorloAudioProcessor& processor;
    VorloMainComponent& mainComponent;
    juce::Label nameLabel;
    juce::TextButton recordButton { "R" }, muteButton { "M" }, soloButton { "S" };
    juce::Slider levelSlider, panSlider;
    juce::Label levelValueLabel, panValueLabel;
    WaveformDisplayComponent waveformDisplay;
    std::array<std::unique_ptr<LevelMeterComponent>, 2> levelMeters;
    juce::Array<juce::Colour> trackColours, waveColours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioTrackComponent)
};
