#include "framework/juce_ext/AudioApplication.h"

#include "framework/juce_ext/DummyAudioApplicationStateEncryptor.h"
#include "framework/juce_ext/JuceConversions.h"
#include "core/threads/ScopedLock.h"
#include "framework/parameters/Taper.h"
#include "framework/programs/DummyProgramBackwardCompatibilityHandler.h"
#include "framework/programs/JSONProgramBankPersistenceManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace Corvane::juce_ext
{
namespace
{
std::atomic<AudioApplication::TraceCallback> traceCallback { nullptr };

// The instance whose changes this thread is telling the host of: their
// handlers have run, and the values are in the program already.
thread_local const AudioApplication* tellingHost = nullptr;
// The parameters of an instance the host destroyed from inside one of their
// notifications on this thread: JUCE's notification still releases the
// parameter's lock once the host returns, so they go only after it.
thread_local std::unique_ptr<juce::AudioProcessorParameterGroup> orphanedParameters;

// Interval at which the message thread collects the work MIDI left for it.
constexpr int midiPumpIntervalMilliseconds = 10;

juce::String valueText(float value, int decimals, const juce::String& unit, int maximumLength)
{
    juce::String number;
    if (decimals > 0)
        number = juce::String(value, decimals);
    else
        number = juce::String(static_cast<juce::int64>(std::isfinite(value) ? std::trunc(value) : 0.0f));
    const juce::String text = number + " " + unit;
    if (maximumLength > 0 && text.length() > maximumLength)
        return number.substring(0, maximumLength - unit.length() - 1) + unit;
    return text;
}
} // namespace

void AudioApplication::setTraceCallback(TraceCallback callback) noexcept
{
    traceCallback.store(callback);
}

bool AudioApplication::isTracing() noexcept
{
    return traceCallback.load() != nullptr;
}

void AudioApplication::trace(const char* function, const String& message)
{
    if (TraceCallback callback = traceCallback.load())
        callback(function, message.isNull() ? "" : message.toUTF8());
}

AudioApplication::AudioApplication(AudioApplicationDescriptor* applicationDescriptor)
    : descriptor(applicationDescriptor),
      aggregator(applicationDescriptor),
      undoRedoHandler(*this),
      compatibilityHandler(std::make_unique<DummyProgramBackwardCompatibilityHandler>()),
      persistenceManager(std::make_unique<JSONProgramBankPersistenceManager>()),
      stateEncryptor(std::make_unique<DummyAudioApplicationStateEncryptor>())
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThreadId.store(juce::Thread::getCurrentThreadId());
}

AudioApplication::~AudioApplication()
{
    closeCallbacks();
    if (tellingHost == this)
    {
        auto& tree = const_cast<juce::AudioProcessorParameterGroup&>(getParameterTree());
        orphanedParameters = std::make_unique<juce::AudioProcessorParameterGroup>(std::move(tree));
        tellingHost = nullptr;
    }
    if (bankLoaderThread != nullptr)
    {
        bankLoaderThread->signalThreadShouldExit();
        while (bankLoaderThread->isThreadRunning())
            juce::Thread::sleep(100);
    }
    pendingStateProgram.reset();
    bankLoaderThread.reset();
    stateEncryptor.reset();
    if (midiLearnHandler != nullptr)
        midiLearnHandler->removeListener(this);
    midiLearnHandler.reset();
}

void AudioApplication::openCallbacks()
{
    callbackGate->open();
    if (pump == nullptr)
        pump = std::make_unique<GatedTimer>(callbackGate, [this] { tick(); },
                                            [this, gate = callbackGate] { tellHost(gate, *this, tickNotices); });
    pump->start(midiPumpIntervalMilliseconds);
}

void AudioApplication::closeCallbacks()
{
    // The gate first: stopping a timer from another thread does not wait for
    // a callback that has already begun on the message thread.
    callbackGate->close();
    pump.reset();
}

