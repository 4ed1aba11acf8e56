#pragma once

#include "framework/processors/AudioBlockEpoch.h"
#include "looper/AudioTrack.h"
#include "looper/DeferredRelease.h"
#include "looper/LevelLaw.h"
#include "looper/TakeFileReader.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace VorloUI
{
class Alerts;
}

/** The looper's tempo record, handed by reference to the track views. */
struct PlayHeadInfo
{
    std::atomic<float> tempoBpm { 120.0f };
    std::atomic<int> tempoNumerator { 4 };
    std::atomic<int> tempoDenominator { 4 };
};

/** The product's looper: eight stereo tracks of takes on one timeline, with a
    transport, count-in, metronome, loop range with beat snapping, master
    level and an output level follower.

    Everything the audio thread reads that is bigger than one value (the
    track order with the solo mask, each track's takes, the metronome bar) is
    an immutable snapshot behind an atomic pointer; a replaced one is freed
    once the engine's own block epoch shows the audio thread has left it. */
class VorloAudioProcessor : public juce::ActionListener, public juce::ActionBroadcaster
{
public:
    static constexpr const char* tempoChangedEvent = "VorloAudioProcessor_TempoChanged";
    static constexpr const char* projectLoadStartedEvent = "VorloAudioProcessor_ProjectLoadStarted";
    static constexpr const char* projectLoadEndedEvent = "VorloAudioProcessor_ProjectLoadEnded";
    static constexpr const char* projectSaveStartedEvent = "VorloAudioProcessor_ProjectSaveStarted";
    static constexpr const char* projectSaveEndedEvent = "VorloAudioProcessor_ProjectSaveEnded";
    static constexpr const char* projectRenderStartedEvent = "VorloAudioProcessor_ProjectRenderStarted";
    static constexpr const char* projectRenderEndedEvent = "VorloAudioProcessor_ProjectRenderEnded";

    static constexpr int numTracks = 8;
    enum TransportState
    {
        play = 0,
        record = 1,
        stop = 2
    };

    VorloAudioProcessor();
    ~VorloAudioProcessor() override;

    void actionListenerCallback(const juce::String& message) override;

    /** The owner's road for the looper's news: called on the sending thread
        with each message the looper sends, besides its JUCE listeners (the
        looper's own views). Set once, before any news can be sent. */
    void setNewsSink(std::function<void(const juce::String&)> sink) { newsSink = std::move(sink); }
    /** Tells the looper's listeners and the news sink. */
    void sendActionMessage(const juce::String& message);

