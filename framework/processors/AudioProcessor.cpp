/*
 * Routes each audio block to one of five families of routines: active, bypassed, muted, warm-up or
 * tail-out. One atomic table value packs the family with a generic entry. process() reads the
 * generic entry and either copies, clears or calls a layout entry, which reads the family and runs
 * the matching routine. The mode and layout setters store their value, then raise modeVersion,
 * then rewrite the table, so an install running at the same time notices the change and repeats.
 * Warm-up and tail-out count frames as they process and switch to the target mode from inside the
 * processing call.
 */
#include "framework/processors/AudioProcessor.h"

#include "core/Result.h"
#include "framework/processors/SampleRuns.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr int tailChunkFrames = 32;

// These two modes are temporary: their routines advance transitionPosition and hand over to
// transitionTarget when the length is reached.
bool isTransitionMode(int mode) noexcept
{
    return mode == ProcessingMode::MutedWarmUp || mode == ProcessingMode::TailOut;
}

// Converts a frame count to int without an out-of-range cast, which would be undefined behaviour.
// The caller does the rounding up; the cast here only drops a fraction.
int framesToInt(double frames) noexcept
{
    // Written as a negated comparison so that NaN, which fails every ordering test, gives 0 along
    // with negative counts.
    if (!(frames >= 0.0))
        return 0;
    // Infinity and counts too large for an int end here as INT_MAX.
    if (frames >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(frames);
}
} // namespace

AudioProcessor::AudioProcessor(int inputs, int outputs, float rate)
    : sampleRate(rate),
      numInputs(inputs),
      numOutputs(outputs),
      transitionSampleRate(rate),
      blockInfos(std::make_unique<BlockInfo[]>(static_cast<std::size_t>(std::max(inputs, 0))))
{
    // The default transition lasts 250 ms, rounded up to whole frames: 12000 at 48000 Hz, and
    // 5512.5 becomes 5513 at 22050 Hz.
    transitionLength.store(framesToInt(std::ceil(static_cast<double>(rate) * 250.0 / 1000.0)),
                           std::memory_order_relaxed);
    // The table needs a valid value before the first install, because installModeRoutines reads
    // the previous one and can keep its generic entry.
    routineTable.store(makeTable(activeRoutines, genericSelectLayout0 + static_cast<unsigned>(ChannelLayout::Mono)),
                       std::memory_order_relaxed);
    // Virtual calls made during construction do not reach a derived class, so a subclass's own
    // onChannelLayoutChanged does not see this first install.
    installModeRoutines();
}

AudioProcessor::~AudioProcessor() = default;

// Rescales the transition before looking at the rate itself. transitionSampleRate therefore takes
// on each rate passed in, while sampleRate changes only to a different rate that
// validateSampleRate accepts.
void AudioProcessor::setSampleRate(float rate)
{
    const int length = transitionLength.load(std::memory_order_relaxed);
    // Recovers the duration from the frame count and the rate it was computed for, so the
    // transition keeps its time and not its frames: 12000 frames at 48000 Hz are 250 ms, which
    // become 24000 frames at 96000 Hz. With no positive earlier rate the division is skipped and
    // the stored milliseconds are used.
    if (transitionSampleRate > 0.0f)
        transitionMilliseconds = static_cast<double>(length) * 1000.0 / static_cast<double>(transitionSampleRate);
    transitionLength.store(framesToInt(std::ceil(static_cast<double>(rate) * transitionMilliseconds / 1000.0)),
                           std::memory_order_relaxed);
    transitionSampleRate = rate;

    if (rate == sampleRate)
        return;
    if (!validateSampleRate(rate).ok)
        return;
    // The field is updated before the two calls, so code reached from them already reads the new
    // rate; the old one survives only as an argument.
    const float oldRate = sampleRate;
    sampleRate = rate;
    sampleRateChanged(rate);
    onSampleRateChanged(oldRate, rate);
}

// Does nothing for an unchanged size, and a size that validateBlockSize rejects leaves the old one
// in place without telling the caller.
void AudioProcessor::setBlockSize(int frames)
{
    if (frames == blockSize)
        return;
    if (!validateBlockSize(frames).ok)
        return;
    const int oldFrames = blockSize;
    blockSize = frames;
    blockSizeChanged(frames);
    onBlockSizeChanged(oldFrames, frames);
}

void AudioProcessor::reset()
{
    onReset();
}

void AudioProcessor::copyStateFrom(const AudioComponent& other)
{
    onCopyState(other);
}

void AudioProcessor::copyStateForCrossfade(const AudioComponent& other)
{
    onCopyStateForCrossfade(other);
}

// Accepts every rate by default. An override that returns a Result with ok false makes
// setSampleRate keep the old rate and skip the change hooks.
Result AudioProcessor::validateSampleRate(float)
{
    return Result(true, "OK");
}

Result AudioProcessor::validateBlockSize(int)
{
    return Result(true, "OK");
}

// Unless overridden, a copy for a crossfade is the same as an ordinary state copy.
void AudioProcessor::onCopyStateForCrossfade(const AudioComponent& other)
{
    onCopyState(other);
}

