#pragma once

#include <mutex>

namespace Corvane
{

/** A re-entrant lock: the thread that holds it may enter it again, and must exit
    it as many times as it entered. No time-outs and no fairness guarantee. */
class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter() const { mutex.lock(); }
    /** True when it was entered: it was free or this thread holds it already. */
    bool tryEnter() const { return mutex.try_lock(); }
    void exit() const { mutex.unlock(); }

private:
    mutable std::recursive_mutex mutex;
};

} // namespace Corvane
