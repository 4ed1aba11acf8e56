#include "cabinet/grid/RadialIR4DCabinetProcessor.h"

#include "cabinet/grid/CabinetRebuildWorker.h"
#include "core/audio/Resample.h"
#include "core/misc/Assert.h"
#include "core/misc/Decibels.h"
#include "core/misc/PowerOfTwo.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr int32 filterPartition = 64;
constexpr float speedOfSound = 343.1f;
} // namespace

RadialIR4DCabinetProcessor::RadialIR4DCabinetProcessor(const IRHandler* grid, float fs, float side, float left, float top)
    : SpecializedAudioProcessor<float>(1, 1, fs),
      micX(left + side / 2.0f),
      micY(top + side / 2.0f),
      padSide(side),
      padLeft(left),
      padTop(top),
      handler(nullptr),
      handlerSlot(grid),
      channel(fs),
      rebuildRate(fs),
      positionRequest(Position { micX, micY, 0.0f, 0.0f }),
      requestedHandler(grid),
      rendering(Rendering { 1.0f, 0.0f })
{
    CORVANE_ASSERT(grid != nullptr && grid->validate().ok);
    // The distance delay is the time sound takes over the microphone's
    // distance, between whole samples; the lines interpolate it.
    channel.getDelay().setFractional(true);
    applyHandler(grid);
    CabinetRebuildWorker::getInstance().add(this);
}

RadialIR4DCabinetProcessor::~RadialIR4DCabinetProcessor()
{
    CabinetRebuildWorker::getInstance().remove(this);
    resizeAlignedFloatBuffer(sumBuffer, 0);
    resizeAlignedFloatBuffer(resampleBuffer, 0);
}

void RadialIR4DCabinetProcessor::growBuffers(int32 length)
{
    const int32 p = length > 0 ? PowerOfTwo::atLeast(length) : 0;
    if (p > sumCapacity)
    {
        resizeAlignedFloatBuffer(sumBuffer, 0);
        resizeAlignedFloatBuffer(sumBuffer, p);
        resizeAlignedFloatBuffer(resampleBuffer, 0);
        resizeAlignedFloatBuffer(resampleBuffer, 16 * p);
        sumCapacity = p;
    }
}

void RadialIR4DCabinetProcessor::prepareFilter()
{
    if (handler->filterIR == nullptr)
        filterConvolver = FFTConvolver<float, 1>();
    else
        // Trailing samples below 1e-6 go, but never below 64.
        filterConvolver = FFTConvolver<float, 1>(handler->filterIR, handler->length, filterPartition, 1e-6f);
}

void RadialIR4DCabinetProcessor::adoptHandler(const IRHandler* grid)
{
    handler = grid;
    growBuffers(grid->length);
    sdd = grid->sdd;
    zmin = grid->zmin;
    zmax = grid->zmax;
    rgl = grid->rgl;
    zgl = grid->zgl;
    wgl = grid->wgl;
    ggv = grid->ggv;
    prepareFilter();
}

void RadialIR4DCabinetProcessor::applyHandler(const IRHandler* grid)
{
    positionRequest.publish({ micX, micY, z, w });
    const std::lock_guard<std::mutex> hold(rebuildLock);
    if (grid == nullptr || grid == handler)
        return;
    adoptHandler(grid);
    positionRequest.take();
    placeFrom(positionRequest.get());
    rebuildImpulseResponse();
}

void RadialIR4DCabinetProcessor::placeFrom(const Position& p)
{
    if (handler == nullptr)
        return;
    const float x = 2.0f * ((p.micX - padLeft) / padSide - 0.5f);
    const float y = -2.0f * ((p.micY - padTop) / padSide - 0.5f);
    placement.update(*handler, x, y, p.z, p.w);
}

void RadialIR4DCabinetProcessor::updatePosition()
{
    // Published first, so that a later rebuild on the worker keeps this place.
    positionRequest.publish({ micX, micY, z, w });
    const std::lock_guard<std::mutex> hold(rebuildLock);
    positionRequest.take();
    placeFrom(positionRequest.get());
    rebuildImpulseResponse();
}

void RadialIR4DCabinetProcessor::requestPosition() noexcept
{
    positionRequest.publish({ micX, micY, z, w });
    requestRebuild();
}

void RadialIR4DCabinetProcessor::requestRebuild() noexcept
{
    rebuildRequested.store(true, std::memory_order_release);
    if (! rebuildsOnOwner.load(std::memory_order_acquire))
        CabinetRebuildWorker::getInstance().wake();
}

void RadialIR4DCabinetProcessor::setRebuildsOnOwnerThread(bool onOwner) noexcept
{
    rebuildsOnOwner.store(onOwner, std::memory_order_release);
    // A rebuild asked for while the owner ran them (offline, between blocks)
    // and not yet run would otherwise wait for the worker's next wake.
    if (! onOwner && rebuildRequested.load(std::memory_order_acquire))
        CabinetRebuildWorker::getInstance().wake();
}

bool RadialIR4DCabinetProcessor::runRequestedRebuild()
{
    if (rebuildsOnOwner.load(std::memory_order_acquire))
        return false;
    if (! rebuildRequested.exchange(false, std::memory_order_acq_rel))
        return false;
    const std::lock_guard<std::mutex> hold(rebuildLock);
    rebuildAsRequested();
    return true;
}