void AudioApplication::tick()
{
    messageThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_release);
    handlePendingMidiEvents();
    adoptLoadedBanks();
    syncParameterValuesFromHost();
    takeHostNotices(tickNotices);
}

void AudioApplication::takeHostNotices(std::vector<int32>& into)
{
    const std::lock_guard<std::mutex> hold(noticeLock);
    into.insert(into.end(), hostNotices.begin(), hostNotices.end());
    for (const int32 index : hostNotices)
        hostNoticeQueued[index] = false;
    hostNotices.clear();
}

void AudioApplication::runTimerTick()
{
    const std::shared_ptr<CallbackGate> gate = callbackGate;
    {
        const CallbackGate::Pass pass(*gate);
        if (! pass)
            return;
        tick();
    }
    if (gate->isOpen())
        tellHost(gate, *this, tickNotices);
}

void AudioApplication::runDeferredWorkHere()
{
    runHandlersHere([this] {
        handlePendingMidiEvents();
        deferredWorkHere();
    });
    // What the host must hear of them waits for the timer: told from here,
    // under the host's callback lock, a host listener that takes a lock of
    // the host's would hold up a restore that suspends processing.
}

bool AudioApplication::runHandlersHere(const std::function<void()>& handlers)
{
    const CallbackGate::Pass pass(*callbackGate, CallbackGate::waitForCallbacks);
    if (! pass)
        return false;
    // The message thread's own work and a state save or restore are never
    // waited for: what they hold may wait for the host.
    const std::unique_lock<std::recursive_mutex> work(messageWork, std::try_to_lock);
    if (! work.owns_lock() || ! stateLock.tryEnter())
        return false;
    handlerThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_release);
    handlers();
    handlerThreadId.store(nullptr, std::memory_order_release);
    stateLock.exit();
    return true;
}

bool AudioApplication::isTellingHost() const noexcept
{
    return tellingHost == this;
}

void AudioApplication::queueHostNotice(int32 index)
{
    if (index < 0 || index >= numParameterFlags)
        return;
    const std::lock_guard<std::mutex> hold(noticeLock);
    if (hostNoticeQueued[index])
        return;
    hostNoticeQueued[index] = true;
    hostNotices.push_back(index);
}

void AudioApplication::tellHost(const std::shared_ptr<CallbackGate>& gate, AudioApplication& application,
                                std::vector<int32>& notices)
{
    if (notices.empty())
        return;
    // Taken while the instance is known to be there; the host may destroy it
    // from inside any of these calls, on this thread, closing the gate first.
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> due;
    due.reserve(notices.size());
    const juce::Array<juce::AudioProcessorParameter*>& parameters = application.getParameters();
    for (const int32 index : notices)
        if (index < parameters.size())
            due.emplace_back(parameters.getUnchecked(index), parameters.getUnchecked(index)->getValue());
    notices.clear();
    const AudioApplication* const outer = tellingHost;
    tellingHost = &application;
    for (const auto& [parameter, value] : due)
    {
        if (! gate->isOpen())
            break;
        parameter->sendValueChangedMessageToListeners(value);
    }
    tellingHost = outer;
    if (outer == nullptr)
        orphanedParameters.reset();
}

const juce::String AudioApplication::getName() const
{
    return toJuce(getApplicationDescriptor().getName());
}

void AudioApplication::prepareToPlay(double sampleRate, int blockSize)
{
    const CallbackGate::Hold hold(*callbackGate);
    SnapshotPublisher<MidiBindingSnapshot>::prepareThread();
    if (isTracing())
        trace("prepareToPlay", fromJuce("enter sr=" + juce::String(sampleRate) + " block=" + juce::String(blockSize)));
    sampleRateChanged(static_cast<float>(sampleRate));
    blockSizeChanged(blockSize);
    // Whatever played before the host stopped (or at another rate) is gone.
    resetApplication();
    if (isTracing())
        trace("prepareToPlay", "exit");
}

