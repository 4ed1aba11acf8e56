#pragma once

#include <cstddef>

/** The peak of the heap, counted by the C library's allocation functions
    replaced in this executable (operator new and JUCE's blocks both end there). */
namespace CountingAllocator
{
/** False where a sanitizer owns the allocator and nothing is counted. */
bool counts();

/** The most the heap held above its level at construction, while it lived. */
class PeakGrowth
{
public:
    PeakGrowth();
    std::size_t bytes() const;

private:
    std::size_t start;
};
} // namespace CountingAllocator