// Judges a layout by the channel counts alone. With one input and two outputs, Mono and both
// one-to-two layouts pass but Stereo and DualMono fail; with two inputs and one output only Mono
// passes.
bool AudioProcessor::isChannelLayoutSupported(int layout) const
{
    if (numInputs < 1 || numOutputs < 1)
        return false;
    switch (layout)
    {
        case ChannelLayout::Mono:
            return true;
        case ChannelLayout::MonoToDualMono:
        case ChannelLayout::MonoToStereo:
            return numOutputs >= 2;
        case ChannelLayout::Stereo:
        case ChannelLayout::DualMono:
            return numInputs >= 2 && numOutputs >= 2;
        default:
            return false;
    }
}

// Tests both modes and not the effective one, so bypass latency is reported if either is Bypass,
// even when the own mode is Bypass and the forced mode is Mute.
float AudioProcessor::getLatency() const
{
    if (getProcessingMode() == ProcessingMode::Bypass || getForcedProcessingMode() == ProcessingMode::Bypass)
        return getBypassLatency();
    return getProcessingLatency();
}

// The pointer refers into blockInfos, so it dangles once setNumInputs changes the count. The range
// check is an assert and vanishes when NDEBUG is defined.
const AudioProcessor::BlockInfo* AudioProcessor::getInputBlockInfo(int input) const
{
    assert(input >= 0 && input < numInputs);
    return &blockInfos[static_cast<std::size_t>(input)];
}

// A forced mode of Process means that nothing is forced: own Bypass with forced Process stays
// Bypass, while own Process with forced Mute gives Mute. Processing can therefore not be forced on
// over another own mode.
int AudioProcessor::getEffectiveProcessingMode() const noexcept
{
    const int forced = getForcedProcessingMode();
    return forced != ProcessingMode::Process ? forced : getProcessingMode();
}

