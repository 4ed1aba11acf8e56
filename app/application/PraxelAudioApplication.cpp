/*
 * Connects the host, the message thread and the amplifier's audio chain. A block goes through
 * MIDI, tempo and routing, then in short pieces through gain, tuner, transposer, gate, top
 * processor, looper and metronome. Settings arrive as parameters or metadata and reach the chain
 * through atomics or the units' own setters. MIDI toggles and tempo changes noted during a block
 * travel the other way, through a ring and a flag, and are applied by deferred work; offline, the
 * block applies the tempo itself. Construction opens the callbacks once everything is wired, and
 * destruction closes them first.
 */
#include "app/application/PraxelAudioApplication.h"

#include "app/controller/PraxelEditorPeers.h"
#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelPrototypeProgram.h"
#include "app/declarations/PraxelSessionMetadata.h"
#include "app/declarations/PraxelText.h"
#include "app/presets/PraxelFactoryBank.h"
#include "cabinet/manager/PraxelCabinetManager.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "framework/programs/PraxelBackwardCompatibilityHandler.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
using Corvane::Result;
using Corvane::String;
using Corvane::Variant;
namespace Text = Praxel::Text;

constexpr int deferredWorkIntervalMilliseconds = 10;
// Bounds for a tempo taken from metadata, the looper's lock or MIDI taps. The tempo a play head
// reports is not held to them.
constexpr double minimumBpm = 2.0;
constexpr double maximumBpm = 960.0;

Result ok()
{
    return Result(true, "OK", 0);
}

Result failure(const char* text)
{
    return Result(false, text, 0);
}

bool is(const String& key, const char* name)
{
    return key == String(name);
}

// Text that matches neither of the two names gives mono, so a caller that wants to keep the
// present route must filter the value first.
Praxel::Routing::Value routingFromText(const Variant& value)
{
    const String text = value.getString();
    if (text == String(Text::routingMonoStereo))
        return Praxel::Routing::monoToStereo;
    if (text == String(Text::routingStereo))
        return Praxel::Routing::stereo;
    return Praxel::Routing::mono;
}

double clampBpm(double bpm)
{
    // Caught first because std::clamp hands NaN back unchanged, both its comparisons being false.
    // Infinity needs no such care: it becomes 960, as 1000 does, and 0 becomes 2.
    if (std::isnan(bpm))
        return minimumBpm;
    return std::clamp(bpm, minimumBpm, maximumBpm);
}

// A tempo the play head reports: none, non-finite or not positive is 120.
double usableBpm(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    if (! position.hasValue())
        return 120.0;
    const juce::Optional<double> bpm = position->getBpm();
    if (! bpm.hasValue() || ! std::isfinite(*bpm) || *bpm <= 0.0)
        return 120.0;
    return *bpm;
}

// A function-local static is built on first use, so a factory registered during another unit's
// static initialisation finds the lock ready.
std::mutex& editorFactoryLock()
{
    static std::mutex lock;
    return lock;
}

// Touch it only while editorFactoryLock is held; createEditor copies it out and calls the copy
// unlocked.
PraxelAudioApplication::EditorFactory& editorFactory()
{
    static PraxelAudioApplication::EditorFactory factory;
    return factory;
}

// Attack and decay are given in the units of their ranges, so the ranges are set before the
// values. Storing the defaults comes last, so that they hold exactly these settings.
void applyGateSettings(Corvane::NoiseGate& gate)
{
    gate.setParameterRange(Corvane::NoiseGate::thresholdParameter, Corvane::ParameterRange(-90.0f, 0.0f));
    gate.setParameterRange(Corvane::NoiseGate::attackParameter, Corvane::ParameterRange(0.01f, 50.0f));
    gate.setParameterRange(Corvane::NoiseGate::decayParameter, Corvane::ParameterRange(1.0f, 200.0f));
    gate.setParameterValue(Corvane::NoiseGate::thresholdParameter, 0.0f);
    gate.setParameterRealValue(Corvane::NoiseGate::attackParameter, 5.0f);
    gate.setParameterRealValue(Corvane::NoiseGate::decayParameter, 10.0f);
    gate.storeCurrentAsDefault();
}

void multiply(float* samples, int frames, float gain) noexcept
{
    for (int i = 0; i < frames; ++i)
        samples[i] *= gain;
}
} // namespace

// Deferred work ring -----------------------------------------------------------

bool PraxelAudioApplication::DeferredRing::push(const DeferredRecord& record) noexcept
{
    // Both counters run on unreduced and only the slot is taken modulo capacity. Unsigned
    // subtraction gives the fill even across a wrap: with 32 bits, head 2 and tail 4294967294 give
    // 4. The relaxed load of the own index needs a single pushing thread.
    const unsigned head = writeIndex.load(std::memory_order_relaxed);
    // The acquire pairs with pop's release, so a slot counted as free has already been read out. A
    // full ring refuses the record instead of waiting.
    if (head - readIndex.load(std::memory_order_acquire) >= capacity)
        return false;
    records[head % capacity] = record;
    // Published after the record is written: a consumer that sees the new index also sees the
    // record.
    writeIndex.store(head + 1, std::memory_order_release);
    return true;
}

bool PraxelAudioApplication::DeferredRing::pop(DeferredRecord& record) noexcept
{
    // The mirror of push, for a single consuming thread. Equal counters mean the ring is empty,
    // and the caller's record is then left untouched.
    const unsigned tail = readIndex.load(std::memory_order_relaxed);
    if (tail == writeIndex.load(std::memory_order_acquire))
        return false;
    record = records[tail % capacity];
    // Released after the copy; in the other order push could overwrite the slot while it is still
    // being read.
    readIndex.store(tail + 1, std::memory_order_release);
    return true;
}

// Construction ------------------------------------------------------------------

