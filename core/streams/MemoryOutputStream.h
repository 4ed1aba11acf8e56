#pragma once

#include "core/containers/HeapBlock.h"
#include "core/streams/OutputStream.h"

namespace Corvane
{
// Writes into a caller's block, which grows to exactly the end of each write
// that passes it. The block is not owned and must outlive the stream; it may
// be larger than the bytes written when it was larger before.
class MemoryOutputStream : public OutputStream
{
public:
    explicit MemoryOutputStream(HeapBlock<unsigned char>& block) : block(&block) {}

    bool write(const void* data, int64 size) override;
    using OutputStream::write;
    void flush() override {}
    int64 getPosition() override { return position; }
    // Any position from 0 on; the block changes only at the next write.
    bool setPosition(int64 newPosition) override;

private:
    HeapBlock<unsigned char>* block;
    int64 position = 0;
};
} // namespace Corvane