void AudioApplication::releaseResources()
{
    const CallbackGate::Hold hold(*callbackGate);
    if (isTracing())
        trace("releaseResources", "enter");
    onReleaseResources();
    if (isTracing())
        trace("releaseResources", "exit");
}

void AudioApplication::reset()
{
    resetApplication();
}

void AudioApplication::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    if (! buffer.hasBeenCleared())
        for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
            if (channel < buffer.getNumChannels())
                buffer.clear(channel, 0, buffer.getNumSamples());
    process(buffer, midi);
}

bool AudioApplication::hasCurrentProgram() const
{
    return aggregator.hasCurrentBank() && aggregator.getCurrentBank().hasCurrentProgram();
}

Program& AudioApplication::currentProgram()
{
    return aggregator.getCurrentBank().getCurrentProgram();
}

int AudioApplication::registerParameters(const Program& prototype)
{
    const bool fromBank = aggregator.getCurrentBankIndex() >= 0 && hasCurrentProgram();
    const int n = prototype.getNumParameters();
    for (int i = 0; i < n; ++i)
    {
        const ParametricComponent::Parameter& declared = prototype.getParameter(i);
        const float v = fromBank && currentProgram().isValidIndex(i) ? currentProgram().getParameterValue(i)
                                                                      : prototype.getParameterValue(i);
        const juce::String name = toJuce(declared.name);
        const juce::ParameterID id(name, 0);
        juce::AudioProcessorParameter* parameter = nullptr;
        if (declared.kind < 2)
        {
            const ParameterRange range = declared.range;
            auto from0To1 = [range](float start, float end, float n01)
            { return start + taperFromNormalised(n01, range.curve, range.curveA, range.curveB) * (end - start); };
            auto to0To1 = [range](float start, float end, float x)
            { return taperToNormalised((x - start) / (end - start), range.curve, range.curveA, range.curveB); };
            juce::NormalisableRange<float> hostRange(range.min, range.max, from0To1, to0To1);
            const int decimals = declared.decimals;
            const juce::String unit = toJuce(declared.unit);
            auto attributes = juce::AudioParameterFloatAttributes()
                                  .withLabel({})
                                  .withCategory(juce::AudioProcessorParameter::genericParameter)
                                  .withStringFromValueFunction([decimals, unit](float value, int maximumLength)
                                                               { return valueText(value, decimals, unit, maximumLength); });
            // The default is given in the range's units: the normalised value mapped through it.
            parameter = new juce::AudioParameterFloat(id, name, hostRange, hostRange.convertFrom0to1(v), attributes);
        }
        else
        {
            juce::StringArray choices;
            for (const String& label : declared.labels)
                choices.add(toJuce(label));
            if (choices.isEmpty())
                choices.add(juce::String());
            const int count = choices.size();
            int index = static_cast<int>(std::floor(v * static_cast<float>(count)));
            index = juce::jlimit(0, count - 1, index);
            parameter = new juce::AudioParameterChoice(id, name, choices, index,
                                                       juce::AudioParameterChoiceAttributes().withLabel(toJuce(declared.unit)));
        }
        parameter->addListener(this);
        addParameter(parameter);
    }
    const int32 total = getParameters().size();
    auto flags = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(total));
    auto onMessageThread = std::make_unique<bool[]>(static_cast<std::size_t>(total));
    auto pendingSince = std::make_unique<std::atomic<uint64>[]>(static_cast<std::size_t>(total));
    auto notificationPending = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(total));
    auto noticeQueued = std::make_unique<bool[]>(static_cast<std::size_t>(total));
    for (int32 i = 0; i < total; ++i)
    {
        flags[i].store(false);
        pendingSince[i].store(0);
        notificationPending[i].store(false);
        noticeQueued[i] = false;
        onMessageThread[i] = i < n && (prototype.getParameter(i).flags & ParametricComponent::Flag::MessageThread) != 0;
    }
    parameterChangedElsewhere = std::move(flags);
    handlerOnMessageThread = std::move(onMessageThread);
    handlerPendingSince = std::move(pendingSince);
    hostNotificationPending = std::move(notificationPending);
    hostNoticeQueued = std::move(noticeQueued);
    hostNotices.reserve(static_cast<std::size_t>(total));
    tickNotices.reserve(static_cast<std::size_t>(total));
    numParameterFlags = total;
    return n;
}