const char* PraxelAudioApplication::getCloseWarningMessage() noexcept
{
    return "Your Looper/Multitrack Recorder project has unsaved settings that will be lost if you don't save "
           "them.\n\nAre you sure you want to quit the application?";
}

// The factory serves the whole process: later createEditor calls of every instance use it. An
// empty one brings back JUCE's generic editor.
void PraxelAudioApplication::setEditorFactory(EditorFactory factory)
{
    const std::lock_guard<std::mutex> hold(editorFactoryLock());
    editorFactory() = std::move(factory);
}

// Returns an owning raw pointer; the constructor puts each one into a unique_ptr at once.
PraxelAudioApplication::Wrapper::Instance* PraxelAudioApplication::makeTransposer()
{
    return new Corvane::Transposer("Transposer", 44100.0f);
}

// The units start at 44100 Hz so that they have a working rate until sampleRateChanged passes on
// the host's. In the body the order counts: units are configured and parameters bound and
// registered before the banks load, and the current program is reloaded into the finished chain.
PraxelAudioApplication::PraxelAudioApplication()
    : AudioApplication(const_cast<PluginProperties*>(&PluginProperties::getInstance())),
      tuner("Guitar Tuner", 44100.0f),
      gateLeft("Noise Gate", 44100.0f),
      gateRight("Noise Gate", 44100.0f),
      metronome("Metronome", 44100.0f),
      inputTransposer(std::unique_ptr<Wrapper::Instance>(makeTransposer()),
                      std::unique_ptr<Wrapper::Instance>(makeTransposer()), true),
      outputTransposer(std::unique_ptr<Wrapper::Instance>(makeTransposer()),
                       std::unique_ptr<Wrapper::Instance>(makeTransposer()), true),
      topProcessor(PraxelCabinetManager::getInstance(), 44100.0f)
{
    for (Corvane::PeakDetector<float>* meter : {&inputMeterLeft, &inputMeterRight, &outputMeterLeft, &outputMeterRight})
    {
        meter->setSampleRate(44100.0f);
        meter->setValue(0.0f);
    }

    installLookAndFeel();

    // A standalone program has no host to supply a play head. This shared one takes its tempo from
    // setStandaloneTempo and gives it back to process.
    if (isStandalone())
        setPlayHead(&StandaloneBasicAudioPlayHead::getInstance());

    setBackwardCompatibilityHandler(new PraxelBackwardCompatibilityHandler());

    configureUnits();

    // parameterChanged finds a top processor parameter through these bindings, so they must exist
    // before the current program is reloaded below.
    PraxelHostParameters::bindTopProcessorParameters(parameterBinder);

    {
        // Registration, the banks and MIDI learn all work from this one prototype, so they agree
        // on the parameter list. It is flagged before any of them sees it, because the MIDI learn
        // handler gets a copy that later edits would not reach.
        Corvane::Program prototype = PraxelPrototypeProgram::create();
        PraxelHostParameters::flagMessageThreadHandlers(prototype);
        registerParameters(prototype);
        PraxelFactoryBank::loadBanks(*this, PluginProperties::getPresetsFolder(), prototype);
        setMidiLearnHandler(new Corvane::MidiLearnHandler(Corvane::Program(prototype),
                                                         PluginProperties::getGlobalMidiBindingsFile(),
                                                         Text::midiBindings));
    }
    PraxelSessionMetadata::declare(*this);
    updateBanksToLatestVersion();

    controller.setApplication(this);
    controller.setProcessor(&topProcessor);
    // The looper's news comes through the gate alone: a JUCE listener would
    // be read outside it while another thread destroys the instance.
    looper.setNewsSink([this, gate = std::weak_ptr<Corvane::CallbackGate>(getCallbackGate())](
                                              const juce::String& message) {
        // The sink holds the gate weakly and so does not prolong its life. The posted call holds
        // it strongly, since it may run after the application has gone and must still be able to
        // ask the gate.
        if (const std::shared_ptr<Corvane::CallbackGate> held = gate.lock(); held != nullptr && held->isOpen())
            juce::MessageManager::callAsync([held, this, message] { deliverLooperNews(held, this, message); });
    });
    // Runs while the callbacks are still closed, so the units hold the program's settings before a
    // timer can act on them.
    reloadCurrentProgram();

    // Whole now: the timers and listeners may call in.
    openCallbacks();
    deferredWork.start(deferredWorkIntervalMilliseconds);
}

void PraxelAudioApplication::installLookAndFeel()
{
    // Every construction makes it the default again: another product in the
    // process may have set its own meanwhile. JUCE's desktop belongs to the
    // message thread. An instance built on a host's own thread leaves it to
    // createEditor there: a call posted from here would set the default while
    // this thread still builds the module editors that read it.
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    // With no message manager yet, there is no message thread to collide with, so the default is
    // set directly. The other branch only touches the singleton and leaves the desktop's default
    // alone.
    if (messages == nullptr || messages->currentThreadHasLockedMessageManager())
        juce::LookAndFeel::setDefaultLookAndFeel(&PraxelLookAndFeel::getInstance());
    else
        PraxelLookAndFeel::getInstance();
}

void PraxelAudioApplication::configureUnits()
{
    // Off is stored as the default too, so that going back to defaults does not start the click.
    metronome.setParameterValue(Corvane::Metronome::statusParameter, 0.0f);
    metronome.storeCurrentAsDefault();
    applyGateSettings(gateLeft);
    applyGateSettings(gateRight);

    for (Corvane::PeakDetector<float>* meter : {&inputMeterLeft, &inputMeterRight, &outputMeterLeft, &outputMeterRight})
        meter->setReleaseTime(meterReleaseMilliseconds);

    // Blocks before any preparation run in pieces of the default size, not as silence.
    for (Corvane::AudioProcessor* unit : std::initializer_list<Corvane::AudioProcessor*> {
             &tuner, &metronome, &gateLeft, &gateRight, &inputTransposer, &outputTransposer, &topProcessor})
        unit->setBlockSize(defaultBlockSize);
    looper.setMaximumBlockSize(defaultBlockSize);
}

