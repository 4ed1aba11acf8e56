#pragma once

#include "cabinet/convolution/FFTConvolver.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/TripleBufferSlots.h"

#include <vector>

namespace Corvane
{

/** Hands prepared convolvers from any number of preparing threads to the one
    audio thread that runs them, without the audio thread ever locking or
    waiting: a triple buffer. The audio thread owns the active convolver, the
    latest published one waits in the middle, and the writer prepares into
    the third, so no preparation touches a convolver that is running or about
    to be adopted, however fast changes arrive. Writers are serialised among
    themselves by a lock that the audio thread never takes.

    The writer keeps the latest published response, so that a block-size
    change rebuilds what will be heard next rather than what plays now. */
class ConvolverHandOver
{
public:
    using Convolver = FFTConvolver<float, 1>;

    /** Three unit-impulse convolvers at block size 64. */
    ConvolverHandOver();

    ConvolverHandOver(const ConvolverHandOver&) = delete;
    ConvolverHandOver& operator=(const ConvolverHandOver&) = delete;

    /** Writer: builds a convolver of the response (trailing samples below the
        threshold trimmed) at the latest block size and publishes it, unless
        it is the latest published response already. */
    void publish(const float* samples, int count, float threshold);

    /** Writer: publishes the 64-sample unit impulse. */
    void publishUnitImpulse();

    /** Writer: rebuilds the latest published response at a new block size. */
    void rebuild(int blockSize);

    /** Writer: a copy of the latest published response, as trimmed. */
    std::vector<float> getLatestResponse() const;
    int getLatestBlockSize() const;

    /** Audio thread, at a block start: takes the latest published convolver
        when there is one, and returns the one to run. */
    Convolver& adopt() noexcept { return convolvers[slots.adopt()]; }

    /** Audio thread, or while no block runs: the convolver last adopted. */
    Convolver& getActive() noexcept { return convolvers[slots.getFront()]; }

private:
    void publishBuilt(const Convolver& built);

    Convolver convolvers[3];
    TripleBufferSlots slots;
    CriticalSection writerLock;
    std::vector<float> latestResponse;
    int latestBlockSize = 64;
};

} // namespace Corvane
