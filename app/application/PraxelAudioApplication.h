#pragma once

#include "app/application/SharedEditorObjects.h"
#include "app/controller/PraxelController.h"
#include "app/processor/PraxelAudioProcessor.h"
#include "core/messages/MessageBroadcaster.h"
#include "dsp/gate/NoiseGate.h"
#include "dsp/metronome/Metronome.h"
#include "dsp/transposer/Transposer.h"
#include "dsp/tuner/GuitarTuner.h"
#include "framework/binders/ParameterBinder.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/processors/InputLevelSource.h"
#include "framework/processors/PeakDetector.h"
#include "framework/processors/PeakHolder.h"
#include "framework/processors/SynchronizedSpecializedAudioProcessorStereoWrapper.h"
#include "looper/VorloAudioProcessor.h"

#include <atomic>
#include <functional>

class PraxelMainEditorPeer;

/** The product's processor: the units around the module slots (tuner, gates,
    metronome, transposers, meters), the top processor with the slots, the slot
    controller, the looper and the parameter binder, put together once. Tells
    its listeners of its events with messages of types 0 to 11 (sender
    "PraxelAudioApplication"), delivered on the sending thread. */
class PraxelAudioApplication : public Corvane::juce_ext::AudioApplication,
                               public Corvane::MessageBroadcaster,
                               public juce::ActionListener,
                               public Corvane::InputLevelSource
{
public:
    static constexpr const char* senderName = "PraxelAudioApplication";

    enum MessageType
    {
        programReloadedMessage = 0,
        beforeStateSaveMessage = 1,
        stateProvidedMessage = 2,
        sampleRateMessage = 3,
        blockSizeMessage = 4,
        tempoMessage = 5,
        resetMessage = 6,
        parameterMessage = 7,
        metadataMessage = 8,
        tunerToggleMessage = 9,
        metronomeToggleMessage = 10,
        banksLoadedMessage = 11
    };

    // Payload of message 7.
    struct ParameterMessage
    {
        Corvane::int32 index = 0;
        float value = 0.0f;
    };

    // Payload of message 8.
    struct MetadataMessage
    {
        const Corvane::String* key = nullptr;
        const Corvane::Variant* value = nullptr;
    };

    using Wrapper = Corvane::SynchronizedSpecializedAudioProcessorStereoWrapper<double>;

    // The block the application's own buffers run in before any preparation,
    // and the longest piece a host block is processed in: what moves once per
    // piece (smoothing, fades, published settings) moves at least this often
    // whatever the host's buffer.
    static constexpr int defaultBlockSize = 512;
    static constexpr float meterReleaseMilliseconds = 200.0f;
    static const char* getCloseWarningMessage() noexcept;

    /** Makes the editor the host asks for. Until the product's own window
        exists, a generic parameter editor stands in; a factory set here builds
        the real one and is handed to the controller. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(PraxelAudioApplication&, PraxelMainEditorPeer*&)>;
    static void setEditorFactory(EditorFactory factory);

    PraxelAudioApplication();
    ~PraxelAudioApplication() override;

    // What the editors of every instance in the process share; it ends with the last instance.
    SharedEditorObjects& getSharedEditorObjects() noexcept { return *sharedEditorObjects; }

    // The application's own listeners (juce::AudioProcessor has listeners of its own).
    Corvane::MessageBroadcaster& getBroadcaster() noexcept { return *this; }

    // juce::AudioProcessor
    // Both leave the cabinets settled: the first block after them plays what
    // was set (a grid, a microphone move) without waiting for a rebuild. A
    // state restored before any preparation is settled by the preparation.
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Bridge
    const Corvane::AudioApplicationDescriptor& getApplicationDescriptor() const override;
    juce::String getCloseWarningText() const override;
    void reloadCurrentProgram() override;
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void onMidiMessageSpecialBinding(const Corvane::MidiBinding& binding) override;

    // juce::ActionListener: the looper's news, delivered through the callback
    // gate. The looper reaches it through its news sink, never as a JUCE
    // listener, which JUCE would read outside the gate.
    void actionListenerCallback(const juce::String& message) override;

    // Corvane::InputLevelSource
    Corvane::PeakHolder<float>& getInputPeakHolder() noexcept override { return inputPeakHolder; }
    const Corvane::PeakDetector<float>& getInputMeter() const noexcept override { return inputMeterLeft; }

    /** Sets every sample that is not finite to 0 when the channel's float sum is
        not finite (which finite samples can also cause); true then. */
    static bool guardNonFinite(float* channel, int frames) noexcept;

    /** Audio thread: the play head's tempo changed; the units get it on the message thread. */
    void onBpmChange(float bpm) noexcept;
    /** Message thread: runs the tempo changes and special functions the audio
        thread left, and reports a changed latency to the host. The timer runs
        the work under the callback gate's pass and the report after it. */
    void handleDeferredWork();
    /** Reports the chain's latency for the route in force to the host when it
        differs from the last report (routing, slot modules, oversampling, rate). */
    void refreshLatency();
    // Records of special functions dropped because the ring was full.
    int getDroppedDeferredRecords() const noexcept { return droppedRecords.load(std::memory_order_relaxed); }

    bool isParameterBroadcastEnabled() const noexcept { return parameterBroadcastEnabled.load(); }
    void setParameterBroadcastEnabled(bool enabled) noexcept { parameterBroadcastEnabled.store(enabled); }
    // A Praxel::Routing value.
    int getRoutingMode() const noexcept { return routingMode.load(std::memory_order_relaxed); }
    float getInputGain() const noexcept { return inputGain.load(std::memory_order_relaxed); }
    float getOutputGain() const noexcept { return outputGain.load(std::memory_order_relaxed); }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize.load(std::memory_order_relaxed); }

    // The units, reached by the editor, its views and the controller.
    std::atomic<float> inputGain { 2.0f };
    std::atomic<float> outputGain { 1.0f };
    std::atomic<int> routingMode { Praxel::Routing::mono };
    Corvane::PeakHolder<float> inputPeakHolder;
    Corvane::GuitarTuner tuner;
    Corvane::NoiseGate gateLeft;
    Corvane::NoiseGate gateRight;
    Corvane::Metronome metronome;
    Wrapper inputTransposer;
    Wrapper outputTransposer;
    Corvane::PeakDetector<float> inputMeterLeft;
    Corvane::PeakDetector<float> inputMeterRight;
    Corvane::PeakDetector<float> outputMeterLeft;
    Corvane::PeakDetector<float> outputMeterRight;
    PraxelController controller;
    PraxelAudioProcessor topProcessor;
    VorloAudioProcessor looper;
    Corvane::ParameterBinder parameterBinder;