PraxelAudioApplication::~PraxelAudioApplication()
{
    // Nothing the audio thread or the message thread left may run from here
    // on, whichever thread the host destroys the instance on.
    closeCallbacks();
    deferredWork.stop();
    // The controller is detached from the editor peer and its preset manager while the members of
    // this object are still alive.
    controller.setEditor(nullptr);
    controller.setPresetManager(nullptr);
}

bool PraxelAudioApplication::isStandalone()
{
    return juce::JUCEApplicationBase::isStandaloneApp();
}

const Corvane::AudioApplicationDescriptor& PraxelAudioApplication::getApplicationDescriptor() const
{
    return PluginProperties::getInstance();
}

bool PraxelAudioApplication::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // Stereo in with mono out is refused because no route folds two channels into one. A disabled
    // bus matches none of the three pairs either.
    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}

// The payload is often the address of a caller's local, valid just for this call: a listener must
// copy whatever it wants to keep.
void PraxelAudioApplication::broadcast(int type, const void* payload)
{
    sendMessage(Corvane::Message {type, senderName, payload});
}

// Parameter and metadata hooks -----------------------------------------------------

void PraxelAudioApplication::parameterValueChanged(int parameterIndex, float newValue)
{
    // Host automation arrives on the audio thread, where the banks and the
    // slots may be changing on the message thread: the bridge hands the change
    // to the message thread, which comes back here with it.
    if (isTellingHost())
        return;
    if (! runsHandlersHere())
    {
        AudioApplication::parameterValueChanged(parameterIndex, newValue);
        return;
    }
    // Called inside JUCE's listener lock: while an offline audio thread runs
    // the handlers, this change waits for the next run instead.
    const MessageThreadWork work(*this, std::try_to_lock);
    if (! work.isInside())
    {
        leaveChangeForLater(parameterIndex, newValue);
        return;
    }
    // Nothing is broadcast while the controller itself is publishing on this thread, so its own
    // change does not come back to it as a message.
    if (parameterBroadcastEnabled.load() && ! PraxelController::isPublishingOnThisThread())
    {
        Corvane::ProgramBankAggregator& aggregator = getProgramBankAggregator();
        // A change made elsewhere may have been copied into the program already.
        bool differs = true;
        // A deferred change is announced without comparing, since the program may hold its value
        // by now. Any other change is compared: if the program already has 0.5 and 0.5 arrives, no
        // message goes out, though the base class still gets the value.
        if (! isDeliveringDeferredChange() && aggregator.hasCurrentBank()
            && aggregator.getCurrentBank().hasCurrentProgram())
        {
            // An index the program does not have leaves differs true. The test below is a negated
            // ==, so NaN also counts as a difference.
            const Corvane::Program& program = aggregator.getCurrentBank().getCurrentProgram();
            if (program.isValidIndex(parameterIndex))
                differs = ! (program.getParameterValue(parameterIndex) == newValue);
        }
        if (differs)
        {
            const ParameterMessage payload {parameterIndex, newValue};
            broadcast(parameterMessage, &payload);
        }
    }
    AudioApplication::parameterValueChanged(parameterIndex, newValue);
}

// Sorts a parameter by index: the gate threshold and the output level are handled here, any other
// bound one goes to the top processor under the index the binder gives, and an unbound one is
// ignored.
void PraxelAudioApplication::parameterChanged(int index, float value)
{
    if (index == PraxelHostParameters::noiseGateThresholdParameter)
    {
        for (Corvane::NoiseGate* gate : {&gateLeft, &gateRight})
        {
            gate->setParameterValue(Corvane::NoiseGate::thresholdParameter, value);
            // A threshold of exactly 0 switches both gates off, rather than leaving them working
            // at the bottom of their range.
            gate->setParameterValue(Corvane::NoiseGate::statusParameter, value > 0.0f ? 1.0f : 0.0f);
        }
        return;
    }
    if (index == PraxelHostParameters::outputLevelParameter)
    {
        // Maps 0..1 linearly to -24..+24 dB and then to a factor: 0.5 gives 0 dB, a gain of 1, and
        // 1 gives about 15.85. A non-finite value leaves the old gain in place, as it would
        // otherwise spoil every sample.
        if (std::isfinite(value))
            outputGain.store(std::pow(10.0f, (48.0f * std::clamp(value, 0.0f, 1.0f) - 24.0f) / 20.0f));
        return;
    }
    if (index != PraxelHostParameters::unusedParameter && parameterBinder.isBound(index))
        topProcessor.setParameterValue(parameterBinder.getBoundIndex(index), value);
}

// Any non-null session value under a lock key counts as locked and refuses the matching program
// key, whatever the new value is. Keys not tested here are accepted.
Result PraxelAudioApplication::validateProgramMetadata(const String& key, const Variant& value)
{
    if (is(key, Text::routing))
        return getSessionMetadata(Text::routingLocked).isNull() ? ok() : failure("Routing locked");
    if (is(key, Text::presetBpm))
    {
        if (! getSessionMetadata(Text::tempoLocked).isNull())
            return failure("Tempo locked");
        if (! value.isNumber() || ! std::isfinite(value.toDouble()))
            return failure("PresetBPM metadata value must be a numeric value");
        return ok();
    }
    if (is(key, Text::cab1Model) || is(key, Text::cab2Model))
    {
        if (! value.isString() && ! value.isNull())
            return failure(is(key, Text::cab1Model) ? "Cab1Model metadata value must be a string or null"
                                                    : "Cab2Model metadata value must be a string or null");
        return topProcessor.validateMetadataValue(key, value);
    }
    if (is(key, Text::cab1IRPath) || is(key, Text::cab2IRPath) || is(key, Text::cab1Type) || is(key, Text::cab2Type))
        return topProcessor.validateMetadataValue(key, value);

    // Each row pairs a link key with its own refusal text, and the loop below treats all rows
    // alike: a boolean passes, any other type is refused.
    static const char* const links[][2] = {
        {Text::cabsLinkDistance, "CabsLinkDistance metadata value must be a boolean value"},
        {Text::cabsLinkAngle, "CabsLinkAngle metadata value must be a boolean value"},
        {Text::cabsLinkHPF, "CabsLinkHPF metadata value must be a boolean value"},
        {Text::cabsLinkLPF, "CabsLinkLPF metadata value must be a boolean value"},
        {Text::cabsLinkLevel, "CabsLinkLevel metadata value must be a boolean value"},
        {Text::cabsLinkRoom, "CabsLinkRoom metadata value must be a boolean value"}};
    for (const auto& link : links)
        if (is(key, link[0]))
            return value.isBool() ? ok() : failure(link[1]);
    return ok();
}