bool RadialIR4DCabinetProcessor::runOwnRequestedRebuild()
{
    // Taken first: a rebuild the worker took before the owner took over
    // publishes its response before this returns.
    const std::lock_guard<std::mutex> hold(rebuildLock);
    if (! rebuildRequested.exchange(false, std::memory_order_acq_rel))
        return false;
    rebuildAsRequested();
    return true;
}

void RadialIR4DCabinetProcessor::rebuildAsRequested()
{
    const IRHandler* grid = handlerRequest.exchange(nullptr, std::memory_order_acq_rel);
    if (grid != nullptr && grid != handler)
        adoptHandler(grid);
    positionRequest.take();
    placeFrom(positionRequest.get());
    rebuildImpulseResponse();
}

void RadialIR4DCabinetProcessor::settle()
{
    // A pass of the worker under way ends first, whoever's rebuild it runs.
    CabinetRebuildWorker::getInstance().waitUntilIdle();
    // What processActiveMono would take at the next block start.
    if (handlerSlot.take() && handlerSlot.get() != nullptr && handlerSlot.get() != requestedHandler)
    {
        requestedHandler = handlerSlot.get();
        handlerRequest.store(requestedHandler, std::memory_order_release);
        rebuildRequested.store(true, std::memory_order_release);
    }
    runOwnRequestedRebuild();
    applyRequests();
    // The first block plays the delay the response brought, as every later one.
    channel.settleDelay();
}

float RadialIR4DCabinetProcessor::rebuildImpulseResponse()
{
    if (handler == nullptr)
        return 1.0f;
    rebuildCount.fetch_add(1, std::memory_order_relaxed);
    const int32 length = handler->length;
    placement.sumResponse(*handler, sumBuffer.data);

    filterConvolver.clearHistory();
    filterConvolver.process(sumBuffer.data, sumBuffer.data, length);

    const float fs = rebuildRate;
    const float sr = handler->sampleRate;
    const float* response = sumBuffer.data;
    int32 count = length;
    if (fs != sr)
    {
        const float ratio = fs / sr;
        const auto m = static_cast<int32>(static_cast<float>(length) * ratio);
        if (m + 1 > resampleBuffer.size)
        {
            resizeAlignedFloatBuffer(resampleBuffer, 0);
            resizeAlignedFloatBuffer(resampleBuffer, PowerOfTwo::atLeast(m + 2));
        }
        resample(sumBuffer.data, length, resampleBuffer.data, m + 1, sr, fs);
        const float scale = 1.0f / ratio;
        for (int32 i = 0; i <= m; ++i)
            resampleBuffer.data[i] *= scale;
        response = resampleBuffer.data;
        count = m + 1;
    }
    channel.setImpulseResponse(response, count);

    float delayMs = 0.0f;
    if (sdd)
    {
        const float d = zmin + (zmax - zmin) * placement.z;
        const float samples = std::max(0.0f, d / speedOfSound * 44100.0f);
        delayMs = std::max(0.0f, samples * 1000.0f / 44100.0f);
    }
    const float loss = zgl * placement.z + rgl * placement.radius + wgl * placement.w;
    const float magnitude = Decibels::toGain(ggv - loss);
    rendering.publish({ magnitude, delayMs });
    return polarityRequest.load(std::memory_order_relaxed) ? -magnitude : magnitude;
}

void RadialIR4DCabinetProcessor::setManualDelay(float ms) noexcept
{
    // Only a change is a setting: the handlers' runs with the unchanged value
    // (every apply-all, from construction on) leave the distance delay alone,
    // so each rebuild, the first as every later one, places the microphone.
    if (manualDelayMs.exchange(ms, std::memory_order_relaxed) == ms)
        return;
    manualDelayPending.store(true, std::memory_order_release);
}

void RadialIR4DCabinetProcessor::applyRequests() noexcept
{
    const bool inverted = polarityRequest.load(std::memory_order_relaxed);
    if (rendering.take())
    {
        // A new response brings its distance delay (or none) and its level.
        gainMagnitude = rendering.get().gainMagnitude;
        channel.setDelay(rendering.get().delayMs);
        polarityApplied = ! inverted;
    }
    if (inverted != polarityApplied)
    {
        polarityApplied = inverted;
        channel.setInputGain(inverted ? -gainMagnitude : gainMagnitude);
    }
    if (manualDelayPending.load(std::memory_order_relaxed) && manualDelayPending.exchange(false, std::memory_order_acquire))
        channel.setDelay(manualDelayMs.load(std::memory_order_relaxed));
}

void RadialIR4DCabinetProcessor::processActiveMono(const float* input, float* output, int frames)
{
    if (handlerSlot.take() && handlerSlot.get() != nullptr && handlerSlot.get() != requestedHandler)
    {
        requestedHandler = handlerSlot.get();
        handlerRequest.store(requestedHandler, std::memory_order_release);
        requestRebuild();
    }
    applyRequests();
    channel.processMono(input, output, frames);
}

void RadialIR4DCabinetProcessor::sampleRateChanged(float newRate)
{
    channel.setSampleRate(newRate);
    const std::lock_guard<std::mutex> hold(rebuildLock);
    rebuildRate = newRate;
    rebuildImpulseResponse();
}

void RadialIR4DCabinetProcessor::blockSizeChanged(int newFrames)
{
    if (newFrames > 0)
        channel.setBlockSize(newFrames);
}

void RadialIR4DCabinetProcessor::onReset()
{
    // Reset runs on the audio thread too (a crossfader resets the instance
    // that went idle): the rebuild goes to the worker.
    requestRebuild();
    channel.reset();
}
} // namespace Corvane
