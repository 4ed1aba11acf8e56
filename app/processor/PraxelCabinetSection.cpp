/*
 * Runs two cabinets on one or two channels: for each channel a merger blends the paths of cabinet
 * 0 and cabinet 1, and a path is a model, a convolver or an override. Parameters go straight to
 * the processors, while a change of path, balance or mode is stored in an atomic, bumps `version`
 * and is sent out whole by `publish`. `beginBlock` takes up the latest settings, so it comes
 * before the process methods of a block. Audio arrives as double and passes the mergers as float,
 * through scratch buffers that `setBlockSize` must have sized. Type changes, override changes and
 * preparation take turns on `lock`; balance and mode changes do not take it.
 */
#include "app/processor/PraxelCabinetSection.h"

#include "cabinet/grid/CabinetRebuildWorker.h"

#include "cabinet/archive/PraxelCabinet.h"
#include "framework/processors/ProcessingMode.h"
#include "framework/processors/SampleRuns.h"

#include <algorithm>

namespace
{
using Corvane::LoadRecord;
using Corvane::ProcessingMode;
using Corvane::String;
using Corvane::Variant;

// The load record a cabinet has until a usable model is set, and again when `setModel` falls back.
// Values are copied by index, so the order must match `LoadRecord::values`.
constexpr double transparentValues[LoadRecord::numValues] = { 0.0,    4.0,    0.001, 0.001, 0.001, 14382.0,
                                                              0.0105, 1e-12,  1e-12, 1e-12, 1e-12 };

// A cabinet's 20 parameters (from its first index): the model's parameter by
// name, and the convolver's by index or -1.
struct CabinetTarget
{
    // Resolved by name once in the constructor. A name the model does not know becomes -1, and its
    // values then skip the model.
    const char* modelParameter;
    // Passed on as it stands, so it must follow the convolver's own parameter numbering.
    int convolverParameter;
};

// The row number is the offset from the cabinet's first parameter, so rows cannot be reordered
// without moving host parameters. For example, section index 29 is 20 + 9 for the second cabinet:
// row 9, "Level", which reaches the models' "Level" and the convolvers' parameter 1.
constexpr CabinetTarget cabinetTargets[PraxelCabinetSection::numCabinetParameters] = {
    { "X", -1 },           { "Y", -1 },           { "Z", -1 },           { "W", -1 },
    { "Resonance", 2 },    { "Late Reflections", -1 }, { "HPF", 3 },     { "LPF", 4 },
    { "Phase", 8 },        { "Level", 1 },        { "Panning", 6 },      { "Peak 1 Freq", -1 },
    { "Peak 2 Freq", -1 }, { "Peak 3 Freq", -1 }, { "Peak 1 Gain", -1 }, { "Peak 2 Gain", -1 },
    { "Peak 3 Gain", -1 }, { "Peak 1 Q", -1 },    { "Peak 2 Q", -1 },    { "Peak 3 Q", -1 },
};

// Indexed by band, in the order of the peak status parameters.
constexpr const char* peakStatusParameters[PraxelCabinetSection::numPeakBands] = { "Peak 1 Status", "Peak 2 Status",
                                                                                   "Peak 3 Status" };

// Compares names one by one and returns the first match, or -1 when there is none; callers must
// check before using the index.
int parameterIndexOf(const Corvane::ProgrammableComponent& component, const char* name)
{
    const String wanted(name);
    for (int i = 0; i < component.getNumParameters(); ++i)
        if (component.getParameterName(i) == wanted)
            return i;
    return -1;
}

void toFloat(const double* source, float* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = static_cast<float>(source[i]);
}

void toDouble(const float* source, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = static_cast<double>(source[i]);
}

void scaleSamples(double* samples, double gain, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        samples[i] *= gain;
}

void addInto(const double* a, const double* b, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = a[i] + b[i];
}
} // namespace