void PraxelAudioApplication::programMetadataChanged(const String& key, const Variant& value)
{
    if (is(key, Text::routing))
    {
        // An empty or non-string routing keeps the present route, because routingFromText would
        // read an empty string as mono.
        if (value.isString() && ! value.getString().isNullOrEmpty())
        {
            routingMode.store(routingFromText(value));
            // A new route changes which channels feed the transposers, so what they hold from the
            // old one is dropped.
            inputTransposer.reset();
            outputTransposer.reset();
        }
    }
    else if (is(key, Text::cab1Model) || is(key, Text::cab2Model) || is(key, Text::cab1IRPath)
             || is(key, Text::cab2IRPath) || is(key, Text::cab1Type) || is(key, Text::cab2Type))
        topProcessor.setMetadataValue(key, value);
    else if (is(key, Text::presetBpm))
        setStandaloneTempo(value.isNumber() ? value.toDouble() : 0.0);

    const MetadataMessage payload {&key, &value};
    broadcast(metadataMessage, &payload);
}

// Sets the play head only. The units hear of the tempo later, when process reads the head's
// position, finds the tempo changed and leaves it for applyPendingTempo.
void PraxelAudioApplication::setStandaloneTempo(double bpm)
{
    if (! isStandalone())
        return;
    auto& standaloneHead = StandaloneBasicAudioPlayHead::getInstance();
    // Does nothing when another play head has been installed. The clamp lifts the 0 that
    // programMetadataChanged passes for a non-numeric tempo to 2.
    if (getPlayHead() == &standaloneHead)
        standaloneHead.setBpm(clampBpm(bpm));
}

Result PraxelAudioApplication::validateSessionMetadata(const String& key, const Variant& value)
{
    // A signature that is not a string passes here, and sessionMetadataChanged then ignores it.
    if (is(key, Text::metronomeSignature))
        return value.isString() ? metronome.validateMetadataValue("Signature", value) : ok();
    // The level is refused outright when it is not a number. The other numeric keys let a wrong
    // type pass, and it then sets nothing in sessionMetadataChanged.
    if (is(key, Text::metronomeLevel) && ! value.isNumber())
        return failure("KO");
    // A number that is not finite (a hand-edited 1e999) is no setting.
    for (const char* numeric : {Text::inputLevel, Text::tunerSensitivity, Text::metronomeLevel, Text::transposerShift,
                                Text::tempoLocked})
        if (is(key, numeric) && value.isNumber() && ! std::isfinite(value.toDouble()))
            return failure("The value must be a finite number");
    return ok();
}

void PraxelAudioApplication::sessionMetadataChanged(const String& key, const Variant& value)
{
    // A wrong type or a non-finite number leaves v at 0, so each numeric branch must test number
    // first; without the test a bad value would be applied as a real setting of 0.
    const bool number = value.isNumber() && std::isfinite(value.toDouble());
    const float v = number ? static_cast<float>(value.toDouble()) : 0.0f;
    if (is(key, Text::inputLevel))
    {
        // Maps 0..1 to -12..+12 dB with a fixed factor of 2 on top: 0 gives about 0.50, 0.5 gives
        // 2 and 1 gives about 7.96.
        if (number)
            inputGain.store(2.0f * std::pow(10.0f, (24.0f * std::clamp(v, 0.0f, 1.0f) - 12.0f) / 20.0f));
    }
    else if (is(key, Text::tunerSensitivity))
    {
        if (number)
            tuner.setParameterValue(Corvane::GuitarTuner::sensitivityParameter, std::clamp(v, 0.0f, 1.0f));
    }
    else if (is(key, Text::metronomeStatus))
    {
        // In a plug-in even true switches the metronome off here; only the standalone program lets
        // the session turn it on.
        if (value.isBool())
            metronome.setParameterValue(Corvane::Metronome::statusParameter,
                                        isStandalone() && value.getBool() ? 1.0f : 0.0f);
    }
    else if (is(key, Text::metronomeSignature))
    {
        if (value.isString())
        {
            // The metronome takes the text first, and the looper then gets the numerator and
            // denominator read back from it, so that both count alike.
            metronome.setMetadataValue("Signature", value);
            looper.setTimeSignature(metronome.getNumerator(), metronome.getDenominator());
        }
    }
    else if (is(key, Text::metronomeLevel))
    {
        if (number)
            metronome.setParameterValue(Corvane::Metronome::levelParameter, std::clamp(v, 0.0f, 1.0f));
    }
    else if (is(key, Text::routingLocked))
    {
        // The lock's value is itself the route to hold, and it takes effect at once. Unlocking
        // with null leaves the route as it is.
        if (value.isString())
            routingMode.store(routingFromText(value));
    }
    else if (is(key, Text::transposerAlgorithm))
    {
        if (value.isString())
        {
            inputTransposer.setMetadataValue("Algorithm", value);
            outputTransposer.setMetadataValue("Algorithm", value);
        }
    }
    else if (is(key, Text::transposerShift))
    {
        // Read as 0 a value of another type would pitch the guitar an octave down.
        if (number)
        {
            inputTransposer.setParameterValue(Corvane::Transposer::shiftParameter, v);
            outputTransposer.setParameterValue(Corvane::Transposer::shiftParameter, v);
        }
    }
    else if (is(key, Text::transposerSemitoneMode))
    {
        if (value.isBool())
        {
            const float mode = value.getBool() ? 1.0f : 0.0f;
            inputTransposer.setParameterValue(Corvane::Transposer::semitoneModeParameter, mode);
            outputTransposer.setParameterValue(Corvane::Transposer::semitoneModeParameter, mode);
        }
    }
    else if (is(key, Text::transposerPosition))
    {
        if (value.isBool())
        {
            // One transposer is on and the other off, so the shift is never applied twice.
            // Algorithm, shift and semitone mode go to both, which is why moving the position
            // needs no other setting carried over.
            const bool atOutput = value.getBool();
            inputTransposer.setParameterValue(Corvane::Transposer::statusParameter, atOutput ? 0.0f : 1.0f);
            outputTransposer.setParameterValue(Corvane::Transposer::statusParameter, atOutput ? 1.0f : 0.0f);
        }
    }
    else if (is(key, Text::tempoLocked))
    {
        // Null, which unlocks the tempo, changes nothing here: the tempo last set stays.
        if (number)
            setStandaloneTempo(value.toDouble());
    }
}