void AudioApplication::parameterValueChanged(int parameterIndex, float newValue)
{
    // The host hearing of a change whose handler ran and whose value is stored.
    if (tellingHost == this)
        return;
    // Elsewhere than on the message thread the bank set may be replaced under
    // our feet: the host parameter keeps the value and the message thread
    // copies it into the program.
    if (! runsHandlersHere())
    {
        leaveChangeForLater(parameterIndex, newValue);
        return;
    }
    // An offline audio thread is running the handlers: this one waits for the next run.
    const MessageThreadWork work(*this, std::try_to_lock);
    if (! work.isInside())
    {
        leaveChangeForLater(parameterIndex, newValue);
        return;
    }
    // JUCE holds the parameter's listener lock here, and a state restore on a
    // host thread holds the state lock while it tells the host of the restored
    // values: waiting for the state lock here could deadlock. While a save or a
    // restore holds it, the value waits in the host parameter for the next copy.
    if (stateLock.tryEnter())
    {
        if (hasCurrentProgram())
            currentProgram().setParameterValue(parameterIndex, newValue);
        stateLock.exit();
    }
    else if (parameterIndex >= 0 && parameterIndex < numParameterFlags)
        parameterChangedElsewhere[parameterIndex].store(true, std::memory_order_release);
    if (! notifyingHostOnly)
        parameterChanged(parameterIndex, newValue);
}

void AudioApplication::deferParameterChange(int32 index, bool notifyHost) noexcept
{
    if (notifyHost)
        hostNotificationPending[index].store(true, std::memory_order_release);
    uint64 none = 0;
    handlerPendingSince[index].compare_exchange_strong(none, changeCount.fetch_add(1) + 1);
}

void AudioApplication::leaveChangeForLater(int parameterIndex, float newValue)
{
    if (parameterIndex >= 0 && parameterIndex < numParameterFlags)
        parameterChangedElsewhere[parameterIndex].store(true, std::memory_order_release);
    // A handler that locks, allocates or renders waits for the message
    // thread, which runs it once with the latest value.
    if (handlesOnMessageThread(parameterIndex))
        deferParameterChange(parameterIndex, false);
    else
        parameterChanged(parameterIndex, newValue);
}

void AudioApplication::setParameterNotifyingHost(int32 index, float value)
{
    const juce::Array<juce::AudioProcessorParameter*>& parameters = getParameters();
    if (index < 0 || index >= parameters.size())
        return;
    juce::AudioProcessorParameter* parameter = parameters.getUnchecked(index);
    if (! callbackGate->isHeldByThisThread())
    {
        parameter->setValueNotifyingHost(value);
        return;
    }
    parameter->setValue(value);
    parameterValueChanged(index, parameter->getValue());
    queueHostNotice(index);
}

void AudioApplication::applyDeferredParameterChanges()
{
    // On the message thread outside a tick too (a save, a direct call): a
    // host thread's save or an offline audio thread runs them meanwhile only
    // when it gets this work in turn.
    const MessageThreadWork work(*this);
    std::vector<std::pair<uint64, int32>> pending;
    for (int32 i = 0; i < numParameterFlags; ++i)
        if (handlerPendingSince[i].load(std::memory_order_acquire) != 0)
            pending.emplace_back(handlerPendingSince[i].load(std::memory_order_acquire), i);
    if (pending.empty())
        return;
    std::sort(pending.begin(), pending.end());
    syncParameterValuesFromHost();
    const juce::Array<juce::AudioProcessorParameter*>& hostParameters = getParameters();
    for (const auto& [order, index] : pending)
    {
        // Cleared first: a change arriving meanwhile is handled next time.
        handlerPendingSince[index].store(0, std::memory_order_release);
        juce::AudioProcessorParameter* parameter = hostParameters.getUnchecked(index);
        // parameterValueChanged runs here, as for a change made on this
        // thread: it stores the value and runs the handler unless it ran where
        // the change was made. The host hears of a MIDI change once the pass
        // is let go.
        deliveringDeferredChange = true;
        const bool tellHostToo = hostNotificationPending[index].exchange(false, std::memory_order_acq_rel);
        notifyingHostOnly = tellHostToo && ! handlesOnMessageThread(index);
        parameterValueChanged(index, parameter->getValue());
        notifyingHostOnly = false;
        if (tellHostToo)
            queueHostNotice(index);
        deliveringDeferredChange = false;
    }
}

