/*
 * Stores an open take in fixed-length chunks that one thread allocates ahead and the audio thread
 * fills, then cuts the recording into separate takes wherever the timeline position jumped.
 * Samples are numbered straight through: sample i lies in chunk i / chunkLength, its left channel
 * in the first half and its right in the second. The counters are stored after the data they
 * cover, so a reader that sees a count also sees what it counts. The order of use is
 * ensureFreeSpace, activate, write, deactivate, close.
 */
#include "looper/TakeRecorder.h"

#include <algorithm>
#include <cmath>

TakeRecorder::TakeRecorder()
{
    for (auto& c : chunks)
        c.store(nullptr, std::memory_order_relaxed);
    // Reserved in full, so adding chunks later never reallocates the list.
    owned.reserve(maxChunks);
}

void TakeRecorder::setChunkLength(int samples)
{
    // At least 1, as the length is a divisor when samples are placed.
    samples = std::max(1, samples);
    if (samples == chunkLength)
        return;
    // Chunks in use keep their length until the take closes.
    if (numChunks == 0)
        chunkLength = samples;
}

void TakeRecorder::ensureFreeSpace(int samples)
{
    // With 2 chunks of 441000 and 800000 samples written, 82000 are free, so a request for 100000
    // adds one chunk. The product is taken in 64 bits: 2048 chunks of 1920000 samples pass the
    // range of an int.
    while (numChunks < maxChunks
           && static_cast<long long>(numChunks) * chunkLength - written.load(std::memory_order_acquire) < samples)
    {
        owned.push_back(std::make_unique<float[]>(static_cast<std::size_t>(chunkLength) * 2));
        // Released after the chunk is allocated and zeroed, so the audio thread cannot meet one
        // half made.
        chunks[static_cast<std::size_t>(numChunks)].store(owned.back().get(), std::memory_order_release);
        ++numChunks;
    }
}

void TakeRecorder::releaseStorage()
{
    jassert(!isActive());
    for (int i = 0; i < numChunks; ++i)
        chunks[static_cast<std::size_t>(i)].store(nullptr, std::memory_order_release);
    owned.clear();
    numChunks = 0;
    clear();
}

// The chunks stay allocated. expectedPosition is the audio thread's own, so this must not run
// while that thread writes.
void TakeRecorder::clear() noexcept
{
    written.store(0, std::memory_order_release);
    startIndex.store(-1, std::memory_order_release);
    numBreaks.store(0, std::memory_order_release);
    halted.store(false, std::memory_order_release);
    overrun.store(false, std::memory_order_release);
    expectedPosition = -1;
}

void TakeRecorder::write(const float* left, const float* right, int n, int position) noexcept
{
    if (n <= 0 || !active.load(std::memory_order_acquire) || halted.load(std::memory_order_relaxed))
        return;
    int w = written.load(std::memory_order_relaxed);
    if (w == 0)
        startIndex.store(position, std::memory_order_release);
    else if (position != expectedPosition)
    {
        const int b = numBreaks.load(std::memory_order_relaxed);
        if (b >= maxBreaks)
        {
            halted.store(true, std::memory_order_relaxed);
            overrun.store(true, std::memory_order_release);
            return;
        }
        // The entry is filled before numBreaks counts it.
        breakAt[static_cast<std::size_t>(b)] = w;
        breakPosition[static_cast<std::size_t>(b)] = position;
        numBreaks.store(b + 1, std::memory_order_release);
    }

    int done = 0;
    while (done < n)
    {
        const int chunk = w / chunkLength;
        float* storage = chunk < maxChunks ? chunks[static_cast<std::size_t>(chunk)].load(std::memory_order_acquire)
                                           : nullptr;
        if (storage == nullptr)
        {
            // What this block has stored so far is still counted below; the rest is dropped, and
            // writing stays halted until clear.
            halted.store(true, std::memory_order_relaxed);
            overrun.store(true, std::memory_order_release);
            break;
        }
        const int offset = w % chunkLength;
        // With chunks of 10 samples, w at 8 and n at 5, 2 samples end this chunk and 3 begin the
        // next.
        const int count = std::min(n - done, chunkLength - offset);
        float* l = storage + offset;
        float* r = storage + chunkLength + offset;
        for (int i = 0; i < count; ++i)
        {
            const float a = left[done + i];
            const float b = right[done + i];
            l[i] = std::isfinite(a) ? a : 0.0f;
            r[i] = std::isfinite(b) ? b : 0.0f;
        }
        done += count;
        w += count;
    }
    expectedPosition = position + done;
    written.store(w, std::memory_order_release);
}

// Reads `owned` and not the atomics, so it belongs to the owner's side; the range must already be
// written.
void TakeRecorder::copyOut(int from, int count, float* left, float* right) const noexcept
{
    while (count > 0)
    {
        const int chunk = from / chunkLength;
        const int offset = from % chunkLength;
        const int n = std::min(count, chunkLength - offset);
        const float* storage = owned[static_cast<std::size_t>(chunk)].get();
        std::copy(storage + offset, storage + offset + n, left);
        std::copy(storage + chunkLength + offset, storage + chunkLength + offset + n, right);
        left += n;
        right += n;
        from += n;
        count -= n;
    }
}

std::vector<std::shared_ptr<AudioTake>> TakeRecorder::close(int trackIndex)
{
    jassert(!isActive());
    std::vector<std::shared_ptr<AudioTake>> passes;
    const int w = written.load(std::memory_order_acquire);
    const int breaks = numBreaks.load(std::memory_order_acquire);
    int from = 0;
    int position = startIndex.load(std::memory_order_acquire);
    for (int b = 0; b <= breaks; ++b)
    {
        const int to = b < breaks ? breakAt[static_cast<std::size_t>(b)] : w;
        const int length = to - from;
        // A break noted just before the storage ran out has no samples after it and gives no take.
        if (length > 0)
        {
            auto audio = std::make_shared<AudioTake::Audio>(2, length);
            copyOut(from, length, audio->getWritePointer(0), audio->getWritePointer(1));
            auto take = AudioTake::finishedAt(std::move(audio), position);
            take->trackIndex = trackIndex;
            passes.push_back(std::move(take));
        }
        if (b < breaks)
        {
            from = to;
            position = breakPosition[static_cast<std::size_t>(b)];
        }
    }
    clear();
    return passes;
}