void PraxelAudioApplication::reloadCurrentProgram()
{
    AudioApplication::reloadCurrentProgram();
    // Sent after the base class has reloaded, so that a listener reading the program on this
    // message finds the new one.
    broadcast(programReloadedMessage);
}

void PraxelAudioApplication::onBeforeStateSave()
{
    broadcast(beforeStateSaveMessage);
}

void PraxelAudioApplication::onCurrentStateProvided()
{
    broadcast(stateProvidedMessage);
}

void PraxelAudioApplication::programBanksLoaded()
{
    broadcast(banksLoadedMessage);
}

void PraxelAudioApplication::actionListenerCallback(const juce::String& message)
{
    deliverLooperNews(getCallbackGate(), this, message);
}

// Static, and given the application as a plain pointer, because a waiting call can outlive it; the
// shared gate lives as long as the call does. If no pass is to be had while the gate is open, the
// news is posted again and makes another attempt from the message loop.
void PraxelAudioApplication::deliverLooperNews(const std::shared_ptr<Corvane::CallbackGate>& gate,
                                               PraxelAudioApplication* application, const juce::String& message)
{
    // The application is touched only under a pass: the gate may close, and
    // the application go, on another thread while the call waits.
    const Corvane::CallbackGate::Pass pass(*gate);
    if (pass)
    {
        application->handleLooperNews(message);
        return;
    }
    // Busy with a preparation or a restore on another thread: the news waits
    // for it. Once the gate has closed it goes unheard.
    if (gate->isOpen())
        juce::MessageManager::callAsync([gate, application, message] { deliverLooperNews(gate, application, message); });
}

void PraxelAudioApplication::handleLooperNews(const juce::String& message)
{
    if (message == VorloAudioProcessor::tempoChangedEvent)
    {
        const double t = looper.getTempo();
        const Variant& locked = getSessionMetadata(Text::tempoLocked);
        // Unlocked, the looper's tempo becomes the preset's own, and so is saved with the program.
        if (locked.isNull())
            setProgramMetadata(Text::presetBpm, Variant(t));
        else
        {
            // The locked tempo holds: the looper goes back to it, nothing else follows.
            const Variant held = locked.isNumber() ? locked : getProgramMetadata(Text::presetBpm);
            // A lock that holds no number falls back on the preset's tempo; if that is not a
            // finite number either, the looper keeps its own. A held tempo of 1200 would go back
            // as 960.
            if (held.isNumber() && std::isfinite(held.toDouble()))
                looper.setTempo(static_cast<float>(clampBpm(held.toDouble())));
        }
        // Passed on whether or not the tempo is locked, since the lock covers the tempo alone. A
        // numerator of 3 and a denominator of 4 become "3/4", the text form the metronome takes.
        const juce::String signature = juce::String(looper.getNumerator()) + "/" + juce::String(looper.getDenominator());
        setSessionMetadata(Text::metronomeSignature, Variant(Corvane::juce_ext::fromJuce(signature)));
        return;
    }
    if (message == VorloAudioProcessor::projectLoadEndedEvent)
    {
        const juce::File& file = looper.getProjectFile();
        // A project file that is not on disk is recorded as an empty path, so the session does not
        // keep a name that leads nowhere.
        const juce::String path = file.existsAsFile() ? file.getFullPathName() : juce::String();
        setSessionMetadata(Text::looperProjectFilePath, Variant(Corvane::juce_ext::fromJuce(path)));
    }
}

// MIDI special functions and tempo ---------------------------------------------------

void PraxelAudioApplication::onMidiMessageSpecialBinding(const Corvane::MidiBinding& binding)
{
    AudioApplication::onMidiMessageSpecialBinding(binding);
    // This can run inside an audio block, so the toggle is only noted here and broadcast later by
    // applyDeferredWorkUnderPass. Bindings with other targets are left to the base class.
    DeferredRecord record;
    if (binding.target == Corvane::MidiSpecialFunction::TunerShowHide)
        record.kind = DeferredRecord::tunerToggle;
    else if (binding.target == Corvane::MidiSpecialFunction::MetronomeOnOff)
        record.kind = DeferredRecord::metronomeToggle;
    else
        return;
    // With the ring full the toggle is dropped and counted, because waiting for room would hold up
    // the audio.
    if (! deferredRing.push(record))
        droppedRecords.fetch_add(1, std::memory_order_relaxed);
}

void PraxelAudioApplication::midiTapTempoChanged(double bpm)
{
    // Only the standalone program follows MIDI taps; a plug-in follows its host.
    if (isStandalone())
        setProgramMetadata(Text::presetBpm, Variant(clampBpm(bpm)));
}