void AudioProcessor::setChannelLayout(int layout)
{
    // The layout is stored before the version is raised, so an installModeRoutines running on
    // another thread that read the old layout sees a changed version and starts again.
    channelLayout.store(layout, std::memory_order_relaxed);
    modeVersion.fetch_add(1, std::memory_order_acq_rel);
    const int own = getProcessingMode();
    // The table entries for these own modes do not depend on the layout. The stored value is
    // picked up by the next install that sets layout entries, and that install also calls
    // onChannelLayoutChanged.
    if (own == ProcessingMode::Bypass || own == ProcessingMode::Mute)
        return;
    unsigned table = routineTable.load(std::memory_order_relaxed);
    // Replaces only the generic entry and keeps the family. A failed exchange reloads the table,
    // so a family installed meanwhile by another thread is carried over and not overwritten with
    // an old one.
    while (!routineTable.compare_exchange_weak(table, makeTable(familyOf(table), genericForLayout(layout)),
                                               std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
    onChannelLayoutChanged(layout);
}

// A changed count discards all block infos: the new array starts value-initialised, and the old
// entries are not copied over.
void AudioProcessor::setNumInputs(int count)
{
    if (count == numInputs)
        return;
    // With a single channel, index 0 is the only valid one. For larger counts the chosen channel
    // is left as it is.
    if (count == 1)
        monoInputChannel = 0;
    // A negative count gives an empty array. Allocating before numInputs is assigned keeps the
    // count and the array in step if the allocation throws.
    blockInfos = std::make_unique<BlockInfo[]>(static_cast<std::size_t>(std::max(count, 0)));
    numInputs = count;
    onNumInputsChanged(count);
}

// Unlike the inputs, outputs have no per-channel records here, so only the count and the mono
// channel index need care.
void AudioProcessor::setNumOutputs(int count)
{
    if (count == numOutputs)
        return;
    if (count == 1)
        monoOutputChannel = 0;
    numOutputs = count;
    onNumOutputsChanged(count);
}

// Calls the hook on every call, without comparing with the stored info as the tempo and position
// setters do. The input must be within 0 to numInputs - 1.
void AudioProcessor::setInputBlockInfo(int input, const BlockInfo& info)
{
    assert(input >= 0 && input < numInputs);
    blockInfos[static_cast<std::size_t>(input)] = info;
    onInputBlockInfoChanged(input, info);
}

void AudioProcessor::setTempo(float bpm)
{
    if (bpm == tempo)
        return;
    tempo = bpm;
    onTempoChanged(bpm);
}

void AudioProcessor::setTransportPosition(std::uint64_t position)
{
    if (position == transportPosition)
        return;
    transportPosition = position;
    onTransportPositionChanged(position);
}

// Changes the override without touching the own mode. The first hook runs while the old forced
// mode is still readable, the second after the new one is stored and any install is done.
void AudioProcessor::setForcedProcessingMode(int mode, bool reinstallDuringTransition)
{
    if (getForcedProcessingMode() == mode)
        return;
    onForcedProcessingModeChanging(mode, reinstallDuringTransition);
    forcedMode.store(mode, std::memory_order_relaxed);
    modeVersion.fetch_add(1, std::memory_order_acq_rel);
    // While the own mode is a transition, installing can restart its counter or replace its
    // routines. Without reinstallDuringTransition the table is therefore left alone, and the new
    // forced mode takes effect at the next install, such as the one in endTransition.
    if (reinstallDuringTransition || !isTransitionMode(getProcessingMode()))
        installModeRoutines();
    onForcedProcessingModeChanged(mode);
}

// Setting the current mode again returns early, so it does not restart a transition that is
// already running.
void AudioProcessor::setProcessingMode(int mode)
{
    if (getProcessingMode() == mode)
        return;
    onProcessingModeChanging(mode);
    ownMode.store(mode, std::memory_order_relaxed);
    // Raised only after the mode is stored: an install that sees the new version with acquire
    // order also sees the new mode.
    modeVersion.fetch_add(1, std::memory_order_acq_rel);
    installModeRoutines();
    onProcessingModeChanged(mode);
}

// Sets the length and target but does not enter a transition mode; setProcessingMode does that. At
// 48000 Hz, 10 ms gives 480 frames, and a negative or NaN duration gives 0.
void AudioProcessor::setTransition(float milliseconds, int targetMode, bool restart)
{
    transitionLength.store(framesToInt(std::ceil(milliseconds * transitionSampleRate / 1000.0f)),
                           std::memory_order_relaxed);
    transitionMilliseconds = milliseconds;
    transitionTarget.store(targetMode, std::memory_order_relaxed);
    // Without restart the frames already counted stay, so a shorter length can end a running
    // transition at its next block.
    if (restart)
        transitionPosition.store(0, std::memory_order_relaxed);
}

// Jumps to the end of a running transition. It looks at the own mode only, so a transition mode
// that is merely forced returns false. True means the own mode was a transition, even if the
// target equals it and nothing was switched.
bool AudioProcessor::finishTransition()
{
    const int own = getProcessingMode();
    if (!isTransitionMode(own))
        return false;
    // Must come before endTransition: if the target leads into another transition, the install
    // resets the counter to 0, and a later store here would end that one too early.
    transitionPosition.store(getTransitionLength(), std::memory_order_relaxed);
    const int target = getTransitionTarget();
    if (target != own)
        endTransition(target);
    return true;
}

// Follows the same steps as setProcessingMode. It is also reached from advanceTransition, so the
// hooks and the install can run on the thread that is processing audio.
void AudioProcessor::endTransition(int target)
{
    onProcessingModeChanging(target);
    ownMode.store(target, std::memory_order_relaxed);
    modeVersion.fetch_add(1, std::memory_order_acq_rel);
    installModeRoutines();
    onProcessingModeChanged(target);
}

// Called once per block, after its samples are written, so a mode change takes effect from the
// next block. With a length of 480 and blocks of 256 the count goes 256, 512, and the transition
// lasts 512 frames.
void AudioProcessor::advanceTransition(int frames)
{
    const int length = getTransitionLength();
    const int position = transitionPosition.load(std::memory_order_relaxed);
    // Saturates, so a transition that never ends cannot overflow its counter.
    const int advanced = position > INT_MAX - frames ? INT_MAX : position + frames;
    transitionPosition.store(advanced, std::memory_order_relaxed);
    if (advanced < length)
        return;
    // The comparison is with the own mode. If the target already equals it, as can happen while a
    // transition is only forced, nothing is switched and the warm-up or tail-out goes on.
    const int target = getTransitionTarget();
    if (target != getProcessingMode())
        endTransition(target);
}

// Maps a layout to its generic entry by adding it to genericSelectLayout0, so those entries must
// stay in the order of the layout values. A layout out of range gets genericZero and plays
// silence.
unsigned AudioProcessor::genericForLayout(int layout) noexcept
{
    if (layout >= ChannelLayout::Mono && layout < ChannelLayout::count)
        return genericSelectLayout0 + static_cast<unsigned>(layout);
    return genericZero;
}

// Builds the table value for the current modes and layout and stores it, repeating if a setter
// changed something meanwhile. The family comes from the effective mode; the own mode matters only
// for the generic entry of a transition.
void AudioProcessor::installModeRoutines()
{
    bool layoutEntriesSet = false;
    int layout = ChannelLayout::Mono;
    for (;;)
    {
        // Read before the modes and the layout. A change that lands after this point raises the
        // version and is caught by the check at the end of the loop.
        const unsigned version = modeVersion.load(std::memory_order_acquire);
        const int own = getProcessingMode();
        const int effective = getEffectiveProcessingMode();
        layout = getChannelLayout();
        const unsigned previous = routineTable.load(std::memory_order_relaxed);
        unsigned table = previous;
        // Cleared on every pass, since a repeated pass may find a mode that does not use layout
        // entries.
        layoutEntriesSet = false;
        switch (effective)
        {
            case ProcessingMode::Process:
                table = makeTable(activeRoutines, genericForLayout(layout));
                layoutEntriesSet = true;
                break;
            // Bypass and Mute get generic entries that ignore the family, so process() copies or
            // clears directly; the family serves calls made straight to a layout entry.
            case ProcessingMode::Bypass:
                table = makeTable(bypassedRoutines, genericCopy);
                break;
            case ProcessingMode::Mute:
                table = makeTable(mutedRoutines, genericZero);
                break;
            case ProcessingMode::MutedWarmUp:
            case ProcessingMode::TailOut:
            {
                // Each install of a transition mode starts its count from zero, including one
                // caused by a change of the forced mode.
                transitionPosition.store(0, std::memory_order_relaxed);
                const unsigned family = effective == ProcessingMode::MutedWarmUp ? warmUpRoutines : tailOutRoutines;
                // A transition forced over an own Bypass or Mute changes only the family. The
                // generic entry already installed stays, and so does what process() does with it.
                if (own == ProcessingMode::Bypass || own == ProcessingMode::Mute)
                {
                    table = makeTable(family, genericOf(previous));
                }
                else
                {
                    table = makeTable(family, genericForLayout(layout));
                    layoutEntriesSet = true;
                }
                break;
            }
            // An unknown mode leaves the installed table untouched and skips the layout hook.
            default:
                return;
        }
        // Release order pairs with the acquire loads in processGeneric and getInstalledFamily, so
        // a thread that sees the new table also sees the writes made before it.
        routineTable.store(table, std::memory_order_release);
        // If a setter raised the version from 7 to 8 during this pass, the table just stored may
        // be built from old values, so the loop builds it again.
        if (modeVersion.load(std::memory_order_acquire) == version)
            break;
    }
    // Called after the loop, so repeated passes cause a single call, with the layout of the last
    // one.
    if (layoutEntriesSet)
        onChannelLayoutChanged(layout);
}

// Read again on each layout call and not handed down from process(). A mode change between the two
// reads can pair the old generic entry with the new family, which works because each layout entry
// can run every family.
unsigned AudioProcessor::getInstalledFamily() const noexcept
{
    return familyOf(routineTable.load(std::memory_order_acquire));
}

// ---- generic entries

template <typename T>
void AudioProcessor::processGeneric(T* const* inputs, T* const* outputs, int numInputChannels,
                                    int numOutputChannels, int numFrames)
{
    // Loaded once, so a single generic entry governs the whole block even if a setter changes the
    // table meanwhile.
    const unsigned generic = genericOf(routineTable.load(std::memory_order_acquire));
    switch (generic)
    {
        case genericCopy:
        {
            // Copies channel by channel as far as both sides go. With one input and two outputs,
            // output 0 is filled here and output 1 by the loop below.
            const int shared = std::min(numInputChannels, numOutputChannels);
            for (int i = 0; i < shared; ++i)
                copySamples<T>(inputs[i], outputs[i], numFrames);
            // Outputs beyond the inputs would keep stale samples: a layout that
            // spreads one input carries it there, any other layout leaves silence.
            const int layout = getChannelLayout();
            const bool spreadsMono = layout == ChannelLayout::MonoToDualMono || layout == ChannelLayout::MonoToStereo;
            // monoInputChannel is tested against the number of channels passed in this call, which
            // may be smaller; channel 0 is used if it does not fit.
            const int source = monoInputChannel < numInputChannels ? monoInputChannel : 0;
            for (int i = std::max(shared, 0); i < numOutputChannels; ++i)
            {
                if (spreadsMono && numInputChannels > 0)
                    copySamples<T>(inputs[source], outputs[i], numFrames);
                else
                    zeroSamples<T>(outputs[i], numFrames);
            }
            break;
        }
        // From here the channel pointers are indexed without looking at the counts, so the caller
        // must pass as many channels as the installed layout uses.
        case genericSelectLayout0 + static_cast<unsigned>(ChannelLayout::Mono):
            processMono(inputs[monoInputChannel], outputs[monoOutputChannel], numFrames);
            break;
        // One-to-two layouts write to outputs 0 and 1; monoOutputChannel applies to Mono alone.
        case genericSelectLayout0 + static_cast<unsigned>(ChannelLayout::MonoToDualMono):
            processMonoToDualMono(inputs[monoInputChannel], outputs[0], outputs[1], numFrames);
            break;
        case genericSelectLayout0 + static_cast<unsigned>(ChannelLayout::MonoToStereo):
            processMonoToStereo(inputs[monoInputChannel], outputs[0], outputs[1], numFrames);
            break;
        case genericSelectLayout0 + static_cast<unsigned>(ChannelLayout::Stereo):
            processStereo(inputs[0], inputs[1], outputs[0], outputs[1], numFrames);
            break;
        case genericSelectLayout0 + static_cast<unsigned>(ChannelLayout::DualMono):
            processDualMono(inputs[0], inputs[1], outputs[0], outputs[1], numFrames);
            break;
        // Takes genericZero and any value without a case of its own, so an unknown entry gives
        // silence and not stale samples.
        default:
            for (int i = 0; i < numOutputChannels; ++i)
                zeroSamples<T>(outputs[i], numFrames);
            break;
    }
}

void AudioProcessor::process(double* const* inputs, double* const* outputs, int numInputChannels,
                             int numOutputChannels, int numFrames)
{
    processGeneric<double>(inputs, outputs, numInputChannels, numOutputChannels, numFrames);
}

void AudioProcessor::process(float* const* inputs, float* const* outputs, int numInputChannels,
                             int numOutputChannels, int numFrames)
{
    processGeneric<float>(inputs, outputs, numInputChannels, numOutputChannels, numFrames);
}

// ---- dispatch through the table

template <typename T>
void AudioProcessor::runMono(unsigned family, const T* input, T* output, int frames)
{
    // Any family other than the four named ends in the tail-out routine, so a new family needs its
    // own case in all five run functions.
    switch (family)
    {
        case activeRoutines: processActiveMono(input, output, frames); break;
        case bypassedRoutines: processBypassedMono(input, output, frames); break;
        case mutedRoutines: processMutedMono(input, output, frames); break;
        case warmUpRoutines: processWarmUpMono(input, output, frames); break;
        default: processTailOutMono(input, output, frames); break;
    }
}

// The three output forms differ only in the routine set they select; the family has already been
// read by the caller.
template <typename T>
void AudioProcessor::runMonoToDualMono(unsigned family, const T* input, T* output0, T* output1, int frames)
{
    switch (family)
    {
        case activeRoutines: processActiveMonoToDualMono(input, output0, output1, frames); break;
        case bypassedRoutines: processBypassedMonoToDualMono(input, output0, output1, frames); break;
        case mutedRoutines: processMutedMonoToDualMono(input, output0, output1, frames); break;
        case warmUpRoutines: processWarmUpMonoToDualMono(input, output0, output1, frames); break;
        default: processTailOutMonoToDualMono(input, output0, output1, frames); break;
    }
}

template <typename T>
void AudioProcessor::runMonoToStereo(unsigned family, const T* input, T* output0, T* output1, int frames)
{
    switch (family)
    {
        case activeRoutines: processActiveMonoToStereo(input, output0, output1, frames); break;
        case bypassedRoutines: processBypassedMonoToStereo(input, output0, output1, frames); break;
        case mutedRoutines: processMutedMonoToStereo(input, output0, output1, frames); break;
        case warmUpRoutines: processWarmUpMonoToStereo(input, output0, output1, frames); break;
        default: processTailOutMonoToStereo(input, output0, output1, frames); break;
    }
}

template <typename T>
void AudioProcessor::runStereo(unsigned family, const T* input0, const T* input1, T* output0, T* output1,
                               int frames)
{
    switch (family)
    {
        case activeRoutines: processActiveStereo(input0, input1, output0, output1, frames); break;
        case bypassedRoutines: processBypassedStereo(input0, input1, output0, output1, frames); break;
        case mutedRoutines: processMutedStereo(input0, input1, output0, output1, frames); break;
        case warmUpRoutines: processWarmUpStereo(input0, input1, output0, output1, frames); break;
        default: processTailOutStereo(input0, input1, output0, output1, frames); break;
    }
}

template <typename T>
void AudioProcessor::runDualMono(unsigned family, const T* input0, const T* input1, T* output0, T* output1,
                                 int frames)
{
    switch (family)
    {
        case activeRoutines: processActiveDualMono(input0, input1, output0, output1, frames); break;
        case bypassedRoutines: processBypassedDualMono(input0, input1, output0, output1, frames); break;
        case mutedRoutines: processMutedDualMono(input0, input1, output0, output1, frames); break;
        case warmUpRoutines: processWarmUpDualMono(input0, input1, output0, output1, frames); break;
        default: processTailOutDualMono(input0, input1, output0, output1, frames); break;
    }
}

// The templates are defined in this source file, so code in other translation units can link only
// against the double and float versions instantiated here.
template void AudioProcessor::runMono<double>(unsigned, const double*, double*, int);
template void AudioProcessor::runMono<float>(unsigned, const float*, float*, int);
template void AudioProcessor::runMonoToDualMono<double>(unsigned, const double*, double*, double*, int);
template void AudioProcessor::runMonoToDualMono<float>(unsigned, const float*, float*, float*, int);
template void AudioProcessor::runMonoToStereo<double>(unsigned, const double*, double*, double*, int);
template void AudioProcessor::runMonoToStereo<float>(unsigned, const float*, float*, float*, int);
template void AudioProcessor::runStereo<double>(unsigned, const double*, const double*, double*, double*, int);
template void AudioProcessor::runStereo<float>(unsigned, const float*, const float*, float*, float*, int);
template void AudioProcessor::runDualMono<double>(unsigned, const double*, const double*, double*, double*, int);
template void AudioProcessor::runDualMono<float>(unsigned, const float*, const float*, float*, float*, int);

// ---- layout entries

void AudioProcessor::processMono(const double* input, double* output, int frames)
{
    // A caller that comes here directly, without process(), still follows the current mode, since
    // the family is looked up on each call.
    runMono<double>(getInstalledFamily(), input, output, frames);
}

void AudioProcessor::processMono(const float* input, float* output, int frames)
{
    runMono<float>(getInstalledFamily(), input, output, frames);
}

void AudioProcessor::processMonoToDualMono(const double* input, double* output0, double* output1, int frames)
{
    runMonoToDualMono<double>(getInstalledFamily(), input, output0, output1, frames);
}

void AudioProcessor::processMonoToDualMono(const float* input, float* output0, float* output1, int frames)
{
    runMonoToDualMono<float>(getInstalledFamily(), input, output0, output1, frames);
}

void AudioProcessor::processMonoToStereo(const double* input, double* output0, double* output1, int frames)
{
    runMonoToStereo<double>(getInstalledFamily(), input, output0, output1, frames);
}

void AudioProcessor::processMonoToStereo(const float* input, float* output0, float* output1, int frames)
{
    runMonoToStereo<float>(getInstalledFamily(), input, output0, output1, frames);
}

void AudioProcessor::processStereo(const double* input0, const double* input1, double* output0, double* output1,
                                   int frames)
{
    runStereo<double>(getInstalledFamily(), input0, input1, output0, output1, frames);
}

void AudioProcessor::processStereo(const float* input0, const float* input1, float* output0, float* output1,
                                   int frames)
{
    runStereo<float>(getInstalledFamily(), input0, input1, output0, output1, frames);
}

void AudioProcessor::processDualMono(const double* input0, const double* input1, double* output0,
                                     double* output1, int frames)
{
    runDualMono<double>(getInstalledFamily(), input0, input1, output0, output1, frames);
}

void AudioProcessor::processDualMono(const float* input0, const float* input1, float* output0, float* output1,
                                     int frames)
{
    runDualMono<float>(getInstalledFamily(), input0, input1, output0, output1, frames);
}

// ---- default active routines that widen the mono one

void AudioProcessor::processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames)
{
    // Runs the mono routine once and duplicates its result. A second run for output1 would advance
    // the routine's internal state twice per block.
    processActiveMono(input, output0, frames);
    copySamples<double>(output0, output1, frames);
}

void AudioProcessor::processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames)
{
    processActiveMono(input, output0, frames);
    copySamples<float>(output0, output1, frames);
}