void AudioApplication::syncParameterValuesFromHost()
{
    const ScopedLock lock(stateLock);
    const juce::Array<juce::AudioProcessorParameter*>& hostParameters = getParameters();
    for (int32 i = 0; i < numParameterFlags; ++i)
    {
        if (! parameterChangedElsewhere[i].exchange(false, std::memory_order_acq_rel))
            continue;
        if (hasCurrentProgram() && currentProgram().isValidIndex(i) && i < hostParameters.size())
            currentProgram().setParameterValue(i, hostParameters.getUnchecked(i)->getValue());
    }
}

bool AudioApplication::getHostParameterValue(int32 index, float& value) const
{
    const juce::Array<juce::AudioProcessorParameter*>& hostParameters = getParameters();
    if (index < 0 || index >= hostParameters.size())
        return false;
    value = hostParameters.getUnchecked(index)->getValue();
    return true;
}

void AudioApplication::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    float value = 0.0f;
    if (! getHostParameterValue(parameterIndex, value))
        return;
    if (! isMessageThread())
    {
        // The history belongs to the message thread; a gesture that finds the
        // ring full is lost, and an end without its beginning records nothing.
        pendingGestures.push(PendingGesture { parameterIndex, gestureIsStarting, value,
                                              programGeneration.load(std::memory_order_acquire) });
        return;
    }
    if (gestureIsStarting)
        undoRedoHandler.beginGesture(parameterIndex, value);
    else
        undoRedoHandler.endGesture(parameterIndex, value);
}

void AudioApplication::applyPendingGestures()
{
    PendingGesture gesture;
    while (pendingGestures.pop(gesture))
    {
        // One begun on a program that has since been reloaded would undo into another.
        if (gesture.program != programGeneration.load(std::memory_order_relaxed))
            continue;
        if (gesture.starting)
            undoRedoHandler.beginGesture(gesture.index, gesture.value);
        else
            undoRedoHandler.endGesture(gesture.index, gesture.value);
    }
}

void AudioApplication::setCurrentProgram(int programIndex, bool force)
{
    const MessageThreadWork work(*this);
    if (! aggregator.hasCurrentBank())
        return;
    ProgramBank& bank = aggregator.getCurrentBank();
    if (! force && bank.getCurrentProgramIndex() == programIndex)
        return;
    bank.setCurrentProgramIndex(programIndex);
    reloadCurrentProgram();
    currentProgramChanged();
}

void AudioApplication::setCurrentBankAndProgram(int bankIndex, int programIndex, bool force)
{
    const MessageThreadWork work(*this);
    if (! force && aggregator.getCurrentBankIndex() == bankIndex && aggregator.hasCurrentBank()
        && aggregator.getCurrentBank().getCurrentProgramIndex() == programIndex)
        return;
    aggregator.setCurrentBankIndex(bankIndex);
    if (! aggregator.hasCurrentBank())
        return;
    aggregator.getCurrentBank().setCurrentProgramIndex(programIndex);
    reloadCurrentProgram();
    currentProgramChanged();
}

void AudioApplication::setCurrentBank(int bankIndex)
{
    const MessageThreadWork work(*this);
    if (aggregator.getCurrentBankIndex() == bankIndex)
        return;
    aggregator.setCurrentBankIndex(bankIndex);
    reloadCurrentProgram();
    currentProgramChanged();
}