void PraxelAudioApplication::onBpmChange(float bpm) noexcept
{
    // The value goes in before the flag, and the flag's release pairs with the acquire in
    // applyPendingTempo, so a raised flag guarantees a tempo at least this new. There is one slot:
    // a tempo not yet applied is replaced by the next.
    pendingTempo.store(bpm, std::memory_order_relaxed);
    tempoPending.store(true, std::memory_order_release);
}

int PraxelAudioApplication::currentLatencySamples() const
{
    // The route blocks take: one output channel plays mono whatever is chosen.
    const int route = preparedOutputChannels.load(std::memory_order_relaxed) >= 2
                          ? routingMode.load(std::memory_order_relaxed)
                          : Praxel::Routing::mono;
    const float latency = topProcessor.getRouteLatency(route);
    // Rounds to the nearest sample, 10.6 to 11. Non-finite latencies are turned into 0 first, as
    // std::lround has no defined result for them.
    return std::isfinite(latency) && latency > 0.0f ? static_cast<int>(std::lround(latency)) : 0;
}

void PraxelAudioApplication::refreshLatency()
{
    reportLatency(currentLatencySamples());
}

void PraxelAudioApplication::reportLatency(int samples)
{
    // Hosts align tracks by it; they hear of it only when it changes.
    if (samples != getLatencySamples())
        setLatencySamples(samples);
}

void PraxelAudioApplication::applyDeferredWorkUnderPass()
{
    // Only recorded here; telling the host is a separate step, which handleDeferredWork takes
    // afterwards.
    latencyFound.store(currentLatencySamples(), std::memory_order_relaxed);
    controller.releaseIdleStorage();

    DeferredRecord record;
    // Empties the ring in order of arrival, one message per record: two tuner toggles queued
    // between runs give two messages and are not merged.
    while (deferredRing.pop(record))
        broadcast(record.kind == DeferredRecord::tunerToggle ? tunerToggleMessage : metronomeToggleMessage);

    applyPendingTempo();
}

void PraxelAudioApplication::handleDeferredWork()
{
    applyDeferredWorkUnderPass();
    refreshLatency();
}

void PraxelAudioApplication::applyPendingTempo()
{
    // The flag is cleared before the tempo is read. A tempo that arrives in between raises it
    // again and is applied on the next run; clearing it afterwards could lose that change.
    if (! tempoPending.exchange(false, std::memory_order_acquire))
        return;
    const float bpm = pendingTempo.load(std::memory_order_relaxed);
    topProcessor.setTempo(bpm);
    metronome.setTempo(bpm);
    looper.setTempo(bpm);
    broadcast(tempoMessage);
}

// Applies the tempo alone; toggles in the ring stay queued for applyDeferredWorkUnderPass.
void PraxelAudioApplication::deferredWorkHere()
{
    applyPendingTempo();
}

// Audio callback ---------------------------------------------------------------------

void PraxelAudioApplication::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Step 1: MIDI. Only controller and program changes become messages, so a
    // long system-exclusive message never allocates here.
    if (! midi.isEmpty())
    {
        Corvane::MidiLearnHandler* handler = getMidiLearnHandler();
        for (const juce::MidiMessageMetadata event : midi)
        {
            if (event.numBytes <= 0 || event.data == nullptr)
                continue;
            // The upper four bits give the kind of message and the lower four its channel: 0xb3 &
            // 0xf0 is 0xb0, a controller change on the fourth channel.
            const int kind = event.data[0] & 0xf0;
            const bool controller = kind == 0xb0 && event.numBytes >= 3;
            const bool programChange = kind == 0xc0 && event.numBytes >= 2;
            if (! controller && ! programChange)
                continue;
            const juce::MidiMessage message(event.data, controller ? 3 : 2, event.samplePosition);
            // While a binding is being learnt, the message goes to the learning step in place of
            // its usual effect.
            if (handler != nullptr && handler->isLearning())
                processMidiLearn(message, true);
            else
                handleMidiMessage(message);
        }
    }

    // Step 2: tempo.
    if (juce::AudioPlayHead* head = getPlayHead())
    {
        const juce::Optional<juce::AudioPlayHead::PositionInfo> position = head->getPosition();
        if (position.hasValue())
        {
            const double bpm = usableBpm(position);
            // Compares tempos after usableBpm, so a head that moves between no tempo and 120
            // causes no change. The position is cached only when the tempo changes, so the cache
            // must not be read as the current play position.
            if (! cachedPosition.hasValue() || usableBpm(cachedPosition) != bpm)
            {
                setCachedPosition(position);
                onBpmChange(static_cast<float>(bpm));
            }
        }
    }

    // Offline, whatever the host changed before this block (its parameters,
    // its tempo, a MIDI-bound control or program change) is heard from its
    // first frame, the same on every render: the handlers run here and now.
    if (isNonRealtime())
        runDeferredWorkHere();

    // An empty block stops here, after its MIDI and tempo have been dealt with, so changes sent
    // without audio are not lost.
    const int frames = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || frames <= 0)
        return;

    // Step 3: routing.
    const int outputs = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
    const bool twoChannels = outputs >= 2 && buffer.getNumChannels() >= 2;
    // With fewer than two channels to write, the route is mono whatever is chosen.
    // currentLatencySamples applies the same rule, so the reported latency matches the route that
    // plays.
    const int mode = twoChannels ? routingMode.load(std::memory_order_relaxed) : Praxel::Routing::mono;

    // Offline, a cabinet rebuild asked for in one piece is heard from the
    // next: the same every render, however fast the machine.
    const bool offline = isNonRealtime();
    // The top processor is told only when the host switches between live and offline, not on each
    // block.
    if (offline != rebuildsOnAudioThread)
    {
        rebuildsOnAudioThread = offline;
        topProcessor.setCabinetRebuildsOnAudioThread(offline);
    }

    // Step 4: the chain, in pieces no longer than the units were prepared for
    // and never longer than the default block.
    bool nonFinite = false;
    // The lower bound of 1 keeps the loop below moving even if the stored size were 0. With a
    // chunk of 256, a block of 1000 frames runs as 256, 256, 256 and 232.
    const int chunk = std::clamp(preparedBlockSize.load(std::memory_order_relaxed), 1, defaultBlockSize);
    float* channel0 = buffer.getWritePointer(0);
    float* channel1 = twoChannels ? buffer.getWritePointer(1) : nullptr;
    for (int start = 0; start < frames; start += chunk)
    {
        const int n = std::min(chunk, frames - start);
        processChunk(channel0 + start, channel1 != nullptr ? channel1 + start : nullptr, n, mode,
                     twoChannels ? 2 : 1);
        // Step 5: the guard over every channel the host hears.
        nonFinite = guardNonFinite(channel0 + start, n) || nonFinite;
        // The guard stands to the left of || so that it runs even after an earlier find; the other
        // way round, the rest of the block would go out unchecked.
        if (channel1 != nullptr)
            nonFinite = guardNonFinite(channel1 + start, n) || nonFinite;
        // processChunk may already have replaced bad samples that the guards here can no longer
        // see; it reports them through this member, which is cleared for the next piece.
        nonFinite = nonFinite || chunkWasNonFinite;
        chunkWasNonFinite = false;
        if (offline)
            topProcessor.runCabinetRebuilds();
    }
    // One reset after the whole block is enough: each piece has been silenced where needed, and
    // the reset clears what the units may still hold.
    if (nonFinite)
        resetApplication();
}

