#pragma once

#include "core/threads/CriticalSection.h"

namespace Corvane
{

/** Holds a CriticalSection for the lifetime of a scope, so every return path exits it. */
class ScopedLock
{
public:
    explicit ScopedLock(const CriticalSection& lockToHold) : lock(lockToHold) { lock.enter(); }
    ~ScopedLock() { lock.exit(); }

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    const CriticalSection& lock;
};

} // namespace Corvane