LoadRecord PraxelCabinetSection::transparentLoadRecord() noexcept
{
    LoadRecord record {};
    for (int i = 0; i < LoadRecord::numValues; ++i)
        record.values[i] = transparentValues[i];
    return record;
}

// ---- construction

PraxelCabinetSection::PraxelCabinetSection(PraxelCabinetManager& manager, const Corvane::AudioBlockEpoch& epoch,
                                           float sampleRate)
    : cabinetManager(manager), blockEpoch(epoch), mergerLeft(sampleRate), mergerRight(sampleRate)
{
    // All four models start on the transparent grid, so there is something to run before any model
    // name is set.
    const Corvane::RadialIRGrid* transparentGrid = PraxelCabinet::getTransparentCabinet()->getGrid();
    static const char* const convolverNames[2][2] = { { "Convolver1L", "Convolver1R" },
                                                      { "Convolver2L", "Convolver2R" } };
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
            models[c][ch] = std::make_unique<Corvane::Azimut4>(transparentGrid, sampleRate);
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
            convolvers[c][ch] = std::make_unique<Convolver>(convolverNames[c][ch], sampleRate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < LoadRecord::numValues; ++i)
            loadRecords[c][i].store(transparentValues[i], std::memory_order_relaxed);

    // One model is enough for the lookup: all four are of the same class, so the indices hold for
    // each of them.
    for (int i = 0; i < numCabinetParameters; ++i)
        modelTargets[i] = parameterIndexOf(*models[0][0], cabinetTargets[i].modelParameter);
    for (int i = 0; i < numPeakBands; ++i)
        modelPeakStatus[i] = parameterIndexOf(*models[0][0], peakStatusParameters[i]);
    const int level = parameterIndexOf(*models[0][0], "Level");
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
        {
            if (level >= 0)
                models[c][ch]->setParameterRange(level, Corvane::ParameterRange(-36.0f, 0.0f));
            convolvers[c][ch]->setParameterRange(Convolver::Parameter::inputLevel,
                                                 Corvane::ParameterRange(-18.0f, 18.0f));
            // The last argument is 1 for the first cabinet and 2 for the second, while both
            // channels of one cabinet get identical settings.
            models[c][ch]->setLateReflectionsNoise(400.0f, 16000, 0.23f, static_cast<Corvane::uint32>(c + 1));
        }

    publish(true);
}

// Takes no lock: each value is an atomic of its own.
Corvane::LoadRecord PraxelCabinetSection::getLoadRecord(int cabinet) const noexcept
{
    LoadRecord record {};
    for (int i = 0; i < LoadRecord::numValues; ++i)
        record.values[i] = loadRecords[cabinet][i].load(std::memory_order_relaxed);
    return record;
}

// ---- settings

PraxelCabinetSection::CabinetPath* PraxelCabinetSection::path(int cabinet, int channel) const noexcept
{
    // An override wins over the cabinet type. `setExternal` may still flip the type beneath it,
    // and that choice shows once the override is cleared with null.
    if (CabinetPath* stand = overrides[cabinet][channel].load(std::memory_order_acquire))
        return stand;
    if (external[cabinet].load(std::memory_order_acquire))
        return convolvers[cabinet][channel].get();
    return models[cabinet][channel].get();
}

void PraxelCabinetSection::preparePath(CabinetPath& path, const Merger& merger)
{
    // A merger that has no rate or block size yet leaves the path's own values alone;
    // `setSampleRate` and `setBlockSize` later reach every processor, in a path or not.
    if (merger.getSampleRate() > 0.0f)
        path.setSampleRate(merger.getSampleRate());
    if (merger.getBlockSize() > 0)
        path.setBlockSize(merger.getBlockSize());
    const float bpm = tempo.load(std::memory_order_relaxed);
    if (bpm > 0.0f)
        path.setTempo(bpm);
}

