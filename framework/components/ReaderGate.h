#pragma once

#include <atomic>
#include <thread>

namespace Corvane
{
/** Lets a writer that has unlinked something wait until every reader that may
    have seen it is gone, while readers on any number of threads (the audio
    thread among them) enter and leave without a lock. Readers count in the
    generation they entered; a writer switches generations and waits for the
    old one to drain. Writers must be serialised by their caller. */
class ReaderGate
{
public:
    class Pass
    {
    public:
        explicit Pass(ReaderGate& g) noexcept : gate(g), generation(g.enter()) {}
        ~Pass() { gate.leave(generation); }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        ReaderGate& gate;
        int generation;
    };

    int enter() noexcept
    {
        int g = generation.load(std::memory_order_seq_cst);
        for (;;)
        {
            readers[g].fetch_add(1, std::memory_order_seq_cst);
            const int now = generation.load(std::memory_order_seq_cst);
            if (now == g)
                return g;
            readers[g].fetch_sub(1, std::memory_order_seq_cst);
            g = now;
        }
    }

    void leave(int g) noexcept { readers[g].fetch_sub(1, std::memory_order_seq_cst); }

    /** Returns once every reader that entered before the call has left. */
    void waitForEarlierReaders() noexcept
    {
        const int old = generation.load(std::memory_order_seq_cst);
        generation.store(1 - old, std::memory_order_seq_cst);
        while (readers[old].load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }

private:
    std::atomic<int> generation { 0 };
    std::atomic<int> readers[2] { 0, 0 };
};
} // namespace Corvane
