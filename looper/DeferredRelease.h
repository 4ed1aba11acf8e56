#pragma once

#include "framework/processors/AudioBlockEpoch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** Keeps what was unlinked from the audio thread's view alive until the block
    that may still read it has ended; freed at once when no block runs. Any
    thread but the audio thread may hand things in. */
class DeferredRelease
{
public:
    explicit DeferredRelease(const Corvane::AudioBlockEpoch& e) : epoch(e) {}

    void retire(std::shared_ptr<const void> object);

    /** Frees whatever no running block can still see. */
    void collect();

    std::size_t getNumPending() const;

private:
    const Corvane::AudioBlockEpoch& epoch;
    mutable std::mutex lock;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const void>>> pending;
};

/** An immutable value the audio thread reads through one atomic pointer.
    Writers serialise among themselves; a replaced value goes to the release
    list. */
template <typename T>
class Published
{
public:
    explicit Published(std::shared_ptr<const T> initial) : current(std::move(initial))
    {
        live.store(current.get(), std::memory_order_seq_cst);
    }

    /** Audio thread: valid until the end of the block it is read in. */
    const T* read() const noexcept { return live.load(std::memory_order_acquire); }

    /** Writer side. */
    const std::shared_ptr<const T>& get() const noexcept { return current; }

    void publish(std::shared_ptr<const T> next, DeferredRelease& release)
    {
        live.store(next.get(), std::memory_order_seq_cst);
        auto old = std::exchange(current, std::move(next));
        release.retire(std::move(old));
    }

private:
    std::shared_ptr<const T> current;
    std::atomic<const T*> live { nullptr };
};
