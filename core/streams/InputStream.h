#pragma once

#include "core/containers/HeapBlock.h"
#include "core/misc/IntTypes.h"
#include "core/text/String.h"

namespace Corvane
{
// Reads bytes from some source. A source supplies read, position, length and
// close; the text and block helpers are built once on top of them.
class InputStream
{
public:
    virtual ~InputStream() = default;

    // Bytes read, 0 at the end or on failure.
    virtual int read(void* buffer, int size) = 0;
    virtual int64 getPosition() = 0;
    virtual bool setPosition(int64 position) = 0;
    virtual bool isExhausted() = 0;
    virtual int64 getTotalLength() = 0;

    // Up to size bytes, as UTF-8 text up to the first NUL.
    virtual String readString(int64 size);
    // The bytes up to the next CR, LF, CR LF or NUL, undecoded.
    virtual String readNextLine();
    virtual String readEntireStreamAsString();
    // Appends the rest of the stream to the block in chunks of at most
    // maxChunk bytes; false when the source delivers less than it announced.
    virtual bool readIntoMemoryBlock(HeapBlock<char>& block, int maxChunk);
    // Whether the rest of the stream is UTF-8 (a NUL only as the last byte);
    // the position is kept.
    virtual bool isValidUTF8();
    virtual bool close() = 0;

private:
    // Reads up to size bytes into the block, in as many calls as it takes.
    int64 readFully(char* destination, int64 size);
};
} // namespace Corvane