void PraxelCabinetSection::publish(bool prepareNewPaths)
{
    // Writers on different threads meet here without a common lock. The version is read before the
    // settings are gathered and compared after they are published. If it was 7 at the start and
    // another thread stores a new balance and bumps it to 8, this pass may have sent the old
    // balance, so the check fails and another pass gathers everything again.
    for (;;)
    {
        const std::uint64_t current = version.load(std::memory_order_acquire);
        Settings next;
        next.version = current;
        next.pan = panMode.load(std::memory_order_acquire);
        // The two gains add up to 1: a balance of 0.25 gives the first cabinet 0.75 and the second
        // 0.25. Pan mode ignores the balance and gives each 0.5, which `processPanned` makes up
        // for by doubling.
        const float a = next.pan ? 0.5f : balance.load(std::memory_order_acquire);
        for (int ch = 0; ch < 2; ++ch)
        {
            next.routing[ch].processors[0] = path(0, ch);
            next.routing[ch].processors[1] = path(1, ch);
            next.routing[ch].gains[0] = 1.0f - a;
            next.routing[ch].gains[1] = a;
        }
        if (prepareNewPaths)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                Merger& merger = getMerger(ch);
                for (int c = 0; c < 2; ++c)
                {
                    CabinetPath* entering = next.routing[ch].processors[c];
                    // A processor the merger already holds may be running in a block, so only one
                    // that is new to it is prepared.
                    if (entering != nullptr && entering != merger.getProcessor(c))
                    {
                        // It may have left a path only just now.
                        settings.waitForLatestChange();
                        merger.waitForLatestChange();
                        preparePath(*entering, merger);
                    }
                }
            }
        }
        settings.publish(next);
        // Without a block running, the mergers take it at once; a block takes it itself.
        if (!blockEpoch.isInsideBlock())
        {
            // `appliedVersion` is left alone here, so `beginBlock` still compares versions for
            // itself and applies this routing if it has not yet done so.
            mergerLeft.setRouting(next.routing[0]);
            mergerRight.setRouting(next.routing[1]);
        }
        if (version.load(std::memory_order_acquire) == current)
            return;
    }
}

void PraxelCabinetSection::updateGains()
{
    // Comes after the caller has stored its value. Bumped earlier, a `publish` on another thread
    // could gather the old value under the new version and see no reason to go round again.
    version.fetch_add(1, std::memory_order_acq_rel);
    publish(false);
}

// Returns true only for balance and processing mode, the two that publish new settings; the others
// go directly to the processors. Each range is turned into a cabinet and an offset: index 25 is
// cabinet 1, offset 5, and index 43 is cabinet 0, peak band 1. An index outside the ranges changes
// nothing.
bool PraxelCabinetSection::parameterChanged(int index, float value)
{
    if (index >= Parameter::cabinet1First && index < Parameter::cabinet2First)
        setParameter(0, index - Parameter::cabinet1First, value);
    else if (index >= Parameter::cabinet2First && index < Parameter::balance)
        setParameter(1, index - Parameter::cabinet2First, value);
    else if (index == Parameter::balance || index == Parameter::processingMode)
    {
        if (index == Parameter::balance)
            balance.store(value, std::memory_order_release);
        else
            panMode.store(value >= 0.5f, std::memory_order_release);
        updateGains();
        return true;
    }
    else if (index >= Parameter::cabinet1PeakStatus && index < Parameter::cabinet2PeakStatus)
        setPeakStatus(0, index - Parameter::cabinet1PeakStatus, value);
    else if (index >= Parameter::cabinet2PeakStatus && index < Parameter::numParameters)
        setPeakStatus(1, index - Parameter::cabinet2PeakStatus, value);
    return false;
}

