/*
 * Keeps one background thread asleep on a semaphore and, at each wake, walks the registered
 * processors to run the rebuilds they have flagged. A caller of waitUntilIdle makes the same pass
 * on its own thread, and the registry lock lets only one pass run at a time.
 */
#include "cabinet/grid/CabinetRebuildWorker.h"

#include "cabinet/grid/RadialIR4DCabinetProcessor.h"

#include <algorithm>

namespace Corvane
{
CabinetRebuildWorker& CabinetRebuildWorker::getInstance()
{
    static CabinetRebuildWorker worker;
    return worker;
}

CabinetRebuildWorker::CabinetRebuildWorker() : thread([this] { run(); }) {}

CabinetRebuildWorker::~CabinetRebuildWorker()
{
    // Set before the release, so the thread this wakes sees the flag and leaves its loop;
    // otherwise join would not return.
    stopping.store(true, std::memory_order_release);
    pending.release();
    thread.join();
}

void CabinetRebuildWorker::add(RadialIR4DCabinetProcessor* processor)
{
    const std::lock_guard<std::mutex> hold(registryLock);
    processors.push_back(processor);
}

void CabinetRebuildWorker::remove(RadialIR4DCabinetProcessor* processor)
{
    const std::lock_guard<std::mutex> hold(registryLock);
    processors.erase(std::remove(processors.begin(), processors.end(), processor), processors.end());
}

bool CabinetRebuildWorker::runPending()
{
    const std::lock_guard<std::mutex> hold(registryLock);
    bool ran = false;
    // The call stands left of ||, so an earlier true cannot skip a later processor.
    for (RadialIR4DCabinetProcessor* p : processors)
        ran = p->runRequestedRebuild() || ran;
    return ran;
}

void CabinetRebuildWorker::run()
{
    for (;;)
    {
        pending.acquire();
        if (stopping.load(std::memory_order_acquire))
            return;
        runPending();
    }
}

void CabinetRebuildWorker::waitUntilIdle()
{
    // Whatever was flagged before now runs here or has run on the worker;
    // the registry lock orders both.
    runPending();
}
} // namespace Corvane
