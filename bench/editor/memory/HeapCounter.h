#pragma once

// The bytes this process holds on the C heap (every operator new ends
// there), counted by the allocator stand-in linked into the memory benchmark.
namespace HeapCounter
{
long long currentBytes();
long long peakBytes();
// The peak from now on starts at what is held now.
void resetPeak();
} // namespace HeapCounter