// A null processor gives the place back to the model or convolver. Only the pointer is kept, so
// the caller must keep the processor alive until it has been replaced here.
void PraxelCabinetSection::setPathOverride(int cabinet, int channel, CabinetPath* processor)
{
    if (cabinet < 0 || cabinet > 1 || channel < 0 || channel > 1)
        return;
    const std::lock_guard<std::mutex> guard(lock);
    if (overrides[cabinet][channel].load() == processor)
        return;
    // Prepared before it can be reached.
    if (processor != nullptr)
    {
        settings.waitForLatestChange();
        preparePath(*processor, getMerger(channel));
    }
    // Store, then bump, then publish: `publish` reads the override through `path`, and its retry
    // check counts on the bump following the store.
    overrides[cabinet][channel].store(processor, std::memory_order_release);
    version.fetch_add(1, std::memory_order_acq_rel);
    publish(true);
}

void PraxelCabinetSection::setExternal(int cabinet, bool toExternal)
{
    const std::lock_guard<std::mutex> guard(lock);
    // The same type again leaves the running processors alone.
    if (external[cabinet].load() == toExternal)
        return;
    // Chosen by type alone, even where an override stands, so the processor is ready when the
    // override goes.
    CabinetPath* next[2];
    for (int ch = 0; ch < 2; ++ch)
        next[ch] = toExternal ? static_cast<CabinetPath*>(convolvers[cabinet][ch].get())
                              : static_cast<CabinetPath*>(models[cabinet][ch].get());
    settings.waitForLatestChange();
    for (int ch = 0; ch < 2; ++ch)
    {
        getMerger(ch).waitForLatestChange();
        preparePath(*next[ch], getMerger(ch));
    }
    // Must follow the preparation above. A balance change takes no lock and calls
    // `publish(false)`, which prepares nothing, yet it can pick up the new type as soon as this
    // flag is set.
    external[cabinet].store(toExternal, std::memory_order_release);
    version.fetch_add(1, std::memory_order_acq_rel);
    publish(true);
}

void PraxelCabinetSection::setModel(int cabinet, const Variant& name)
{
    // Stays null for a value that is no string, an unknown name, a failed load, or a cabinet
    // without a grid or with a bad status. The models then take the default cabinet's grid and the
    // record takes the transparent values.
    const PraxelCabinet* chosen = nullptr;
    if (name.isString())
    {
        const int index = cabinetManager.indexOf(name.getString());
        if (index >= 0 && cabinetManager.loadCabinet(index).ok)
        {
            const PraxelCabinet* loaded = cabinetManager.getCabinet(index);
            if (loaded != nullptr && loaded->getGrid() != nullptr && loaded->getStatus().ok)
                chosen = loaded;
        }
    }
    const Corvane::RadialIRGrid* grid =
        chosen != nullptr ? chosen->getGrid() : cabinetManager.getDefaultCabinet()->getGrid();
    for (int ch = 0; ch < 2; ++ch)
        models[cabinet][ch]->setIRHandler(grid);
    // The type is not looked at, so the record follows the model name even while the cabinet runs
    // on an impulse response.
    for (int i = 0; i < LoadRecord::numValues; ++i)
        loadRecords[cabinet][i].store(chosen != nullptr ? chosen->getLoadRecord()[i] : transparentValues[i],
                                      std::memory_order_relaxed);
}

Corvane::Result PraxelCabinetSection::validateImpulseResponse(int cabinet, const Variant& path)
{
    // Asking one channel is enough, since `setImpulseResponse` gives both convolvers of the
    // cabinet the same path.
    return convolvers[cabinet][0]->validateMetadataValue(Convolver::metadataKey(0), path);
}

void PraxelCabinetSection::setImpulseResponse(int cabinet, const Variant& path)
{
    // Set whether or not the convolvers are in use, so a later switch of type finds the response
    // already chosen.
    for (int ch = 0; ch < 2; ++ch)
        convolvers[cabinet][ch]->setMetadataValue(Convolver::metadataKey(0), path);
}

