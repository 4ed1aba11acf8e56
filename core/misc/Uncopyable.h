#pragma once

namespace Corvane
{
// Base of objects that own something unique (storage, an object, a handle) and
// therefore must not be copied.
class Uncopyable
{
public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;

protected:
    Uncopyable() = default;
    ~Uncopyable() = default;
};
} // namespace Corvane