protected:
    void parameterChanged(int index, float value) override;
    Corvane::Result validateProgramMetadata(const Corvane::String& key, const Corvane::Variant& value) override;
    Corvane::Result validateSessionMetadata(const Corvane::String& key, const Corvane::Variant& value) override;
    void programMetadataChanged(const Corvane::String& key, const Corvane::Variant& value) override;
    void sessionMetadataChanged(const Corvane::String& key, const Corvane::Variant& value) override;
    void onBeforeStateSave() override;
    void onCurrentStateProvided() override;
    void onReset() override;
    void sampleRateChanged(float sampleRate) override;
    void blockSizeChanged(int blockSize) override;
    void programBanksLoaded() override;
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void midiTapTempoChanged(double bpm) override;
    // Offline, on the audio thread before a block: the host's tempo.
    void deferredWorkHere() override;

private:
    // Work the audio thread leaves for the message thread, as plain records.
    struct DeferredRecord
    {
        enum Kind : int
        {
            tunerToggle,
            metronomeToggle
        };
        Kind kind = tunerToggle;
    };

    class DeferredRing
    {
    public:
        static constexpr unsigned capacity = 64;
        bool push(const DeferredRecord& record) noexcept;
        bool pop(DeferredRecord& record) noexcept;

    private:
        DeferredRecord records[capacity];
        std::atomic<unsigned> writeIndex { 0 };
        std::atomic<unsigned> readIndex { 0 };
    };

    // The looper's action messages, heard only through the callback gate.
    static void deliverLooperNews(const std::shared_ptr<Corvane::CallbackGate>& gate,
                                  PraxelAudioApplication* application, const juce::String& message);
    // The tempo the play head left: to the top processor, the metronome and the looper.
    void applyPendingTempo();
    // Under the pass: the latency the route has now; told to the host after it.
    int currentLatencySamples() const;
    // Tells the host of the latency when it differs from the last report.
    void reportLatency(int samples);
    void handleLooperNews(const juce::String& message);
    static Wrapper::Instance* makeTransposer();
    void broadcast(int type, const void* payload = nullptr);
    void configureUnits();
    static void installLookAndFeel();
    void processChunk(float* channel0, float* channel1, int frames, int mode, int outputs) noexcept;
    void setStandaloneTempo(double bpm);
    static bool isStandalone();

    std::atomic<bool> parameterBroadcastEnabled { false };
    std::atomic<int> preparedBlockSize { defaultBlockSize };
    // The main output's channels as the last preparation found them.
    std::atomic<int> preparedOutputChannels { 2 };
    // Between a preparation and the next release.
    std::atomic<bool> prepared { false };
    DeferredRing deferredRing;
    std::atomic<int> droppedRecords { 0 };
    std::atomic<float> pendingTempo { 0.0f };
    std::atomic<bool> tempoPending { false };
    // The latency the last tick found, for the host to hear once the pass is let go.
    std::atomic<int> latencyFound { 0 };
    // Runs the deferred work on the message thread, through the callback gate.
    Corvane::juce_ext::GatedTimer deferredWork {
        getCallbackGate(),
        [this] { applyDeferredWorkUnderPass(); },
        [this] { reportLatency(latencyFound.load(std::memory_order_relaxed)); }};
    void applyDeferredWorkUnderPass();
    // Audio thread: the chain gave non-finite samples before the looper stage.
    bool chunkWasNonFinite = false;
    // Audio thread: whether the cabinets rebuild on it (an offline render).
    bool rebuildsOnAudioThread = false;
    juce::SharedResourcePointer<SharedEditorObjects> sharedEditorObjects;
};