// Writes to the model and the convolver alike, whichever is running, so a type change keeps the
// settings. An override gets nothing from here. The offset is not checked: it must lie within
// `cabinetTargets`, as the ranges in `parameterChanged` ensure.
void PraxelCabinetSection::setParameter(int cabinet, int offset, float value)
{
    const CabinetTarget& target = cabinetTargets[offset];
    const int modelIndex = modelTargets[offset];
    for (int ch = 0; ch < 2; ++ch)
        if (modelIndex >= 0)
            models[cabinet][ch]->setParameterValue(modelIndex, value);
    if (target.convolverParameter >= 0)
        for (int ch = 0; ch < 2; ++ch)
            convolvers[cabinet][ch]->setParameterValue(target.convolverParameter, value);
}

void PraxelCabinetSection::setPeakStatus(int cabinet, int band, float value)
{
    const int modelIndex = modelPeakStatus[band];
    if (modelIndex >= 0)
        for (int ch = 0; ch < 2; ++ch)
            models[cabinet][ch]->setParameterValue(modelIndex, value);
}

void PraxelCabinetSection::setForcedProcessingMode(int mode)
{
    // Both mergers get the same mode; `processes` relies on this when it asks only the left one.
    mergerLeft.setForcedProcessingMode(mode, true);
    mergerRight.setForcedProcessingMode(mode, true);
}

// ---- preparation

void PraxelCabinetSection::forEachProcessor(const std::function<void(CabinetPath&)>& visit)
{
    // Includes processors that are in no path. An override set in several places is visited once
    // for each.
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
        {
            visit(*models[c][ch]);
            visit(*convolvers[c][ch]);
            if (CabinetPath* stand = overrides[c][ch].load(std::memory_order_acquire))
                visit(*stand);
        }
}

void PraxelCabinetSection::setSampleRate(float rate)
{
    // Keeps a type or override change from copying the old rate out of a merger while the
    // processors are being moved to the new one.
    const std::lock_guard<std::mutex> guard(lock);
    mergerLeft.setSampleRate(rate);
    mergerRight.setSampleRate(rate);
    // The processors that are in no path now are ready for a type change.
    forEachProcessor([rate](CabinetPath& p) { p.setSampleRate(rate); });
}

void PraxelCabinetSection::setBlockSize(int frames)
{
    const std::lock_guard<std::mutex> guard(lock);
    mergerLeft.setBlockSize(frames);
    mergerRight.setBlockSize(frames);
    forEachProcessor([frames](CabinetPath& p) { p.setBlockSize(frames); });
    // Every process method writes through these buffers, so no block may be running while they are
    // resized.
    panSumBuffers.resize(frames);
    floatBuffers.resize(frames);
}

void PraxelCabinetSection::setTempo(float bpm)
{
    mergerLeft.setTempo(bpm);
    mergerRight.setTempo(bpm);
    // Kept for `preparePath`, which hands it to processors entering a path later.
    tempo.store(bpm, std::memory_order_relaxed);
}

void PraxelCabinetSection::settle()
{
    for (auto& cabinet : models)
        for (auto& model : cabinet)
            model->settle();
}

void PraxelCabinetSection::setRebuildsOnOwnerThread(bool onOwner)
{
    // Switched over before the wait below, so the worker is not given new rebuilds while it is
    // being drained.
    for (auto& cabinet : models)
        for (auto& model : cabinet)
            model->setRebuildsOnOwnerThread(onOwner);
    // A rebuild the worker had begun must not land inside a later block.
    if (onOwner)
    {
        Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
        // Carries out what was requested but not yet done, so it does not wait for the next call
        // between blocks.
        runOwnRequestedRebuilds();
    }
}

void PraxelCabinetSection::runOwnRequestedRebuilds()
{
    for (auto& cabinet : models)
        for (auto& model : cabinet)
            model->runOwnRequestedRebuilds();
}

void PraxelCabinetSection::reset()
{
    mergerLeft.reset();
    mergerRight.reset();
}

int PraxelCabinetSection::getCapacity() const noexcept
{
    // The largest frame count a process call may be given, as stereo panning uses both sets of
    // buffers.
    return std::min(panSumBuffers.getCapacity(), floatBuffers.getCapacity());
}