// Gives the same result as the stereo form until a subclass overrides one of them.
void AudioProcessor::processActiveMonoToDualMono(const double* input, double* output0, double* output1, int frames)
{
    processActiveMono(input, output0, frames);
    copySamples<double>(output0, output1, frames);
}

void AudioProcessor::processActiveMonoToDualMono(const float* input, float* output0, float* output1, int frames)
{
    processActiveMono(input, output0, frames);
    copySamples<float>(output0, output1, frames);
}

// ---- muted

void AudioProcessor::processMutedMono(const double*, double* output, int frames)
{
    // The active routine is not called while muted, so its state stands still and does not follow
    // the input; warm-up is the mode that keeps it running in silence.
    zeroSamples(output, frames);
}

void AudioProcessor::processMutedMono(const float*, float* output, int frames)
{
    zeroSamples(output, frames);
}

void AudioProcessor::processMutedMonoToDualMono(const double*, double* output0, double* output1, int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

void AudioProcessor::processMutedMonoToDualMono(const float*, float* output0, float* output1, int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

void AudioProcessor::processMutedMonoToStereo(const double*, double* output0, double* output1, int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

void AudioProcessor::processMutedMonoToStereo(const float*, float* output0, float* output1, int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

void AudioProcessor::processMutedStereo(const double*, const double*, double* output0, double* output1, int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

void AudioProcessor::processMutedStereo(const float*, const float*, float* output0, float* output1, int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

void AudioProcessor::processMutedDualMono(const double*, const double*, double* output0, double* output1,
                                          int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

void AudioProcessor::processMutedDualMono(const float*, const float*, float* output0, float* output1, int frames)
{
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
}

// ---- bypassed

void AudioProcessor::processBypassedMono(const double* input, double* output, int frames)
{
    // Passes the input on without delay or gain and without running the active routine.
    copySamples(input, output, frames);
}

void AudioProcessor::processBypassedMono(const float* input, float* output, int frames)
{
    copySamples(input, output, frames);
}

void AudioProcessor::processBypassedMonoToDualMono(const double* input, double* output0, double* output1,
                                                   int frames)
{
    // Both outputs receive the mono input at full level, with no reduction for feeding two
    // channels.
    copySamples(input, output1, frames);
    copySamples(input, output0, frames);
}

void AudioProcessor::processBypassedMonoToDualMono(const float* input, float* output0, float* output1, int frames)
{
    copySamples(input, output1, frames);
    copySamples(input, output0, frames);
}

void AudioProcessor::processBypassedMonoToStereo(const double* input, double* output0, double* output1,
                                                 int frames)
{
    copySamples(input, output1, frames);
    copySamples(input, output0, frames);
}

void AudioProcessor::processBypassedMonoToStereo(const float* input, float* output0, float* output1, int frames)
{
    copySamples(input, output1, frames);
    copySamples(input, output0, frames);
}

void AudioProcessor::processBypassedStereo(const double* input0, const double* input1, double* output0,
                                           double* output1, int frames)
{
    // Each channel goes straight through, so Stereo and DualMono behave alike in bypass.
    copySamples(input0, output0, frames);
    copySamples(input1, output1, frames);
}

void AudioProcessor::processBypassedStereo(const float* input0, const float* input1, float* output0,
                                           float* output1, int frames)
{
    copySamples(input0, output0, frames);
    copySamples(input1, output1, frames);
}

void AudioProcessor::processBypassedDualMono(const double* input0, const double* input1, double* output0,
                                             double* output1, int frames)
{
    copySamples(input0, output0, frames);
    copySamples(input1, output1, frames);
}

void AudioProcessor::processBypassedDualMono(const float* input0, const float* input1, float* output0,
                                             float* output1, int frames)
{
    copySamples(input0, output0, frames);
    copySamples(input1, output1, frames);
}

// ---- muted warm-up: the active routine hears the input, the listener hears silence

template <typename T>
void AudioProcessor::warmUpMono(const T* input, T* output, int frames)
{
    // The output buffer doubles as scratch space for the active routine. Clearing must follow, or
    // the listener would hear the warm-up.
    processActiveMono(input, output, frames);
    zeroSamples(output, frames);
    // Comes last because it may switch the mode and call hooks; by then this block is finished.
    advanceTransition(frames);
}

// The dual flag chooses which active routine is warmed up, so the state being prepared is the one
// that the same layout uses after the switch.
template <typename T>
void AudioProcessor::warmUpOneToTwo(bool dual, const T* input, T* output0, T* output1, int frames)
{
    if (dual)
        processActiveMonoToDualMono(input, output0, output1, frames);
    else
        processActiveMonoToStereo(input, output0, output1, frames);
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
    advanceTransition(frames);
}

// Both inputs reach the active routine unchanged, and both outputs are cleared afterwards.
template <typename T>
void AudioProcessor::warmUpTwoToTwo(bool dual, const T* input0, const T* input1, T* output0, T* output1,
                                    int frames)
{
    if (dual)
        processActiveDualMono(input0, input1, output0, output1, frames);
    else
        processActiveStereo(input0, input1, output0, output1, frames);
    zeroSamples(output0, frames);
    zeroSamples(output1, frames);
    // Counts frames and not samples, so two channels advance the transition no faster than one.
    advanceTransition(frames);
}

// The typed overloads only fix the sample type and the flag; the work and the order of steps are
// in the shared templates.
void AudioProcessor::processWarmUpMono(const double* input, double* output, int frames)
{
    warmUpMono(input, output, frames);
}

void AudioProcessor::processWarmUpMono(const float* input, float* output, int frames)
{
    warmUpMono(input, output, frames);
}

void AudioProcessor::processWarmUpMonoToDualMono(const double* input, double* output0, double* output1, int frames)
{
    warmUpOneToTwo(true, input, output0, output1, frames);
}

void AudioProcessor::processWarmUpMonoToDualMono(const float* input, float* output0, float* output1, int frames)
{
    warmUpOneToTwo(true, input, output0, output1, frames);
}

void AudioProcessor::processWarmUpMonoToStereo(const double* input, double* output0, double* output1, int frames)
{
    warmUpOneToTwo(false, input, output0, output1, frames);
}

void AudioProcessor::processWarmUpMonoToStereo(const float* input, float* output0, float* output1, int frames)
{
    warmUpOneToTwo(false, input, output0, output1, frames);
}

void AudioProcessor::processWarmUpStereo(const double* input0, const double* input1, double* output0,
                                         double* output1, int frames)
{
    warmUpTwoToTwo(false, input0, input1, output0, output1, frames);
}

void AudioProcessor::processWarmUpStereo(const float* input0, const float* input1, float* output0, float* output1,
                                         int frames)
{
    warmUpTwoToTwo(false, input0, input1, output0, output1, frames);
}

void AudioProcessor::processWarmUpDualMono(const double* input0, const double* input1, double* output0,
                                           double* output1, int frames)
{
    warmUpTwoToTwo(true, input0, input1, output0, output1, frames);
}

void AudioProcessor::processWarmUpDualMono(const float* input0, const float* input1, float* output0,
                                           float* output1, int frames)
{
    warmUpTwoToTwo(true, input0, input1, output0, output1, frames);
}

// ---- tail-out: the dry signal plus the active routine's answer to silence,
// fed in 32-frame chunks so that no buffer beyond the stack is needed

template <typename T>
void AudioProcessor::tailOutMono(const T* input, T* output, int frames)
{
    // The dry copy comes first because the tail is added on top of it; copying later would erase
    // what was added. After this line the input is not read again.
    copySamples(input, output, frames);
    T chunk[tailChunkFrames];
    // The last chunk may be shorter: 100 frames run as 32, 32, 32 and 4. Zero frames skip the
    // loop.
    for (int start = 0; start < frames; start += tailChunkFrames)
    {
        const int count = std::min(tailChunkFrames, frames - start);
        // Cleared on every pass, since the previous pass left the active routine's output in the
        // chunk, and feeding that back would act as new input.
        zeroSamples(chunk, count);
        // Input and output are the same buffer, so an active routine must be able to work in
        // place. It must also accept blocks of 32 frames or fewer, whatever the block size set.
        processActiveMono(chunk, chunk, count);
        addSamples(chunk, output + start, count);
    }
    // Advances by the whole block after the loop. Doing it per chunk could switch the mode halfway
    // through a block.
    advanceTransition(frames);
}

template <typename T>
void AudioProcessor::tailOutOneToTwo(bool dual, const T* input, T* output0, T* output1, int frames)
{
    // Both outputs get the full dry signal before any tail is added.
    copySamples(input, output1, frames);
    copySamples(input, output0, frames);
    T chunk0[tailChunkFrames];
    T chunk1[tailChunkFrames];
    for (int start = 0; start < frames; start += tailChunkFrames)
    {
        // Keeps the final chunk inside the block; both chunk arrays hold at most tailChunkFrames
        // samples.
        const int count = std::min(tailChunkFrames, frames - start);
        zeroSamples(chunk0, count);
        zeroSamples(chunk1, count);
        // chunk0 is both the silent input and the first output. The default active routines cope
        // with this by processing chunk0 in place and then copying it to chunk1.
        if (dual)
            processActiveMonoToDualMono(chunk0, chunk0, chunk1, count);
        else
            processActiveMonoToStereo(chunk0, chunk0, chunk1, count);
        addSamples(chunk0, output0 + start, count);
        addSamples(chunk1, output1 + start, count);
    }
    advanceTransition(frames);
}

template <typename T>
void AudioProcessor::tailOutTwoToTwo(bool dual, const T* input0, const T* input1, T* output0, T* output1,
                                     int frames)
{
    // Each channel keeps its own dry signal; the tail for both comes from a single active call per
    // chunk.
    copySamples(input0, output0, frames);
    copySamples(input1, output1, frames);
    T chunk0[tailChunkFrames];
    T chunk1[tailChunkFrames];
    for (int start = 0; start < frames; start += tailChunkFrames)
    {
        const int count = std::min(tailChunkFrames, frames - start);
        // Both chunks serve as inputs here, so both must be silent before each call.
        zeroSamples(chunk0, count);
        zeroSamples(chunk1, count);
        // The outputs overwrite the inputs, so a two-channel active routine must read both input
        // samples of a frame before it writes either output.
        if (dual)
            processActiveDualMono(chunk0, chunk1, chunk0, chunk1, count);
        else
            processActiveStereo(chunk0, chunk1, chunk0, chunk1, count);
        addSamples(chunk0, output0 + start, count);
        addSamples(chunk1, output1 + start, count);
    }
    // Runs once for both channels; a switch made here leaves this block complete and applies from
    // the next one.
    advanceTransition(frames);
}

void AudioProcessor::processTailOutMono(const double* input, double* output, int frames)
{
    tailOutMono(input, output, frames);
}

void AudioProcessor::processTailOutMono(const float* input, float* output, int frames)
{
    tailOutMono(input, output, frames);
}

void AudioProcessor::processTailOutMonoToDualMono(const double* input, double* output0, double* output1,
                                                  int frames)
{
    // The flag true selects the dual mono active routine, so the tail comes from the routine that
    // built it up in this layout.
    tailOutOneToTwo(true, input, output0, output1, frames);
}

void AudioProcessor::processTailOutMonoToDualMono(const float* input, float* output0, float* output1, int frames)
{
    tailOutOneToTwo(true, input, output0, output1, frames);
}

void AudioProcessor::processTailOutMonoToStereo(const double* input, double* output0, double* output1, int frames)
{
    tailOutOneToTwo(false, input, output0, output1, frames);
}

void AudioProcessor::processTailOutMonoToStereo(const float* input, float* output0, float* output1, int frames)
{
    tailOutOneToTwo(false, input, output0, output1, frames);
}

void AudioProcessor::processTailOutStereo(const double* input0, const double* input1, double* output0,
                                          double* output1, int frames)
{
    tailOutTwoToTwo(false, input0, input1, output0, output1, frames);
}

void AudioProcessor::processTailOutStereo(const float* input0, const float* input1, float* output0,
                                          float* output1, int frames)
{
    tailOutTwoToTwo(false, input0, input1, output0, output1, frames);
}

void AudioProcessor::processTailOutDualMono(const double* input0, const double* input1, double* output0,
                                            double* output1, int frames)
{
    // Passing true keeps the tail on processActiveDualMono; false would ask processActiveStereo,
    // which a subclass may implement differently.
    tailOutTwoToTwo(true, input0, input1, output0, output1, frames);
}

void AudioProcessor::processTailOutDualMono(const float* input0, const float* input1, float* output0,
                                            float* output1, int frames)
{
    tailOutTwoToTwo(true, input0, input1, output0, output1, frames);
}
} // namespace Corvane
