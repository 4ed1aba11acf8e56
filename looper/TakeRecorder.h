#pragma once

#include "looper/AudioTake.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The storage of a track's open take. The audio thread writes samples into
    chunks that another thread allocates ahead, so recording never allocates;
    with no chunk ready it stops and flags an overrun. Where the timeline
    position jumps between two written samples (a loop wrap, a jump of the
    play head) the break is noted, so closing lays each pass where it was
    played. All but the writing side run under the owning track's lock. */
class TakeRecorder
{
public:
    static constexpr int maxChunks = 2048;
    static constexpr int maxBreaks = 16384;

    TakeRecorder();

    // Owner side.
    void setChunkLength(int samples);
    int getChunkLength() const noexcept { return chunkLength; }
    /** Allocates chunks until at least that many samples are free. */
    void ensureFreeSpace(int samples);
    /** Frees every chunk; only while the audio thread cannot write. */
    void releaseStorage();
    int getNumChunks() const noexcept { return numChunks; }

    /** Lets the audio thread write from the next sample on (keeps what it wrote). */
    void activate() noexcept { active.store(true, std::memory_order_seq_cst); }
    /** The audio thread writes no more once the current block has ended. */
    void deactivate() noexcept { active.store(false, std::memory_order_seq_cst); }
    bool isActive() const noexcept { return active.load(std::memory_order_relaxed); }

    /** After the audio thread has stopped: the passes as finished takes, in
        the order they were played; the storage is then empty for the next take. */
    std::vector<std::shared_ptr<AudioTake>> close(int trackIndex);
    /** Forgets what was written. */
    void clear() noexcept;

    int getRecordedSamples() const noexcept { return written.load(std::memory_order_acquire); }
    int getStartIndex() const noexcept { return startIndex.load(std::memory_order_acquire); }
    bool hasOverrun() const noexcept { return overrun.load(std::memory_order_acquire); }

    // Audio thread: n samples from timeline position p on. Non-finite samples are stored as 0.
    void write(const float* left, const float* right, int n, int position) noexcept;

private:
    void copyOut(int from, int count, float* left, float* right) const noexcept;

    int chunkLength = 441000;
    int numChunks = 0;
    std::vector<std::unique_ptr<float[]>> owned;
    std::array<std::atomic<float*>, maxChunks> chunks;

    std::atomic<bool> active { false };
    std::atomic<bool> halted { false };
    std::atomic<bool> overrun { false };
    std::atomic<int> written { 0 };
    std::atomic<int> startIndex { -1 };
    int expectedPosition = -1; // audio thread's own

    std::atomic<int> numBreaks { 0 };
    // Break i: sample breakAt[i] of the recording was played at breakPosition[i].
    std::array<int, maxBreaks> breakAt {};
    std::array<int, maxBreaks> breakPosition {};
};