// ---- blocks

void PraxelCabinetSection::beginBlock() noexcept
{
    // Kept for the whole block, so the pan flag that `processStereo` reads belongs to the same
    // settings as the gains in the mergers.
    block = settings.read();
    // Most of the work is skipped when nothing was published since the last block: the routing is
    // handed over once per version.
    if (block.version != appliedVersion)
    {
        mergerLeft.setRouting(block.routing[0]);
        mergerRight.setRouting(block.routing[1]);
        appliedVersion = block.version;
    }
}

bool PraxelCabinetSection::processes() const noexcept
{
    return mergerLeft.getEffectiveProcessingMode() == ProcessingMode::Process;
}

// Works in place, because the channel is copied out before the result is written back. The float
// buffers are shared with `runMergerToStereo`, so the mergers have to run one after the other.
void PraxelCabinetSection::runMerger(Merger& merger, double* channel, int frames) noexcept
{
    float* in = floatBuffers.getBuffer(0);
    float* out = floatBuffers.getBuffer(1);
    toFloat(channel, in, frames);
    merger.processActiveMono(in, out, frames);
    toDouble(out, channel, frames);
}

void PraxelCabinetSection::runMergerToStereo(Merger& merger, const double* input, double* output0, double* output1,
                                             int frames) noexcept
{
    float* in = floatBuffers.getBuffer(0);
    float* out0 = floatBuffers.getBuffer(1);
    float* out1 = floatBuffers.getBuffer(2);
    // The whole input is read before any output is written, so an output may be the input buffer;
    // `processPanned` passes channel 0 as both.
    toFloat(input, in, frames);
    merger.processActiveMonoToStereo(in, out0, out1, frames);
    toDouble(out0, output0, frames);
    toDouble(out1, output1, frames);
}

void PraxelCabinetSection::processMono(double* channel, int frames) noexcept
{
    // When the mergers are not processing, the channel keeps its dry signal.
    if (processes())
        runMerger(mergerLeft, channel, frames);
}

void PraxelCabinetSection::processPanned(double* channel0, double* channel1, int frames) noexcept
{
    if (processes())
    {
        // Each cabinet at half, placed by its own panning; doubled back to unity.
        runMergerToStereo(mergerLeft, channel0, channel0, channel1, frames);
        scaleSamples(channel0, 2.0, frames);
        scaleSamples(channel1, 2.0, frames);
    }
    else
    {
        // There is only one input here, so the dry signal has to be copied for the second output
        // to hold anything.
        Corvane::copySamples(channel0, channel1, frames);
    }
}

void PraxelCabinetSection::processStereo(double* channel0, double* channel1, int frames) noexcept
{
    if (!processes())
        return;
    // Reads the block's own copy rather than `panMode`, which another thread may change midway.
    if (!block.pan)
    {
        runMerger(mergerLeft, channel0, frames);
        runMerger(mergerRight, channel1, frames);
        return;
    }
    // Each merger yields a left and a right part, and all four are held apart until both have run.
    // Writing the left merger's right part straight into channel 1 would destroy the input the
    // right merger still needs.
    double* leftOfLeft = panSumBuffers.getBuffer(0);
    double* rightOfLeft = panSumBuffers.getBuffer(1);
    double* leftOfRight = panSumBuffers.getBuffer(2);
    double* rightOfRight = panSumBuffers.getBuffer(3);
    runMergerToStereo(mergerLeft, channel0, leftOfLeft, rightOfLeft, frames);
    runMergerToStereo(mergerRight, channel1, leftOfRight, rightOfRight, frames);
    // Each output sums one part from either merger, and unlike `processPanned` nothing is doubled.
    // If the parts for the left are 0.2 and 0.1, channel 0 gets 0.3.
    addInto(leftOfLeft, leftOfRight, channel0, frames);
    addInto(rightOfLeft, rightOfRight, channel1, frames);
}