bool PraxelAudioApplication::guardNonFinite(float* channel, int frames) noexcept
{
    // One NaN or infinity makes the whole sum non-finite, so an ordinary channel costs a single
    // pass without a test per sample. Very large finite samples can overflow the sum as well, such
    // as two of 3e38: nothing is zeroed then, but the result is still true.
    float sum = 0.0f;
    for (int i = 0; i < frames; ++i)
        sum += channel[i];
    if (std::isfinite(sum))
        return false;
    for (int i = 0; i < frames; ++i)
        if (! std::isfinite(channel[i]))
            channel[i] = 0.0f;
    return true;
}

// Works in place: c0 and c1 are both input and output. c1 is null when there is one output, and
// holds input that counts only in the stereo route.
void PraxelAudioApplication::processChunk(float* c0, float* c1, int n, int mode, int outputs) noexcept
{
    const float sampleRate = static_cast<float>(topProcessor.getSampleRate());
    const float inGain = inputGain.load(std::memory_order_relaxed);
    const float outGain = outputGain.load(std::memory_order_relaxed);
    const bool stereo = mode == Praxel::Routing::stereo;

    // A non-finite input sample would stay in the units' states (a gate's
    // envelope, a tuner's history): it becomes silence here, and the block
    // resets. Only the channels the route reads count.
    if (guardNonFinite(c0, n))
        chunkWasNonFinite = true;
    if (stereo && guardNonFinite(c1, n))
        chunkWasNonFinite = true;

    // Placed before the input gain, so it holds the peak of the signal as it came in, while the
    // input meters below show it after the gain.
    inputPeakHolder.process(c0, n);

    multiply(c0, n, inGain);
    if (stereo)
        multiply(c1, n, inGain);

    inputMeterLeft.processRectified(c0, n);
    if (stereo)
        inputMeterRight.processRectified(c1, n);
    else
        inputMeterRight.setValue(0.0f);

    // The tuner comes before the transposer, so it reads the pitch actually played and not the
    // shifted one.
    if (stereo)
        tuner.processStereo(c0, c1, c0, c1, n);
    else
        tuner.processMono(c0, c0, n);

    // Handed over at this point, ahead of the transposer and the gates, which rewrite c0 and c1 in
    // place.
    topProcessor.setInputBlockInfo(0, Corvane::AudioProcessor::BlockInfo {c0, n, sampleRate, false});
    if (stereo)
        topProcessor.setInputBlockInfo(1, Corvane::AudioProcessor::BlockInfo {c1, n, sampleRate, false});

    if (stereo)
        inputTransposer.processStereo(c0, c1, c0, c1, n);
    else
        inputTransposer.processMono(c0, c0, n);

    gateLeft.processMono(c0, c0, n);
    if (stereo)
        gateRight.processMono(c1, c1, n);

    // The mono-to-stereo route fills c1 from c0 here. That is why the steps above ask whether the
    // route is stereo, and those below whether it is mono.
    if (mode == Praxel::Routing::mono)
        topProcessor.processMono(c0, c0, n);
    else if (mode == Praxel::Routing::monoToStereo)
        topProcessor.processMonoToStereo(c0, c0, c1, n);
    else
        topProcessor.processStereo(c0, c1, c0, c1, n);

    if (mode == Praxel::Routing::mono)
        outputTransposer.processMono(c0, c0, n);
    else
        outputTransposer.processStereo(c0, c1, c0, c1, n);

    multiply(c0, n, outGain);
    if (mode != Praxel::Routing::mono)
        multiply(c1, n, outGain);

    outputMeterLeft.processRectified(c0, n);
    if (mode == Praxel::Routing::mono)
        outputMeterRight.setValue(outputMeterLeft.getValue());
    else
        outputMeterRight.processRectified(c1, n);

    // In the mono route c1 still holds whatever the host left in it, so the finished left channel
    // replaces it before the looper and the metronome run.
    if (mode == Praxel::Routing::mono && outputs >= 2)
        std::copy(c0, c0 + n, c1);

    // The looper must never record what the guard would refuse.
    if (guardNonFinite(c0, n))
        chunkWasNonFinite = true;
    if (outputs >= 2 && guardNonFinite(c1, n))
        chunkWasNonFinite = true;

    if (outputs >= 2)
    {
        // In the mono route the looper is fed c0 on both inputs. With a single output it is not
        // run at all.
        if (mode == Praxel::Routing::mono)
            looper.process(c0, c0, c0, c1, n);
        else
            looper.process(c0, c1, c0, c1, n);
        // Runs after the looper, so the click is heard but does not get into a recording.
        metronome.processStereo(c0, c1, c0, c1, n);
    }
    else
        metronome.processMono(c0, c0, n);
}