    // Preparation; never during process.
    void setSampleRate(float rate);
    float getSampleRate() const noexcept { return sampleRate.load(); }
    /** Sizes of 0 or less are ignored; longer host blocks are run in pieces of this size. */
    void setMaximumBlockSize(int samples);
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** Audio thread. Inputs and outputs may be the same buffers; any length. */
    void process(const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    /** Audio thread: the level followers start again; transport, position and takes stay. */
    void reset() noexcept;

    /** 0 the looper path, 1 pass-through; other values are only kept. */
    void setBypassed(int value) noexcept;
    int getBypassed() const noexcept { return bypassed.load(); }

    // Tempo and signature, clamped to 2..960 BPM and 1..64 (a NaN tempo is ignored).
    void setTempo(float bpm);
    void setTimeSignature(int numerator, int denominator);
    float getTempo() const noexcept { return playHeadInfo.tempoBpm.load(); }
    int getNumerator() const noexcept { return playHeadInfo.tempoNumerator.load(); }
    int getDenominator() const noexcept { return playHeadInfo.tempoDenominator.load(); }
    const PlayHeadInfo& getPlayHeadInfo() const noexcept { return playHeadInfo; }

    void setTransportState(int state);
    int getTransportState() const noexcept { return transportState.load(); }

    void setCountInState(bool on) noexcept { countInState.store(on); }
    bool getCountInState() const noexcept { return countInState.load(); }
    void setCountInBars(int bars) noexcept { countInBars.store(juce::jlimit(1, 64, bars)); }
    int getCountInBars() const noexcept { return countInBars.load(); }
    void resetCountIn(bool resetClickIndex);
    int getCountInRemaining() const noexcept { return countInRemaining.load(); }
    int getCountInClickIndex() const noexcept { return countInClickIndex.load(); }
    /** Count-in bars of the signature's beats. */
    int getCountInLengthSamples() const noexcept;

    void setMetronomeState(bool on) noexcept { metronomeState.store(on); }
    bool getMetronomeState() const noexcept { return metronomeState.load(); }
    int getMetronomeBarLength() const noexcept;

    /** Levels are clamped to 0..1 (NaN gives 0.75); each returns the new gain. */
    float setMasterLevel(float level);
    float setMetronomeLevel(float level);
    float getMasterLevel() const noexcept { return masterLevelNorm.load(); }
    float getMasterGain() const noexcept { return masterGain.load(); }
    float getMetronomeLevel() const noexcept { return metronomeLevelNorm.load(); }
    float getMetronomeGain() const noexcept { return metronomeGain.load(); }
    float getOutputLevel(int channel) const noexcept { return outputLevel[channel & 1].load(std::memory_order_relaxed); }

    // Beat grid: the signature's note value is the beat.
    void setSnap(bool on) noexcept { snap.store(on); }
    bool getSnap() const noexcept { return snap.load(); }
    double getBeatLengthSamples() const noexcept;
    int snapToBeat(int sampleIndex) const noexcept;

    // Play head.
    void setPlayHeadPositionSeconds(float seconds);
    /** A position in samples, as a project stores it; no snapping. */
    void setPlayHeadPosition(juce::int64 samples);
    /** Counted in 64 bits: a session that plays on for days never wraps. */
    juce::int64 getPlayHeadPosition() const noexcept { return playHeadPosition.load(std::memory_order_relaxed); }
    juce::int64 getPreviousPlayHeadPosition() const noexcept
    {
        return previousPlayHeadPosition.load(std::memory_order_relaxed);
    }
    void rewind();
    void goToLoopStart();
    void setPlayHeadLockedToLoop(bool locked);
    bool isPlayHeadLockedToLoop() const noexcept { return playHeadLockedToLoop.load(); }

    // Loop range, both ends inclusive; a snapped end lies on the sample before the beat.
    void setLoopState(bool on) noexcept { loopState.store(on); }
    bool getLoopState() const noexcept { return loopState.load(); }
    void setLoopRangeSeconds(float a, float b, bool keepLength);
    void setLoopStartSeconds(float seconds);
    void setLoopEndSeconds(float seconds);
    /** Both edges in samples, as a project stores them; ignored unless 0 <= start <= end. */
    void setLoopIndices(int start, int end);
    int getLoopStartIndex() const noexcept { return loopStartIndex.load(); }
    int getLoopEndIndex() const noexcept { return loopEndIndex.load(); }
    bool isLoopActive() const noexcept;
    bool hasLoopRange() const noexcept { return loopStartIndex.load() != loopEndIndex.load(); }
    bool isInsideLoop(juce::int64 sampleIndex) const noexcept;
    bool isPlayHeadInsideLoop() const noexcept { return isInsideLoop(getPlayHeadPosition()); }
    int getLoopLengthSamples() const noexcept { return loopEndIndex.load() - loopStartIndex.load() + 1; }
    float getLoopLengthSeconds() const noexcept { return static_cast<float>(getLoopLengthSamples()) / getSampleRate(); }

    // Tracks, in display order.
    int getNumTracks() const noexcept { return tracks.size(); }
    AudioTrack& getTrack(int displayIndex) const { return *tracks.getUnchecked(displayIndex); }
    const juce::OwnedArray<AudioTrack>& getTracks() const noexcept { return tracks; }
    void moveTrack(int from, int to);
    void updateSoloMask();
    bool isSilencedBySolo(int displayIndex) const;

    // Kept for the project file.
    void setWaveformView(float sizeSeconds, float offsetSeconds) noexcept;
    float getWaveformViewSizeSeconds() const noexcept { return waveformViewSizeSeconds.load(); }
    float getWaveformViewOffsetSeconds() const noexcept { return waveformViewOffsetSeconds.load(); }
    void setProjectName(const juce::String& name);
    juce::String getProjectName() const;
    /** The project file last loaded or saved; none before. */
    juce::File getProjectFile() const;

    // Project files. One project operation (save, load, render) runs at a
    // time; another one fails at once. Save and load may run on a thread of
    // their own while audio runs; the engine's destructor waits for them.

    /** "<name>_files" beside the project file. */
    static juce::File getTakesFolder(const juce::File& projectFile);
    /** The project as it would be saved to that file; changes nothing. */
    juce::var buildProjectJson(const juce::File& projectFile) const;
    /** Writes the takes that belong in the takes folder and the project file;
        nothing is replaced unless everything was written. */
    juce::Result saveProject(const juce::File& projectFile);
    /** Reads a project aside and puts it in place at once; a file that fails
        leaves the engine as it was. Alerts tell the user of failures and of
        missing take files. */
    juce::Result loadProject(const juce::File& projectFile);
    /** A save or a load on a thread of its own, its outcome reported through
        the events and getLastProjectResult; false, and nothing started, while
        another project operation runs. The destructor waits for the thread. */
    bool startSavingProject(const juce::File& projectFile);
    bool startLoadingProject(const juce::File& projectFile);
    /** True from the moment a project operation is claimed until it has ended. */
    bool isProjectOperationRunning() const;
    /** The result of the save or load that ended last, for the views to read at its end event. */
    juce::Result getLastProjectResult() const;
    /** Message thread. */
    bool hasUnsavedChanges() const;
    /** A stereo 24-bit mix of the tracks over positions startIndex..endIndex
        (an end of 0 or less: the end of the last take) at the given rate. */
    juce::Result renderProject(const juce::File& file, int startIndex, int endIndex, float sampleRate);
    /** For tests of a failing disk: asked before each file of a save is put in
        place, every take first and the project file last; false fails that step. */
    void setSaveStepCheck(std::function<bool(const juce::File& target)> check);
    /** The most take audio one project load or one drop may read, in frames at
        the engine's rate; takes past it are cut and named in the alert. */
    void setTakeFrameBound(juce::int64 frames) noexcept { takeFrameBound.store(frames); }
    juce::int64 getTakeFrameBound() const noexcept { return takeFrameBound.load(); }
    /** Where the load's alerts go; null restores JUCE's alert windows. */
    void setAlerts(VorloUI::Alerts* alerts) noexcept { alertsOverride.store(alerts); }
    VorloUI::Alerts& getAlerts() const noexcept;

    /** Keeps 20 s of recording storage free on every armed track; a
        housekeeping thread runs it every 50 ms, and callers may run it
        themselves. Also frees what the audio thread has left. */
    void maintainRecordingStorage();

    // For the tracks.
    Corvane::AudioBlockEpoch& getBlockEpoch() noexcept { return epoch; }
    DeferredRelease& getDeferredRelease() noexcept { return release; }

private:
    std::function<void(const juce::String&)> newsSink;
    struct ProjectSnapshot;
    struct LoadedProject;
    class OperationScope;

    ProjectSnapshot snapshotProject(const juce::File& projectFile) const;
    juce::Result writeProjectFiles(const juce::File& projectFile);
    juce::Result saveProjectHeld(const juce::File& projectFile);
    juce::Result loadProjectHeld(const juce::File& projectFile);
    bool startProjectThread(const juce::File& projectFile, bool save);
    juce::Result readProject(const juce::File& projectFile, juce::StringArray& missingFiles, juce::StringArray& cutFiles);
    void applyProject(LoadedProject& project, const juce::File& projectFile);
    void showAlert(const juce::String& title, const juce::String& message);
    juce::String readProjectText(const juce::File& file, bool& ok) const;
    bool passesSaveStep(const juce::File& target) const;

    struct TrackOrder
    {
        std::array<AudioTrack*, numTracks> tracks {};
        std::array<bool, numTracks> masked {};
    };
    using Bar = std::vector<float>;

    void processChunk(const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void publishTrackOrder();
    void loadMetronomeSounds();
    void rebuildMetronomeBar();
    int secondsToSamples(float seconds) const noexcept;
    void housekeeping();
    static float sanitiseTempo(float bpm, float previous) noexcept;

    Corvane::AudioBlockEpoch epoch;
    DeferredRelease release { epoch };
    // Writers of settings, tempo, rate and track order serialise here; never the audio thread.
    mutable std::recursive_mutex settingsLock;

    std::atomic<float> sampleRate { 44100.0f };
    std::atomic<juce::int64> takeFrameBound { TakeBudget::defaultFrames };
    int maximumBlockSize = -1;
    int chunkSize = 512;
    std::atomic<float> masterGain { 1.0f };
    std::atomic<float> masterLevelNorm { 0.75f };
    std::atomic<float> metronomeGain { 1.0f };
    std::atomic<float> metronomeLevelNorm { 0.75f };
    std::atomic<int> transportState { stop };
    std::atomic<juce::int64> playHeadPosition { 0 };
    std::atomic<juce::int64> previousPlayHeadPosition { 0 };
    std::atomic<int> countInRemaining { 0 };
    std::atomic<int> countInClickIndex { 0 };
    std::atomic<bool> loopState { false };
    std::atomic<bool> playHeadLockedToLoop { false };
    std::atomic<int> loopStartIndex { 0 };
    std::atomic<int> loopEndIndex { 0 };
    std::atomic<bool> countInState { false };
    std::atomic<bool> metronomeState { false };
    std::atomic<int> countInBars { 2 };
    std::atomic<bool> snap { true };
    PlayHeadInfo playHeadInfo;

    juce::OwnedArray<AudioTrack> tracks;
    // The same tracks in creation order, for the housekeeping thread; they live as long as the engine.
    std::array<AudioTrack*, numTracks> allTracks {};
    Published<TrackOrder> trackOrder { std::make_shared<TrackOrder>() };
    Published<Bar> metronomeBar { std::make_shared<Bar>(1, 0.0f) };
    juce::AudioBuffer<float> accentClick { 2, 0 };
    juce::AudioBuffer<float> beatClick { 2, 0 };
    juce::AudioBuffer<float> workBuffer { 2, 512 };

    std::atomic<float> waveformViewSizeSeconds { 20.0f };
    std::atomic<float> waveformViewOffsetSeconds { 0.0f };
    juce::String projectName { "New Project" };
    juce::File projectFile;
    juce::Result lastProjectResult { juce::Result::ok() };
    std::atomic<VorloUI::Alerts*> alertsOverride { nullptr };
    std::function<bool(const juce::File&)> saveStepCheck;
    // The running project operation; the destructor waits for it.
    mutable std::mutex operationLock;
    std::condition_variable operationEnded;
    bool operationRunning = false;

    juce::dsp::BallisticsFilter<float> outputMeter;
    std::atomic<float> outputLevel[2] { 0.0f, 0.0f };
    std::atomic<int> bypassed { 0 };
    std::atomic<bool> passThrough { false };

    std::mutex keeperLock;
    std::condition_variable keeperWake;
    bool keeperQuit = false;
    std::thread keeper;

    JUCE_DECLARE_NON_COPYABLE(VorloAudioProcessor)
};
