#pragma once

#include "cabinet/convolution/FFTConvolver.h"
#include "cabinet/grid/RadialIRGrid.h"
#include "cabinet/grid/RadialPlacement.h"
#include "cabinet/ir/IRCabinetProcessor.h"
#include "core/misc/Uncopyable.h"
#include "core/threads/ConcurrentObject.h"
#include "dsp/fft/AlignedFloatBuffer.h"
#include "framework/processors/SpecializedAudioProcessor.h"

#include <atomic>
#include <mutex>

namespace Corvane
{
// Plays a cabinet's response grid for one microphone placement: the 16
// responses around the placement are interpolated, filtered with the
// cabinet's filter response and resampled to the processing rate, and the
// result runs in an impulse-response cabinet channel with the grid's
// distance delay and level. New grids arrive through a lock-free slot.
//
// Rebuilding allocates, so the audio thread never rebuilds: a placement or
// grid it takes is handed to the cabinet rebuild worker, and the new gain
// and delay come back to be applied at a block start. The channel's gain
// and delay are written by the audio thread alone.
class RadialIR4DCabinetProcessor : public SpecializedAudioProcessor<float>, private Uncopyable
{
public:
    using IRHandler = RadialIRGrid;

    // The grid must satisfy IRHandler::validate() and outlive the processor.
    RadialIR4DCabinetProcessor(const IRHandler* handler, float sampleRate, float padSide, float padLeft, float padTop);
    ~RadialIR4DCabinetProcessor() override;

    // The microphone point in the pad square (y grows downwards) and the
    // normalised Z and W; the owner writes them, then calls updatePosition.
    float micX;
    float micY;
    float z = 0.0f;
    float w = 0.0f;

    // Caller's thread (not the audio thread): rebuilds at once from the
    // placement fields.
    void updatePosition();
    void applyHandler(const IRHandler* handler);
    // Computes and hands over the response; its gain and delay reach the
    // channel at the next block. Returns the new signed input gain.
    float rebuildImpulseResponse();

    // Audio thread: rebuild from the placement fields on the worker.
    void requestPosition() noexcept;

    // Worker: runs a requested rebuild; false when none was asked for, or
    // while the owner runs them itself.
    bool runRequestedRebuild();

    // An offline render wants every block to sound the same however fast the
    // worker is: while set, a rebuild the audio thread asks for waits for the
    // owner's runOwnRequestedRebuild, which it calls between blocks, and its
    // response is used from the next block on.
    void setRebuildsOnOwnerThread(bool onOwner) noexcept;
    // The owner's thread (an offline audio thread between blocks, or any
    // thread while no block runs): finishes a rebuild the worker began and
    // runs one still asked for. False when there was none.
    bool runOwnRequestedRebuild();
    // No block running (preparation, a state restore): a grid published for
    // the next block is adopted and every asked-for rebuild runs here, so the
    // first block plays the response it was given.
    void settle();

    // Any thread: the grid to adopt at the next block.
    void publishHandler(const IRHandler* handler) noexcept { handlerSlot.publish(handler); }

    // Any thread: polarity and a manual delay are applied by the audio
    // thread at the next block, so the channel's gain and delay have one
    // writer. A manual delay holds until the next rebuild.
    void setPolarityInverted(bool inverted) noexcept { polarityRequest.store(inverted, std::memory_order_relaxed); }
    void setManualDelay(float ms) noexcept;

    using AudioProcessor::processActiveMono;
    void processActiveMono(const float* input, float* output, int frames) override;
    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;

    const RadialPlacement& getPlacement() const noexcept { return placement; }
    const IRHandler* getHandler() const noexcept { return handler; }
    IRCabinetProcessor<float, 1>& getChannel() noexcept { return channel; }
    int getRebuildCount() const noexcept { return rebuildCount; }

private:
    struct Position
    {
        float micX, micY, z, w;
    };
    struct Rendering
    {
        float gainMagnitude;
        float delayMs;
    };

    void prepareFilter();
    void growBuffers(int32 length);
    void adoptHandler(const IRHandler* grid);
    void placeFrom(const Position& position);
    void requestRebuild() noexcept;
    void applyRequests() noexcept;
    // With rebuildLock held.
    void rebuildAsRequested();

    const float padSide, padLeft, padTop;
    RadialPlacement placement;
    bool sdd = false;
    float zmin = 0.0f, zmax = 0.0f;
    float rgl = 0.0f, zgl = 0.0f, wgl = 0.0f, ggv = 0.0f;
    const IRHandler* handler;
    ConcurrentObject<const IRHandler*> handlerSlot;
    AlignedFloatBuffer sumBuffer;
    AlignedFloatBuffer resampleBuffer;
    int32 sumCapacity = 0;
    IRCabinetProcessor<float, 1> channel;
    FFTConvolver<float, 1> filterConvolver;

    // Guards the rebuild state (placement, buffers, filter, handler) among
    // the worker and the caller's thread; the audio thread never takes it.
    std::mutex rebuildLock;
    // The rate rebuilds resample to, under rebuildLock: the processor's own
    // rate changes before sampleRateChanged can take the lock.
    float rebuildRate;
    ConcurrentObject<Position> positionRequest;
    std::atomic<const IRHandler*> handlerRequest { nullptr };
    // Audio thread: the grid last handed to the worker.
    const IRHandler* requestedHandler;
    std::atomic<bool> rebuildRequested { false };
    std::atomic<bool> rebuildsOnOwner { false };
    ConcurrentObject<Rendering> rendering;

    std::atomic<bool> polarityRequest { false };
    bool polarityApplied = false;
    float gainMagnitude = 1.0f;
    std::atomic<float> manualDelayMs { 0.0f };
    std::atomic<bool> manualDelayPending { false };
    std::atomic<int> rebuildCount { 0 };
};
} // namespace Corvane