// Rate, block size, reset, editor ------------------------------------------------------

void PraxelAudioApplication::sampleRateChanged(float sampleRate)
{
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // rates. A refused rate changes no unit and is not broadcast.
    if (! (sampleRate > 0.0f) || ! std::isfinite(sampleRate))
        return;
    for (Corvane::AudioProcessor* unit : std::initializer_list<Corvane::AudioProcessor*> {
             &tuner, &metronome, &gateLeft, &gateRight, &inputTransposer, &outputTransposer, &topProcessor})
        unit->setSampleRate(sampleRate);
    looper.setSampleRate(sampleRate);
    for (Corvane::PeakDetector<float>* meter : {&inputMeterLeft, &inputMeterRight, &outputMeterLeft, &outputMeterRight})
    {
        meter->setSampleRate(sampleRate);
        // The release time is given in milliseconds, so it is set again after each change of rate.
        meter->setReleaseTime(meterReleaseMilliseconds);
    }
    broadcast(sampleRateMessage, &sampleRate);
    // The oversampling follows the rate, and its latency with it.
    refreshLatency();
}

void PraxelAudioApplication::blockSizeChanged(int blockSize)
{
    // A size of zero or less leaves the units and preparedBlockSize as they were, though listeners
    // are still told.
    if (blockSize > 0)
    {
        for (Corvane::AudioProcessor* unit : std::initializer_list<Corvane::AudioProcessor*> {
                 &tuner, &metronome, &gateLeft, &gateRight, &inputTransposer, &outputTransposer, &topProcessor})
            unit->setBlockSize(blockSize);
        looper.setMaximumBlockSize(blockSize);
        // Stored once the units and the looper have the new size, because process cuts its pieces
        // by this number.
        preparedBlockSize.store(blockSize, std::memory_order_relaxed);
    }
    broadcast(blockSizeMessage, &blockSize);
}

// Clears the meters and resets the units; the route, the input and output gains and the prepared
// block size stay as they are, so playing can go on without a new preparation.
void PraxelAudioApplication::onReset()
{
    inputPeakHolder.clear();
    for (Corvane::AudioProcessor* unit : std::initializer_list<Corvane::AudioProcessor*> {
             &tuner, &metronome, &gateLeft, &gateRight, &inputTransposer, &outputTransposer})
        unit->reset();
    for (Corvane::PeakDetector<float>* meter : {&inputMeterLeft, &inputMeterRight, &outputMeterLeft, &outputMeterRight})
        meter->setValue(0.0f);
    topProcessor.reset();
    looper.reset();
    broadcast(resetMessage);
}

void PraxelAudioApplication::prepareToPlay(double sampleRate, int blockSize)
{
    // The host sets the layout before it prepares, on its own thread; the
    // message thread's latency report reads it from here.
    preparedOutputChannels.store(getTotalNumOutputChannels(), std::memory_order_relaxed);
    // Must come after the channel count is stored: a rate change announced from here ends in
    // refreshLatency, which picks the route by that count.
    AudioApplication::prepareToPlay(sampleRate, blockSize);
    // Settled after the base class has taken the new rate and block size, so the cabinets are
    // built for those.
    topProcessor.settleCabinets();
    // From here on setStateInformation settles the cabinets itself, as no preparation is due to do
    // it.
    prepared.store(true, std::memory_order_release);
}

void PraxelAudioApplication::releaseResources()
{
    // Cleared before the base class releases anything, so a state restored from now on leaves the
    // cabinets to the next preparation.
    prepared.store(false, std::memory_order_release);
    AudioApplication::releaseResources();
}

void PraxelAudioApplication::setStateInformation(const void* data, int sizeInBytes)
{
    AudioApplication::setStateInformation(data, sizeInBytes);
    // Before the first preparation nothing plays, and the preparation settles
    // the cabinets at its own rate.
    if (! prepared.load(std::memory_order_acquire))
        return;
    // No block may run meanwhile; the host's own suspension stays as it was.
    const juce::ScopedLock hold(getCallbackLock());
    topProcessor.settleCabinets();
}

juce::AudioProcessorEditor* PraxelAudioApplication::createEditor()
{
    // An instance built off the message thread (a VST3 host on Linux before it
    // attaches its run loop) queued the default; the editor must not wait for it.
    installLookAndFeel();

    EditorFactory factory;
    {
        // The lock covers the copy alone. A factory called under it would deadlock if it came back
        // to setEditorFactory, since std::mutex is not recursive.
        const std::lock_guard<std::mutex> hold(editorFactoryLock());
        factory = editorFactory();
    }
    if (! factory)
        return new juce::GenericAudioProcessorEditor(*this);

    // Filled in by the factory. If it stays null, the editor is still returned but the controller
    // is not connected to it.
    PraxelMainEditorPeer* peer = nullptr;
    juce::AudioProcessorEditor* made = factory(*this, peer);
    if (peer != nullptr)
    {
        controller.setEditor(peer);
        controller.setPresetManager(peer->getPresetManager());
        // Started after the controller has both the editor and its preset manager, so the first
        // refresh finds them connected.
        peer->startRefreshTimer(30);
    }
    return made;
}

// An empty text means there is nothing to warn about.
juce::String PraxelAudioApplication::getCloseWarningText() const
{
    return looper.hasUnsavedChanges() ? juce::String(getCloseWarningMessage()) : juce::String();
}