void AudioApplication::reloadCurrentProgram()
{
    const MessageThreadWork work(*this);
    if (! hasCurrentProgram())
        return;
    Program& program = currentProgram();
    if (isTracing())
        trace("reloadCurrentProgram", "enter (numParams=" + String(program.getNumParameters(), "%d") + ")");

    const juce::Array<juce::AudioProcessorParameter*>& hostParameters = getParameters();
    for (int i = 0; i < program.getNumParameters(); ++i)
    {
        const float v = program.getParameterValue(i);
        if (i < hostParameters.size())
            hostParameters.getUnchecked(i)->setValue(v);
        parameterChanged(i, v);
    }

    // Hooks may change metadata: announce a copy.
    const ParametricComponent::MetadataMap metadata(program.getMetadata());
    for (const auto& entry : metadata)
        if (validateProgramMetadata(entry.key, entry.value.value).ok)
            programMetadataChanged(entry.key, entry.value.value);
    const HashMap<String, Variant> session(sessionMetadata);
    for (const auto& entry : session)
        if (validateSessionMetadata(entry.key, entry.value).ok)
            sessionMetadataChanged(entry.key, entry.value);

    if (midiLearnHandler != nullptr && program.hasMetadata(midiLearnHandler->getPresetBindingsKey()))
    {
        const Variant& bindings = program.getMetadataValue(midiLearnHandler->getPresetBindingsKey());
        // A value that holds no bindings must not leave the previous program's active.
        if (bindings.isNull() || ! midiLearnHandler->loadPresetBindings(bindings).ok)
            midiLearnHandler->clearPresetBindings();
    }

    // Gestures still on their way from other threads belong to the program that went.
    programGeneration.fetch_add(1, std::memory_order_acq_rel);
    undoRedoHandler.clear();
    undoRedoHandler.discardOpenGestures();
    if (isTracing())
        trace("reloadCurrentProgram", "exit");
}

void AudioApplication::loadProgram(const Program& source)
{
    const int bankIndex = aggregator.indexOfBank(source.getBank());
    if (bankIndex >= 0)
    {
        aggregator.setCurrentBankIndex(bankIndex);
        ProgramBank& bank = aggregator.getCurrentBank();
        const int programIndex = bank.indexOfProgram(source.getName());
        if (programIndex >= 0)
        {
            bank.setCurrentProgramIndex(programIndex);
            bank.getProgram(programIndex).applyValuesFrom(source);
            return;
        }
        Program added(source);
        added.setTemporary(true);
        added.setReadOnly(false);
        bank.addProgram(added, true);
        return;
    }
    if (! aggregator.hasCurrentBank())
        return;
    Program added(source);
    added.setTemporary(true);
    added.setReadOnly(false);
    ProgramBank& bank = aggregator.getCurrentBank();
    String name = added.getName();
    while (bank.containsProgram(name))
        name = name + " 2";
    added.setName(name);
    bank.addProgram(added, true);
}

Variant AudioApplication::getProgramMetadata(const String& key) const
{
    // A host may restore a state on its own thread meanwhile.
    const ScopedLock lock(stateLock);
    if (bankLoaderThread != nullptr && pendingStateProgram != nullptr)
        return pendingStateProgram->getMetadataValue(key);
    if (! aggregator.hasCurrentBank() || ! aggregator.getCurrentBank().hasCurrentProgram())
        return Variant();
    return aggregator.getCurrentBank().getCurrentProgram().getMetadataValue(key);
}

Result AudioApplication::setProgramMetadata(const String& key, const Variant& value)
{
    const Variant oldValue(getProgramMetadata(key));
    const Result result = applyProgramMetadata(key, value);
    if (result.ok)
        undoRedoHandler.recordMetadataChange(Variant(key), oldValue, value);
    return result;
}

