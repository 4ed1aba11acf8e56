#pragma once

#include "looper/AudioTrack.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

struct PlayHeadInfo;
class AudioTrackComponent;

/** The right-hand area of a track strip: the beat grid, the track's finished
    takes as coloured regions with their waveforms, an outline round the
    selected ones and, while the track records, a block that grows with it.

    It reads the track's published take list, which a project load or an edit
    replaces whole, so it never sees a list being changed. It takes no clicks:
    they fall through the strip to the main view. */
class WaveformDisplayComponent : public juce::Component, public juce::ChangeListener
{
public:
    WaveformDisplayComponent(AudioTrackComponent& trackComponent, const PlayHeadInfo& tempo, AudioTrack& track);
    ~WaveformDisplayComponent() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    /** Brings the thumbnails in line with the track's takes and repaints. */
    void refreshThumbnails();

    int getNumThumbnails() const noexcept { return thumbnails.size(); }
    const juce::AudioThumbnail* getThumbnail(int index) const noexcept { return thumbnails[index]; }

    juce::Colour getTrackColour() const;
    juce::Colour getWaveColour() const;

    /** Seconds of one beat: a note of the signature's value. */
    static double getSecondsPerBeat(float bpm, int denominator);

private:
    void syncThumbnailCount(int numTakes);
    static void drawWaveform(juce::Graphics& g, const juce::AudioThumbnail& thumbnail, juce::Rectangle<int> area,
                             double startTime, double secondsPerPixel);
    // x of a timeline sample in the display at paint time.
    double sampleToX(double sample, double pixelsPerSecond, double rate, double offset) const;

    AudioTrackComponent& trackComponent;
    const PlayHeadInfo& tempo;
    AudioTrack& track;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 10 };
    juce::OwnedArray<juce::AudioThumbnail> thumbnails;
    juce::Array<juce::Colour> trackColours, waveColours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveformDisplayComponent)
};
