#pragma once

namespace Corvane
{
// Base of process-wide single objects. The instance is a function-local
// static: made on first use (thread-safe), destroyed at exit.
template <typename T>
class Singleton
{
public:
    static T& getInstance()
    {
        static T instance;
        return instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
};
} // namespace Corvane
