#pragma once

#include <atomic>

namespace Corvane
{
/** A setting that a parameter handler writes while the audio thread reads it:
    one value, stored and loaded whole without ordering, so neither side waits. */
template <typename T>
class RelaxedValue
{
public:
    RelaxedValue() noexcept : value(T {}) {}
    RelaxedValue(T initial) noexcept : value(initial) {}
    RelaxedValue(const RelaxedValue& other) noexcept : value(other.get()) {}

    RelaxedValue& operator=(T v) noexcept
    {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }

    RelaxedValue& operator=(const RelaxedValue& other) noexcept { return *this = other.get(); }

    T get() const noexcept { return value.load(std::memory_order_relaxed); }
    operator T() const noexcept { return get(); }

private:
    std::atomic<T> value;
};
} // namespace Corvane
