#pragma once

#include <algorithm>

namespace Corvane
{

// Plain copy, clear and sum over runs of samples, shared by the processors'
// routing paths; in-place copies and empty runs do nothing.

template <typename T>
inline void copySamples(const T* source, T* destination, int frames) noexcept
{
    if (source != destination && frames > 0)
        std::copy(source, source + frames, destination);
}

template <typename T>
inline void zeroSamples(T* destination, int frames) noexcept
{
    if (frames > 0)
        std::fill(destination, destination + frames, T(0));
}

template <typename T>
inline void addSamples(const T* source, T* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] += source[i];
}

} // namespace Corvane
