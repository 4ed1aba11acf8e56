#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace Corvane::test
{
// Runs body (thread index) on that many threads, released together once all
// have started, so that their first steps collide; returns when all are done.
inline void runTogether(int numThreads, const std::function<void(int)>& body)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(numThreads));
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < numThreads)
                std::this_thread::yield();
            body(t);
        });
    for (auto& thread : threads)
        thread.join();
}
} // namespace Corvane::test
