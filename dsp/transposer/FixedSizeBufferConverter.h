#pragma once

#include "core/memory/AlignedMemory.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Corvane
{
/** Turns blocks of any length into hops of a fixed size and back, with a
    fixed delay of exactly one hop: each input sample is paired with the output
    of the previous hop at the same position, so the delay never depends on
    how the host cuts its blocks and no gaps appear. Input and output may
    share a buffer, since every sample is read before its slot is written. */
template <typename T>
class FixedSizeBufferConverter : private Uncopyable
{
public:
    FixedSizeBufferConverter() = default;
    ~FixedSizeBufferConverter() { freeAligned(ring); }

    /** Reallocates the ring for hops of n samples, silent. */
    void setHop(int32 n)
    {
        freeAligned(ring);
        hop = std::max<int32>(1, n);
        ring = allocateAligned<T>(static_cast<std::size_t>(2 * hop));
        clear();
    }

    void clear() noexcept
    {
        std::memset(ring, 0, sizeof(T) * static_cast<std::size_t>(2 * hop));
        collecting = ring;
        delivering = ring + hop;
        position = 0;
    }

    int32 getHop() const noexcept { return hop; }

    /** Runs processHop(T* samples, int32 hop) on every hop that completes,
        in place: its input goes in and its output comes back. */
    template <typename HopProcessor>
    void process(const T* in, T* out, int32 n, HopProcessor&& processHop)
    {
        int32 done = 0;
        while (done < n)
        {
            const int32 chunk = std::min(n - done, hop - position);
            for (int32 i = 0; i < chunk; ++i)
            {
                const T x = in[done + i];
                out[done + i] = delivering[position + i];
                collecting[position + i] = x;
            }
            done += chunk;
            position += chunk;
            if (position == hop)
            {
                processHop(collecting, hop);
                std::swap(collecting, delivering);
                position = 0;
            }
        }
    }

private:
    T* ring = nullptr;
    T* collecting = nullptr;
    T* delivering = nullptr;
    int32 hop = 0;
    int32 position = 0;
};
} // namespace Corvane