Result AudioApplication::applyProgramMetadata(const String& key, const Variant& value)
{
    if (isNestedDeeperThan(value, Program::maximumMetadataNesting))
        return Result(false, "The value of \"" + key + "\" is nested too deeply", 0);
    const MessageThreadWork work(*this);
    const Result result = validateProgramMetadata(key, value);
    if (result.ok)
    {
        if (hasCurrentProgram())
            currentProgram().setMetadataValue(key, value);
        programMetadataChanged(key, value);
    }
    return result;
}

const Variant& AudioApplication::getSessionMetadata(const String& key) const
{
    return sessionMetadata.containsKey(key) ? sessionMetadata.get(key) : Variant::null;
}

Result AudioApplication::setSessionMetadata(const String& key, const Variant& value)
{
    const MessageThreadWork work(*this);
    const Result result = validateSessionMetadata(key, value);
    if (result.ok)
    {
        sessionMetadata.set(key, value);
        sessionMetadataChanged(key, value);
    }
    return result;
}

void AudioApplication::declareSessionMetadata(const String& key, const Variant& defaultValue)
{
    sessionMetadata.set(key, defaultValue);
}

void AudioApplication::setMidiLearnHandler(MidiLearnHandler* handler)
{
    if (handler == nullptr || handler == midiLearnHandler.get())
        return;
    if (midiLearnHandler != nullptr)
        midiLearnHandler->removeListener(this);
    midiLearnHandler.reset(handler);
    midiLearnHandler->addListener(this);
    midiLearnHandler->setAutomaticSaveFailureCallback([this](const Result& r) { globalMidiBindingsSaveFailed(r); });
}

void AudioApplication::setProgramBankPersistenceManager(ProgramBankPersistenceManager* manager)
{
    if (manager != nullptr && manager != persistenceManager.get())
        persistenceManager.reset(manager);
}

void AudioApplication::setBackwardCompatibilityHandler(ProgramBackwardCompatibilityHandler* handler)
{
    if (handler != nullptr && handler != compatibilityHandler.get())
        compatibilityHandler.reset(handler);
}

void AudioApplication::setStateEncryptor(AudioApplicationStateEncryptor* encryptor)
{
    if (encryptor != nullptr && encryptor != stateEncryptor.get())
        stateEncryptor.reset(encryptor);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioApplication::getPlayHeadPosition()
{
    juce::AudioPlayHead* head = getPlayHead();
    if (head == nullptr)
        return {};
    setCachedPosition(head->getPosition());
    return cachedPosition;
}

void AudioApplication::setCachedPosition(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
{
    cachedPosition = position;
    const juce::Optional<double> bpm = position.hasValue() ? position->getBpm() : juce::Optional<double>();
    // One writer (the audio thread): readers that see an odd count, or a count
    // that moved while they read, read again.
    const uint32 sequence = playHeadSequence.load(std::memory_order_relaxed);
    playHeadSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    publishedHasPosition.store(position.hasValue(), std::memory_order_relaxed);
    publishedHasTempo.store(bpm.hasValue(), std::memory_order_relaxed);
    publishedBpm.store(bpm.hasValue() ? *bpm : 0.0, std::memory_order_relaxed);
    playHeadSequence.store(sequence + 2, std::memory_order_release);
}

AudioApplication::PlayHeadTempo AudioApplication::getPlayHeadTempo() const noexcept
{
    for (;;)
    {
        const uint32 before = playHeadSequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        PlayHeadTempo tempo;
        tempo.hasPosition = publishedHasPosition.load(std::memory_order_relaxed);
        tempo.hasTempo = publishedHasTempo.load(std::memory_order_relaxed);
        tempo.bpm = publishedBpm.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (playHeadSequence.load(std::memory_order_relaxed) == before)
            return tempo;
    }
}

Result AudioApplication::handleEvent(const Event& event)
{
    return Result(false, "Unsupported event" + event.getName(), 0);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioApplication::StandaloneBasicAudioPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm(getBpm());
    info.setIsPlaying(false);
    info.setIsRecording(false);
    info.setIsLooping(false);
    return info;
}
} // namespace Corvane::juce_ext
