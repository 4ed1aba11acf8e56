#pragma once

#include "core/misc/Uncopyable.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Corvane
{
// Hands immutable objects from a writer thread to a reader thread without a
// lock. The reader (the audio thread) pins the current object for the length of
// a Reader; the writer swaps in a new object and deletes the old one once no
// reader holds it, so the reader never frees anything.
template <typename T>
class SnapshotPublisher : private Uncopyable
{
public:
    SnapshotPublisher() = default;
    ~SnapshotPublisher()
    {
        deleteRetired();
        delete current.load();
    }

    // Takes ownership; waits for a reader that still holds the previous object.
    void publish(T* next)
    {
        T* previous = current.exchange(next);
        if (heldOnThisThread > 0)
        {
            // Waiting here would wait for ourselves: the old object goes at the next publish.
            retired.push_back(previous);
            return;
        }
        while (readers.load() != 0)
            std::this_thread::yield();
        deleteRetired();
        delete previous;
    }

    // Touches the calling thread's reader count, so that its first use on a
    // thread happens where the caller chooses (preparation), not mid-block.
    static void prepareThread() noexcept { static_cast<void>(*static_cast<volatile int*>(&heldOnThisThread)); }

    class Reader : private Uncopyable
    {
    public:
        explicit Reader(const SnapshotPublisher& publisher) : owner(publisher)
        {
            ++heldOnThisThread;
            owner.readers.fetch_add(1);
            object = owner.current.load();
        }
        ~Reader()
        {
            owner.readers.fetch_sub(1);
            --heldOnThisThread;
        }

        // Null before anything was published.
        const T* get() const noexcept { return object; }

    private:
        const SnapshotPublisher& owner;
        const T* object = nullptr;
    };

private:
    void deleteRetired()
    {
        for (T* old : retired)
            delete old;
        retired.clear();
    }

    // Initial-exec: in a plug-in loaded with dlopen, a dynamic thread-local is
    // allocated on a thread's first touch, which may be the audio thread's.
    [[gnu::tls_model("initial-exec")]] static inline thread_local int heldOnThisThread = 0;
    std::atomic<T*> current { nullptr };
    mutable std::atomic<int> readers { 0 };
    std::vector<T*> retired;
};
} // namespace Corvane
