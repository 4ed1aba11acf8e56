#pragma once

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace Corvane
{
class RadialIR4DCabinetProcessor;

// The thread that rebuilds cabinet responses asked for by the audio thread:
// interpolating, filtering, resampling and preparing a convolver allocate,
// which the audio thread must not. The audio thread only flags the processor
// and wakes the worker, without locking.
class CabinetRebuildWorker
{
public:
    static CabinetRebuildWorker& getInstance();

    void add(RadialIR4DCabinetProcessor* processor);
    // Returns once no rebuild of the processor runs or can start.
    void remove(RadialIR4DCabinetProcessor* processor);

    // Audio thread: no lock, no allocation.
    void wake() noexcept { pending.release(); }

    // Blocks until every rebuild asked for before the call has run.
    void waitUntilIdle();

    ~CabinetRebuildWorker();

private:
    CabinetRebuildWorker();
    void run();
    bool runPending();

    std::mutex registryLock;
    std::vector<RadialIR4DCabinetProcessor*> processors;
    std::counting_semaphore<1 << 20> pending { 0 };
    std::atomic<bool> stopping { false };
    std::thread thread;
};
} // namespace Corvane
