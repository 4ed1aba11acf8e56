#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace Corvane::test
{
// Runs work on a thread of its own and fails once the deadline passes, so a
// deadlock fails its test instead of hanging the suite. Work that never ends
// is left behind on its detached thread: a future of std::async would wait for
// it on destruction, so what the work uses it holds itself (a shared pointer),
// not by reference to the caller's frame. What it throws fails the test too.
inline ::testing::AssertionResult finishesWithin(std::chrono::seconds deadline, std::function<void()> work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread(
        [done, work = std::move(work)]() mutable
        {
            try
            {
                work();
                // What the work holds goes before the caller hears it has finished.
                work = nullptr;
                done->set_value();
            }
            catch (...)
            {
                work = nullptr;
                done->set_exception(std::current_exception());
            }
        })
        .detach();
    if (finished.wait_for(deadline) != std::future_status::ready)
        return ::testing::AssertionFailure() << "still running after " << deadline.count() << " s";
    try
    {
        finished.get();
    }
    catch (const std::exception& e)
    {
        return ::testing::AssertionFailure() << "threw: " << e.what();
    }
    catch (...)
    {
        return ::testing::AssertionFailure() << "threw";
    }
    return ::testing::AssertionSuccess();
}
} // namespace Corvane::test
