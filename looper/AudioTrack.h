#pragma once

#include "looper/AudioTake.h"
#include "looper/DeferredRelease.h"
#include "looper/TakeRecorder.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class VorloAudioProcessor;

/** One of the looper's eight stereo tracks: a stack of takes, the newest
    covering take playing at each position, recording into an open take while
    armed, with mute, solo, level, pan and a level follower of its own.

    The audio thread reads the take list as an immutable snapshot; every edit
    builds a new list and publishes it. Edits may come from the message thread
    and a project thread at once; they serialise on the track's own lock,
    which the audio thread never takes. */
class AudioTrack : public juce::ActionBroadcaster
{
public:
    static constexpr const char* soloStateChangedEvent = "AudioTrack_soloStateChanged";
    static constexpr const char* audioTakesUpdatedEvent = "AudioTrack_audioTakesUpdated";

    using TakePtr = std::shared_ptr<const AudioTake>;
    using TakeList = std::vector<TakePtr>;

    AudioTrack(int index, VorloAudioProcessor& owner);
    ~AudioTrack() override;

    void setIndex(int newIndex) noexcept { index.store(newIndex); }
    int getIndex() const noexcept { return index.load(); }
    void setName(const juce::String& newName);
    juce::String getName() const;

    void setRecordArmed(bool armed);
    bool isRecordArmed() const noexcept { return rec.load(); }
    void setMute(bool m) noexcept { mute.store(m); }
    bool isMuted() const noexcept { return mute.load(); }
    void setSolo(bool s);
    bool isSolo() const noexcept { return solo.load(); }
    /** Clamped to 0..1; NaN gives 0.75. */
    void setLevel(float level);
    float getLevel() const noexcept { return levelNorm.load(); }
    float getGain() const noexcept { return gain.load(); }
    /** Clamped to -1..1; NaN gives the centre. */
    void setPan(float pan);
    float getPan() const noexcept { return panValue.load(); }
    float getPanGain(int channel) const noexcept { return panGain[channel & 1].load(); }
    float getMeterLevel(int channel) const noexcept { return meterLevel[channel & 1].load(std::memory_order_relaxed); }

    // Takes, oldest first.
    TakeList getTakes() const;
    /** False when the take is already listed; else it becomes the newest. */
    bool addTake(std::shared_ptr<AudioTake> take, bool notify);
    bool removeTake(const AudioTake* take, bool notify);
    TakePtr detachTake(const AudioTake* take, bool notify);
    /** Puts an edited record in the place of a listed one (moves, trims). */
    bool replaceTake(const AudioTake* old, std::shared_ptr<AudioTake> replacement, bool notify);
    bool splitTakeAt(int position);
    /** After a move of the track: every take not yet carrying the track's index is replaced by one that does. */
    void retagTakes();
    TakePtr findTakeAt(int position, bool untrimmed, bool inclusive) const;

    void startNewTake();
    void finishTake();
    bool hasOpenTake() const;
    int getRecordedSamples() const noexcept { return recorder.getRecordedSamples(); }
    int getRecordingStartIndex() const noexcept { return recorder.getStartIndex(); }
    bool hasRecordingOverrun() const noexcept { return recorder.hasOverrun(); }

    void transportStateWillChange(int newState);
    void transportStateChanged(int newState, int oldState);
    void prepareMeter(float sampleRate);
    void resetMeter() noexcept;

    // For the engine.
    void maintainRecordingStorage();
    void setRecordingChunkLength(int samples);
    /** Every take at another rate, indices scaled; audio shared by several takes is converted once. */
    void resampleTakes(double fromRate, double toRate);

    /** Audio thread: n samples at timeline positions p, p + 1, ...; adds the
        track's output to outL and outR. While recording, stores the input and
        adds nothing. Takes keep 32-bit indices: past their range a track
        records nothing and plays silence. */
    void processRun(const float* inL, const float* inR, float* outL, float* outR, int n, juce::int64 position,
                    bool recording) noexcept;

    /** What the track plays, taken at one moment: its takes and its left and
        right gains (mute, solo, level and pan; not the engine's solo mask). */
    struct Mix
    {
        std::shared_ptr<const TakeList> takes;
        float left = 0.0f;
        float right = 0.0f;
    };
    Mix getMix() const;
    /** Adds what a mix plays at positions p, p + 1, ... to outL and outR; no meter, no recording. */
    static void addMix(const Mix& mix, float* outL, float* outR, int n, int position) noexcept;

    /** Solo, mute and arming as a project stores them: no events, no take opened. */
    void restoreFlags(bool soloed, bool muted, bool armed);
    /** All takes at once, the previous ones dropped; without an event when notify is false. */
    void replaceAllTakes(TakeList next, bool notify);

private:
    void publishTakes(TakeList next, bool notify);
    void notifyTakesUpdated() { sendActionMessage(audioTakesUpdatedEvent); }
    void updateStorage();
    void finishTakeLocked();

    VorloAudioProcessor& owner;
    std::atomic<int> index;
    juce::String name;

    mutable std::recursive_mutex editLock;
    Published<TakeList> takes;
    TakeRecorder recorder;
    bool takeOpen = false;

    std::atomic<bool> rec { false };
    std::atomic<bool> mute { false };
    std::atomic<bool> solo { false };
    std::atomic<float> levelNorm { 0.75f };
    std::atomic<float> gain { 1.0f };
    std::atomic<float> panValue { 0.0f };
    std::atomic<float> panGain[2] { 1.0f, 1.0f };

    juce::dsp::BallisticsFilter<float> meter;
    std::atomic<float> meterLevel[2] { 0.0f, 0.0f };

    JUCE_DECLARE_NON_COPYABLE(AudioTrack)
};
