#pragma once

#include "core/containers/HashMap.h"
#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "core/threads/CallbackGate.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/MultiProducerQueue.h"
#include "dsp/tempo/TapTempo.h"
#include "framework/descriptors/AudioApplicationDescriptor.h"
#include "framework/juce_ext/AudioApplicationStateEncryptor.h"
#include "framework/juce_ext/Event.h"
#include "framework/juce_ext/GatedTimer.h"
#include "framework/midi/MidiDeferredEventQueue.h"
#include "framework/midi/MidiLearnHandler.h"
#include "framework/midi/MidiLearnListener.h"
#include "framework/midi/TapTempoHistory.h"
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"
#include "framework/programs/ProgramBankAggregator.h"
#include "framework/programs/ProgramBankPersistenceManager.h"
#include "framework/undo/AbstractUndoRedoHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Corvane::juce_ext
{
// Makes an application of the framework a JUCE audio processor: the current
// program's parameters become host parameters, host calls become hooks, and the
// bridge carries the plug-in state, the session metadata, the undo history,
// bank loading and MIDI dispatch with learn.
//
// MIDI arrives on the audio thread. It only reads the published bindings,
// sets parameters and queues the rest (learn completion, special functions,
// taps) for the message thread, which drains the queue from a timer or from
// handlePendingMidiEvents. Host automation and gestures may come on any
// thread; off the message thread they touch no program or bank, and a change
// of a parameter flagged MessageThread reaches parameterValueChanged there.
//
// A host may make, prepare, restore and destroy an instance on any thread.
// The bridge's timer, and whatever else the application lets other threads
// call back into it, runs only through the callback gate: the most derived
// constructor opens it when the instance is whole, the most derived
// destructor closes it first thing, and preparation and state restores keep
// callbacks out while they run.
class AudioApplication : public juce::AudioProcessor,
                         public juce::AudioProcessorParameter::Listener,
                         public MidiLearnListener,
                         public MidiBindingChangeListener
{
public:
    // Receives (function name, message) while set; nothing is built otherwise.
    using TraceCallback = void (*)(const char* function, const char* message);
    static void setTraceCallback(TraceCallback callback) noexcept;

    // The edits of the current program: host-parameter gestures and metadata changes.
    class UndoRedoHandler : public AbstractUndoRedoHandler
    {
    public:
        explicit UndoRedoHandler(AudioApplication& owner) : owner(owner) {}
        // The parameter's value as the gesture began or ended.
        void beginGesture(int index, float startValue);
        void endGesture(int index, float endValue);
        void recordMetadataChange(const Variant& key, const Variant& oldValue, const Variant& newValue);
        // Gestures still open when the program they began on goes away.
        void discardOpenGestures() { openGestures.clear(); }

    protected:
        void applyUndo(const Action& action) override { apply(action, action.getUndoValue()); }
        void applyRedo(const Action& action) override { apply(action, action.getRedoValue()); }

    private:
        void apply(const Action& action, const Variant& value);

        AudioApplication& owner;
        HashMap<int32, Action> openGestures;
    };

    // Loads a bank folder away from the caller's thread into a bank set of its
    // own, which the message thread adopts once the thread has finished; nobody
    // else ever sees the set while it is being built.
    class AsyncProgramBanksLoaderThread : public juce::Thread
    {
    public:
        AsyncProgramBanksLoaderThread(AudioApplication& owner, const File& folder, const String& extension,
                                      const String& bankName, const Program& prototype, bool addDefaultBank);
        void run() override;
        bool hasFinished() const noexcept { return finished.load(std::memory_order_acquire); }

    private:
        friend class AudioApplication;
        AudioApplication& owner;
        File folder;
        String extension;
        String bankName;
        Program prototype;
        bool addDefaultBank;
        ProgramBankAggregator loaded;
        Result loadResult { true, "OK" };
        std::atomic<bool> finished { false };
    };

    // The standalone program's play head: a tempo and nothing else.
    class StandaloneBasicAudioPlayHead : public juce::AudioPlayHead,
                                         public Singleton<StandaloneBasicAudioPlayHead>,
                                         private Uncopyable
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
        bool canControlTransport() override { return false; }
        void transportPlay(bool) override {}
        void transportRecord(bool) override {}
        void transportRewind() override {}
        // The message thread sets it while the audio thread reads it.
        void setBpm(double newBpm) noexcept { bpm.store(newBpm, std::memory_order_relaxed); }
        double getBpm() const noexcept { return bpm.load(std::memory_order_relaxed); }

    private:
        friend class Singleton<StandaloneBasicAudioPlayHead>;
        StandaloneBasicAudioPlayHead() = default;
        std::atomic<double> bpm { 120.0 };
    };

    // The part of the cached play-head position the editor shows, taken as one
    // consistent triple whatever the audio thread is writing at the time.
    struct PlayHeadTempo
    {
        bool hasPosition = false;
        bool hasTempo = false;
        double bpm = 0.0;
        bool operator==(const PlayHeadTempo&) const = default;
    };

    // A state is one program; a chunk larger than this is refused unread, as a
    // parsed document costs many times its size.
    static constexpr int maximumStateChunkBytes = 4 << 20;

    explicit AudioApplication(AudioApplicationDescriptor* descriptor);
    ~AudioApplication() override;

    // juce::AudioProcessor
    // Both clear what was playing, as reset() does: processing starts again from silence.
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    // The host stopped processing (a VST3 host's setProcessing(false), on its
    // audio thread): every signal state is cleared, nothing is allocated.
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    const juce::String getName() const override;

    // Program selection and metadata
    virtual const AudioApplicationDescriptor& getApplicationDescriptor() const = 0;
    virtual void setCurrentProgram(int programIndex, bool force);
    virtual void setCurrentBankAndProgram(int bankIndex, int programIndex, bool force);
    virtual void setCurrentBank(int bankIndex);
    virtual Variant getProgramMetadata(const String& key) const;
    virtual Result setProgramMetadata(const String& key, const Variant& value);
    virtual const Variant& getSessionMetadata(const String& key) const;
    virtual Result setSessionMetadata(const String& key, const Variant& value);
    virtual ProgramBankAggregator& getProgramBankAggregator() { return aggregator; }
    // What the last bank folder load left out (files that failed, empty banks,
    // second banks of a name), or "OK"; read it once the banks are loaded.
    const Result& getProgramBanksLoadResult() const noexcept { return bankLoadResult; }
    // Message thread: a background bank load has been started and its banks
    // are not adopted yet.
    bool isLoadingProgramBanks() const noexcept;
    virtual void resetApplication() { onReset(); }
    virtual juce::String getCloseWarningText() const { return {}; }
    virtual int registerParameters(const Program& prototype);
    virtual void loadProgramBanks(const File& folder, const String& extension, const String& bankName,
                                  const Program& prototype, bool addDefaultBank);
    virtual void loadProgramBanksAsync(const File& folder, const String& extension, const String& bankName,
                                       const Program& prototype, bool addDefaultBank);
    virtual void declareSessionMetadata(const String& key, const Variant& defaultValue);
    virtual void setMidiLearnHandler(MidiLearnHandler* handler);
    virtual void setProgramBankPersistenceManager(ProgramBankPersistenceManager* manager);
    virtual void setBackwardCompatibilityHandler(ProgramBackwardCompatibilityHandler* handler);
    // The installed handlers, owned by the application.
    ProgramBankPersistenceManager* getProgramBankPersistenceManager() const noexcept { return persistenceManager.get(); }
    ProgramBackwardCompatibilityHandler* getBackwardCompatibilityHandler() const noexcept
    {
        return compatibilityHandler.get();
    }
    virtual Result applyProgramMetadata(const String& key, const Variant& value);
    virtual void updateBanksToLatestVersion();
    virtual void reloadCurrentProgram();
    virtual void loadProgram(const Program& program);
    virtual juce::Optional<juce::AudioPlayHead::PositionInfo> getPlayHeadPosition();
    // Any thread: what the audio thread last published of the cached position.
    PlayHeadTempo getPlayHeadTempo() const noexcept;

    // MIDI: learn requests and dispatch
    void startMidiLearn(int32 scope, int32 target, float min, float max, const Variant& data, bool tap,
                        const MidiMessageId* toReplace);
    void onMidiLearnRequest(int32 scope, const MidiLearnRequest& request) override;
    // Audio thread: the learn completes on the message thread.
    void processMidiLearn(const juce::MidiMessage& message, bool stopAfterLearning);
    void cancelMidiLearn();
    bool isMidiLearning() const noexcept { return midiLearnHandler != nullptr && midiLearnHandler->isLearning(); }
    virtual void handleMidiMessage(const juce::MidiMessage& message);
    virtual void onMidiMessageSpecialBinding(const MidiBinding& binding);
    virtual void onMidiMessageTap(const MidiBinding& binding);
    // Message thread: completes queued learns, performs special functions and
    // taps, and applies the parameter changes and gestures other threads left.
    void handlePendingMidiEvents();
    // Message thread: adopts the banks of a finished background load, carries the
    // current or the host's pending program over and runs the banks-loaded hook.
    // False while nothing is waiting. The bridge's timer calls it.
    bool adoptLoadedBanks();
    // Message thread: copies into the current program the host-parameter values
    // that other threads (MIDI, automation) changed. The bridge's timer calls it,
    // and a state save does first.
    void syncParameterValuesFromHost();
    MidiLearnHandler* getMidiLearnHandler() noexcept { return midiLearnHandler.get(); }

    void onPresetMidiBindingChanged(MidiBindingChangeBroadcaster* broadcaster, const MidiBinding& binding,
                                    MidiBindingChangeType::Value change) override;
    void onGlobalMidiBindingChanged(MidiBindingChangeBroadcaster*, const MidiBinding&,
                                    MidiBindingChangeType::Value) override
    {
    }

    // juce::AudioProcessorParameter::Listener
    void parameterValueChanged(int parameterIndex, float newValue) override;
    // Any thread: off the message thread the gesture waits there, with the
    // value it began or ended at, for handlePendingMidiEvents.
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    virtual Result handleEvent(const Event& event);

    UndoRedoHandler& getUndoRedoHandler() noexcept { return undoRedoHandler; }

    // What callbacks from other threads pass through; a posted call keeps a copy.
    const std::shared_ptr<CallbackGate>& getCallbackGate() const noexcept { return callbackGate; }

    /** The message thread's own work on what the deferred handlers touch (a
        program, bank or model change, an edit): an offline render's audio
        thread runs the handlers only while no such work is under way, and
        this work waits for a run in progress, which never waits for the host
        nor for the message thread. Re-entrant; taken before the state lock.
        Elsewhere it does nothing: a host thread's restore keeps the handlers
        out through the gate, and must not wait for the message thread. */
    class MessageThreadWork
    {
    public:
        explicit MessageThreadWork(const AudioApplication& application) : MessageThreadWork(&application) {}
        // Nothing to keep out without an application.
        explicit MessageThreadWork(const AudioApplication* application)
        {
            if (application != nullptr && application->isMessageThread())
                lock = std::unique_lock<std::recursive_mutex>(application->messageWork);
        }
        // Inside JUCE's parameter listener lock, which the work may take in
        // turn: never waits, and tells whether it got in.
        MessageThreadWork(const AudioApplication& application, std::try_to_lock_t)
            : lock(application.messageWork, std::try_to_lock)
        {
        }
        bool isInside() const noexcept { return lock.owns_lock(); }

    private:
        std::unique_lock<std::recursive_mutex> lock;
    };

    /** Sets a host parameter and tells the host. Inside a callback's pass or
        the lifecycle work (a state restore) the host hears of it from the
        timer's next tick, with the gate let go (see CallbackGate); the value
        and its handler take effect at once either way. */
    void setParameterNotifyingHost(int32 index, float value);

    /** The bridge's timer tick as the message thread runs it: under the
        gate's pass the deferred work, then, with the pass let go and the gate
        still open, what the host must hear of it. Returns at once while the
        gate is closed or busy. */
    void runTimerTick();

protected:
    // The most derived constructor's last step: from here on the bridge's
    // timer (and the application's own callbacks) may run.
    void openCallbacks();
    // The most derived destructor's first step: returns once no callback is
    // inside the instance, and none can start. Called again by the bridge's
    // own destructor, where it does nothing more.
    void closeCallbacks();

    virtual void parameterChanged(int index, float value) {}
    virtual Result validateProgramMetadata(const String& key, const Variant& value) { return Result(true, "OK"); }
    virtual Result validateSessionMetadata(const String& key, const Variant& value) { return Result(true, "OK"); }
    virtual void programMetadataChanged(const String& key, const Variant& value) {}
    virtual void sessionMetadataChanged(const String& key, const Variant& value) {}
    virtual void onBeforeStateSave() {}
    virtual void onCurrentStateProvided() {}
    virtual void currentProgramChanged() {}
    virtual void onReset() {}
    virtual void sampleRateChanged(float sampleRate) {}
    virtual void blockSizeChanged(int blockSize) {}
    virtual void programBanksLoaded() {}
    virtual void onReleaseResources() {}
    virtual void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    // Told when an automatic save of the global MIDI bindings fails.
    virtual void globalMidiBindingsSaveFailed(const Result& result) {}
    // Message thread: taps of a "Tap Tempo" binding completed a series, giving this tempo.
    virtual void midiTapTempoChanged(double bpm) {}
    // The monotonic clock that stamps MIDI taps on the audio thread.
    virtual int64 midiClockMilliseconds() const noexcept { return TapTempo::nowMs(); }

    // For a product whose state needs more than the pass-through form.
    void setStateEncryptor(AudioApplicationStateEncryptor* encryptor);

    // Lock-free, unlike JUCE's own test, which takes a mutex: the audio thread asks it.
    bool isMessageThread() const noexcept
    {
        return juce::Thread::getCurrentThreadId() == messageThreadId.load(std::memory_order_acquire);
    }
    // The message thread, or an offline render's audio thread while it runs
    // the deferred handlers: the thread where a change runs its handler.
    bool runsHandlersHere() const noexcept
    {
        const juce::Thread::ThreadID here = juce::Thread::getCurrentThreadId();
        return here == messageThreadId.load(std::memory_order_acquire)
               || here == handlerThreadId.load(std::memory_order_acquire);
    }

    /** Audio thread of an offline render, before a block: runs here what the
        timer would run later (MIDI special functions and taps, the handlers
        of changes made before the block, and deferredWorkHere), so that the
        block hears them from its first frame; the host hears of them from the
        timer. Waits for a timer tick in flight, never for the message thread
        or the host: while a preparation, a restore or the message thread's
        own work holds what the handlers touch, the changes stay pending for
        the next call. May lock and allocate. */
    void runDeferredWorkHere();
    // Runs the given handlers on this thread as the message thread would,
    // once no timer tick is inside; false, running nothing, while the
    // lifecycle work, the message thread's own work or the state lock is
    // held elsewhere.
    bool runHandlersHere(const std::function<void()>& handlers);
    // Under runDeferredWorkHere's pass: the application's own deferred work.
    virtual void deferredWorkHere() {}
    // True on the thread that is telling the host of changes already handled.
    bool isTellingHost() const noexcept;
    // A change whose handler cannot run here and now: the host parameter
    // keeps the value, and the handler runs on the message thread or before
    // the next offline block, once, with the latest value.
    void leaveChangeForLater(int parameterIndex, float newValue);
    // Message thread: true while a change made on another thread reaches
    // parameterValueChanged; what the program held before it is gone by then.
    bool isDeliveringDeferredChange() const noexcept { return deliveringDeferredChange; }

    // Audio thread: keeps the position in cachedPosition and publishes its tempo
    // for other threads, which must read it through getPlayHeadTempo.
    void setCachedPosition(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;

    // Read and written by the audio thread only.
    juce::Optional<juce::AudioPlayHead::PositionInfo> cachedPosition;

private:
    friend class UndoRedoHandler;
    friend class AsyncProgramBanksLoaderThread;

    static bool isTracing() noexcept;
    static void trace(const char* function, const String& message);

    int loadBankFiles(const File& folder, const String& extension, const Program& prototype,
                      ProgramBankAggregator& banks, Result& result);
    void updateBanksToLatestVersion(ProgramBankAggregator& banks);
    bool hasCurrentProgram() const;
    // The value the host parameter holds; what the audio thread reads instead of the program.
    bool getHostParameterValue(int32 index, float& value) const;
    Program& currentProgram();
    void setHostParameter(int32 index, float value);
    void performSpecialFunction(const MidiDeferredEvent& event);
    void performTap(const MidiDeferredEvent& event);
    bool applyStateText(const String& text);
    bool handlesOnMessageThread(int32 index) const noexcept
    {
        return index >= 0 && index < numParameterFlags && handlerOnMessageThread[index];
    }
    // Any thread, lock-free: leaves a change of a parameter handled on the message thread for it.
    void deferParameterChange(int32 index, bool notifyHost) noexcept;
    // Message thread: runs the handlers that changes on other threads left
    // pending, in the order of their first change, each once with its latest value.
    void applyDeferredParameterChanges();
    // Message thread: the gestures other threads left, in the order they came.
    void applyPendingGestures();
    // The bridge's timer: MIDI work, finished bank loads, values other threads left.
    void tick();
    // What changes handled under a pass still owe the host, each once, in order.
    void queueHostNotice(int32 index);
    // Moves the notices owed to the end of `into`.
    void takeHostNotices(std::vector<int32>& into);
    // With the pass let go: tells the host of the changes in `notices`, while
    // the gate stays open. Touches nothing of the instance once it has gone.
    static void tellHost(const std::shared_ptr<CallbackGate>& gate, AudioApplication& application,
                         std::vector<int32>& notices);

    std::shared_ptr<CallbackGate> callbackGate = std::make_shared<CallbackGate>();
    std::unique_ptr<GatedTimer> pump;
    AudioApplicationDescriptor* descriptor;
    ProgramBankAggregator aggregator;
    Result bankLoadResult { true, "OK" };
    UndoRedoHandler undoRedoHandler;
    std::unique_ptr<ProgramBackwardCompatibilityHandler> compatibilityHandler;
    std::unique_ptr<ProgramBankPersistenceManager> persistenceManager;
    std::unique_ptr<MidiLearnHandler> midiLearnHandler;
    HashMap<String, Variant> sessionMetadata;
    bool stateReloadEnabled = true;
    std::unique_ptr<AudioApplicationStateEncryptor> stateEncryptor;
    std::unique_ptr<AsyncProgramBanksLoaderThread> bankLoaderThread;
    std::unique_ptr<Program> pendingStateProgram;
    // Raised by threads other than the message thread when a host parameter
    // changed; the message thread copies those values into the program.
    std::unique_ptr<std::atomic<bool>[]> parameterChangedElsewhere;
    int32 numParameterFlags = 0;
    // Parameters whose handler must run on the message thread, and for each
    // one changed elsewhere the order of its first change since it was last
    // handled (0: none pending).
    std::unique_ptr<bool[]> handlerOnMessageThread;
    std::unique_ptr<std::atomic<uint64>[]> handlerPendingSince;
    // Set when MIDI stored the value without telling the host.
    std::unique_ptr<std::atomic<bool>[]> hostNotificationPending;
    std::atomic<uint64> changeCount { 0 };
    // Message thread: set while the host is told of a change whose handler already ran.
    bool notifyingHostOnly = false;
    bool deliveringDeferredChange = false;
    // A gesture from another thread, as it stood then; one of a program since
    // replaced is dropped.
    struct PendingGesture
    {
        int32 index = -1;
        bool starting = false;
        float value = 0.0f;
        uint32 program = 0;
    };
    MultiProducerQueue<PendingGesture, 256> pendingGestures;
    // Counts the programs reloaded, so that gestures know which one they began on.
    std::atomic<uint32> programGeneration { 0 };
    // Taken at construction on the message thread, and by every timer callback.
    std::atomic<juce::Thread::ThreadID> messageThreadId { nullptr };
    CriticalSection stateLock;
    mutable std::recursive_mutex messageWork;
    // The offline audio thread while it runs the deferred handlers.
    std::atomic<juce::Thread::ThreadID> handlerThreadId { nullptr };
    // Host notices owed, in order, one flag a parameter: a pass, a restore's
    // Hold and a state save on the message thread add to them.
    std::mutex noticeLock;
    std::vector<int32> hostNotices;
    std::unique_ptr<bool[]> hostNoticeQueued;
    // The message thread's, while a tick tells the host.
    std::vector<int32> tickNotices;
    MidiDeferredEventQueue midiEvents;
    // The published tempo, under a sequence count that is odd while a write is under way.
    std::atomic<uint32> playHeadSequence { 0 };
    std::atomic<bool> publishedHasPosition { false };
    std::atomic<bool> publishedHasTempo { false };
    std::atomic<double> publishedBpm { 0.0 };
    TapTempoHistory tapHistory;
    // Taps of the "Tap Tempo" special function, as the editor's tap button counts them.
    TapTempo midiTapTempo { 3, TapTempoHistory::maximumIntervalMilliseconds, 2.0, 960.0 };
};
} // namespace Corvane::juce_ext
