/*
 * Turns incoming controller and program change messages into parameter changes, taps, special
 * functions and learned bindings. handleMidiMessage looks a message up in the learn handler's
 * published snapshot; a plain binding sets its parameter at once through setHostParameter, while
 * taps, special functions and learning are pushed into midiEvents as small events.
 * handlePendingMidiEvents drains that queue later, does the work on the learn handler, the banks
 * and the tap history, and then applies the parameter changes that were put off. Most paths do
 * nothing while there is no midiLearnHandler.
 */
#include "framework/juce_ext/AudioApplication.h"

#include "framework/midi/MidiSpecialFunction.h"

namespace Corvane::juce_ext
{
namespace
{
// Gives false and leaves id as it was for notes, pitch bend and the rest, so callers must test the
// result before they use id. The mask holds numbers to 0..127.
bool toMessageId(const juce::MidiMessage& message, MidiMessageId& id)
{
    if (message.isController())
        id = MidiMessageId { MidiMessageType::CC, static_cast<uint8>(message.getControllerNumber() & 0x7f) };
    else if (message.isProgramChange())
        id = MidiMessageId { MidiMessageType::PC, static_cast<uint8>(message.getProgramChangeNumber() & 0x7f) };
    else
        return false;
    return true;
}
} // namespace

void AudioApplication::startMidiLearn(int32 scope, int32 target, float min, float max, const Variant& data, bool tap,
                                      const MidiMessageId* toReplace)
{
    // Type None and number -1 mark a binding that has no message yet; the message that completes
    // it arrives later through processMidiLearn.
    if (midiLearnHandler != nullptr)
        midiLearnHandler->startLearning(MidiBinding(scope, target, MidiMessageType::None, -1, min, max, data, tap),
                                        toReplace);
}

void AudioApplication::onMidiLearnRequest(int32 scope, const MidiLearnRequest& request)
{
    // Requests with a scope other than 0 or 1 are dropped here. The null passed below means that
    // no existing message is named for replacement.
    if (midiLearnHandler == nullptr || (scope != 0 && scope != 1))
        return;
    midiLearnHandler->startLearning(MidiBinding(scope, request.target, MidiMessageType::None, -1, request.min,
                                                request.max, request.data, request.tap),
                                    nullptr);
}

void AudioApplication::processMidiLearn(const juce::MidiMessage& message, bool stopAfterLearning)
{
    MidiMessageId id;
    if (midiLearnHandler == nullptr || ! toMessageId(message, id))
        return;
    // Learning is not completed here: the id and the stop flag travel in the event, and
    // handlePendingMidiEvents passes them to completeLearning.
    MidiDeferredEvent event;
    event.kind = MidiDeferredEvent::Learn;
    event.type = id.type;
    event.number = id.number;
    event.stopAfterLearning = stopAfterLearning;
    midiEvents.push(event);
}

void AudioApplication::cancelMidiLearn()
{
    if (midiLearnHandler != nullptr)
        midiLearnHandler->cancelLearning();
}

void AudioApplication::setHostParameter(int32 index, float value)
{
    const juce::Array<juce::AudioProcessorParameter*>& parameters = getParameters();
    // Binding targets reach this point unchecked, so a binding to a parameter that does not exist
    // ends here without effect.
    if (index < 0 || index >= parameters.size())
        return;
    // Off the message thread the value is stored at once and the message thread
    // tells the host: JUCE's notification takes its listener locks. A handler
    // that locks, allocates or renders runs there too; the others run here.
    // Inside a callback's pass (a MIDI tap the timer completes) the host hears
    // of it once the pass is let go.
    if (! isMessageThread() || callbackGate->isPassedByThisThread())
    {
        juce::AudioProcessorParameter* parameter = parameters.getUnchecked(index);
        parameter->setValue(value);
        if (index < numParameterFlags)
        {
            // The flag is released after setValue, so a thread that acquires it also sees the new
            // value. The handler below gets the value read back from the parameter, which need not
            // equal the one passed in.
            parameterChangedElsewhere[index].store(true, std::memory_order_release);
            if (! handlesOnMessageThread(index))
                parameterChanged(index, parameter->getValue());
            deferParameterChange(index, true);
        }
        return;
    }
    parameters.getUnchecked(index)->setValueNotifyingHost(value);
}

void AudioApplication::handleMidiMessage(const juce::MidiMessage& message)
{
    MidiMessageId id;
    if (midiLearnHandler == nullptr || ! toMessageId(message, id))
        return;
    // bindings points into the snapshot that reader holds, so reader has to stay in scope until
    // both loops below are done.
    const SnapshotPublisher<MidiBindingSnapshot>::Reader reader(midiLearnHandler->getSnapshot());
    const Set<MidiBinding>* bindings = reader.get() != nullptr ? reader.get()->find(id.type, id.number) : nullptr;
    if (bindings == nullptr)
        return;

    if (id.type == MidiMessageType::CC)
    {
        // Controller values 0..127 become 0..1: 0 gives 0, 127 gives 1 and 64 gives about 0.504.
        float t = static_cast<float>(message.getControllerValue()) / 127.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        // The special test comes first because such a target is no parameter index. An inverted
        // range falls as the controller rises: with min 0.8 and max 0.2, value 0 sets 0.8 and
        // value 127 sets 0.2.
        for (const MidiBinding& binding : *bindings)
        {
            if (MidiSpecialFunction::isSpecial(binding.target))
                onMidiMessageSpecialBinding(binding);
            else if (binding.tap)
                onMidiMessageTap(binding);
            else if (binding.min > binding.max)
                setHostParameter(binding.target, binding.max + (binding.min - binding.max) * (1.0f - t));
            else
                setHostParameter(binding.target, binding.min + (binding.max - binding.min) * t);
        }
        return;
    }

    // A program change carries no position, so a plain binding toggles between the two ends of its
    // range instead of scaling.
    for (const MidiBinding& binding : *bindings)
    {
        if (MidiSpecialFunction::isSpecial(binding.target))
            onMidiMessageSpecialBinding(binding);
        else if (binding.tap)
            onMidiMessageTap(binding);
        else if (float current = 0.0f; getHostParameterValue(binding.target, current))
        {
            // Ordering the ends makes an inverted range toggle like any other. With 0.2 and 0.8, a
            // current value of 0.8 goes to 0.2, while 0.5, lying below the upper end, goes to 0.8.
            const float hi = binding.min > binding.max ? binding.min : binding.max;
            const float lo = binding.min > binding.max ? binding.max : binding.min;
            setHostParameter(binding.target, current >= hi ? lo : hi);
        }
    }
}

void AudioApplication::onMidiMessageSpecialBinding(const MidiBinding& binding)
{
    // The event takes copies of plain fields, as the binding belongs to a snapshot the caller
    // holds just for the length of its loop. Type and number go along so that
    // performSpecialFunction can look the binding up again.
    MidiDeferredEvent event;
    event.kind = MidiDeferredEvent::Special;
    event.type = binding.type;
    event.number = static_cast<uint8>(binding.number & 0x7f);
    event.target = binding.target;
    // Stamped on arrival: tap tempo is worked out from these times, and the moment the queue is
    // drained would add its own jitter.
    event.timeMilliseconds = midiClockMilliseconds();
    midiEvents.push(event);
}

void AudioApplication::onMidiMessageTap(const MidiBinding& binding)
{
    MidiDeferredEvent event;
    event.kind = MidiDeferredEvent::Tap;
    event.target = binding.target;
    // The range travels with the tap, since performTap does not go back to the binding.
    event.min = binding.min;
    event.max = binding.max;
    event.timeMilliseconds = midiClockMilliseconds();
    midiEvents.push(event);
}

void AudioApplication::handlePendingMidiEvents()
{
    MidiDeferredEvent event;
    while (midiEvents.pop(event))
    {
        // Skips the event but keeps popping, so the queue is emptied even when there is no handler
        // to serve it.
        if (midiLearnHandler == nullptr)
            continue;
        switch (event.kind)
        {
            case MidiDeferredEvent::Learn:
                midiLearnHandler->completeLearning(MidiMessageId { event.type, event.number }, event.stopAfterLearning);
                break;
            case MidiDeferredEvent::Special:
                performSpecialFunction(event);
                break;
            case MidiDeferredEvent::Tap:
                performTap(event);
                break;
        }
    }
    // Comes after the loop because a tap may set a parameter through setHostParameter, which can
    // defer the change; this way it is taken up in the same pass.
    applyDeferredParameterChanges();
    // The undo history is the message thread's alone, offline too.
    if (isMessageThread())
        applyPendingGestures();
}

void AudioApplication::performSpecialFunction(const MidiDeferredEvent& event)
{
    // Tap tempo is handled before the program check, so it works without a current program.
    if (event.target == MidiSpecialFunction::TapTempo)
    {
        if (midiTapTempo.tapAt(event.timeMilliseconds))
            midiTapTempoChanged(midiTapTempo.getBpm());
        return;
    }
    if (! hasCurrentProgram())
        return;
    ProgramBank& bank = aggregator.getCurrentBank();
    const int i = bank.getCurrentProgramIndex();
    const int n = bank.getNumPrograms();

    if (event.target == MidiSpecialFunction::PresetNext || event.target == MidiSpecialFunction::PresetPrevious)
    {
        // Both directions wrap: with 8 programs, next from index 7 gives 0 and previous from 0
        // gives 7.
        const int next = event.target == MidiSpecialFunction::PresetNext ? (i < n - 1 ? i + 1 : 0)
                                                                         : (i > 0 ? i - 1 : n - 1);
        // In a bank of one program the step leads back to the same index; returning here keeps its
        // unsaved edits from being reverted.
        if (next == i)
            return;
        currentProgram().revertToSaved(true);
        setCurrentProgram(next, false);
        return;
    }
    if (event.target != MidiSpecialFunction::PresetUserSelected)
        return;

    // The binding as it stands now; it may have been removed since the message came.
    const bool cc = event.type == MidiMessageType::CC;
    if (! (cc ? midiLearnHandler->hasCCBindings(event.number) : midiLearnHandler->hasPCBindings(event.number)))
        return;
    const Set<MidiBinding>& bindings =
        cc ? midiLearnHandler->getCCBindings(event.number) : midiLearnHandler->getPCBindings(event.number);
    const int found = bindings.indexOf(MidiBinding(0, event.target, event.type, event.number, 0, 1, Variant(), false));
    if (found < 0)
        return;
    // A copy, so bankName and programName below point into it and not into the handler's set.
    const Variant data(bindings[found].data);
    if (! data.isObject())
        return;
    const Variant* bankName = getMember(data.getObjectMembers(), "Bank");
    const Variant* programName = getMember(data.getObjectMembers(), "Preset");
    if (! bankName->isString() || ! programName->isString())
        return;
    const int bankIndex = aggregator.indexOfBank(bankName->getStringReference());
    if (bankIndex < 0)
        return;
    const int programIndex = aggregator.getBank(bankIndex).indexOfProgram(programName->getStringReference());
    if (programIndex < 0)
        return;
    // Bank and program have both been found by now, so an unknown name leaves the current program
    // and its edits alone. The revert must come before the bank index moves, while
    // currentProgram() still means the program being left.
    currentProgram().revertToSaved(true);
    aggregator.setCurrentBankIndex(bankIndex);
    setCurrentProgram(programIndex, true);
}

void AudioApplication::performTap(const MidiDeferredEvent& event)
{
    float value = 0.0f;
    // addTap fills value and returns true when the tap yields one; otherwise the parameter stays
    // as it is.
    if (tapHistory.addTap(event.timeMilliseconds, event.min, event.max, value))
        setHostParameter(event.target, value);
}

void AudioApplication::onPresetMidiBindingChanged(MidiBindingChangeBroadcaster* broadcaster, const MidiBinding&,
                                                  MidiBindingChangeType::Value)
{
    // Changes from any other broadcaster are ignored; those of this object's own handler are
    // written into the current program.
    if (broadcaster == midiLearnHandler.get() && hasCurrentProgram())
        midiLearnHandler->storePresetBindings(currentProgram());
}
} // namespace Corvane::juce_ext
