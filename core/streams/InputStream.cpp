/*
 * Calls read repeatedly and turns the bytes into strings, lines or blocks. readFully gathers a
 * wanted count for the bulk helpers, which work out what is left as getTotalLength() minus
 * getPosition(). readNextLine takes single bytes instead, so the stream stops just behind the line
 * end.
 */
#include "core/streams/InputStream.h"

#include "core/text/Utf8.h"

#include <climits>
#include <cstring>
#include <string>

namespace Corvane
{
int64 InputStream::readFully(char* destination, int64 size)
{
    int64 done = 0;
    while (done < size)
    {
        // read takes an int, so larger requests are split into pieces of at most INT_MAX bytes.
        const int chunk = static_cast<int>(std::min<int64>(size - done, INT_MAX));
        const int n = read(destination + done, chunk);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

String InputStream::readString(int64 size)
{
    if (size <= 0)
        return String("");
    HeapBlock<char> block(size + 1);
    if (block.getData() == nullptr)
        return String("");
    readFully(block.getData(), size);
    return String(block.getData());
}

String InputStream::readEntireStreamAsString() { return readString(getTotalLength() - getPosition()); }

String InputStream::readNextLine()
{
    std::string line;
    for (;;)
    {
        char c = 0;
        if (read(&c, 1) <= 0 || c == 0 || c == '\n')
            break;
        if (c == '\r')
        {
            const int64 after = getPosition();
            char next = 0;
            // A CR may stand alone: in "ab\rcd" the byte after it is 'c', so the position goes
            // back for the next line to start with it.
            if (read(&next, 1) <= 0 || next != '\n')
                setPosition(after);
            break;
        }
        line.push_back(c);
    }
    return String(line.data(), 0, static_cast<int64>(line.size()));
}

bool InputStream::readIntoMemoryBlock(HeapBlock<char>& block, int maxChunk)
{
    // A chunk of 0 would never bring the loop closer to the end.
    if (maxChunk <= 0)
        return false;
    while (! isExhausted())
    {
        const int64 remaining = getTotalLength() - getPosition();
        // With 2500 bytes left and maxChunk 1000, the chunks are 1000, 1000 and 500.
        const int64 chunk = std::min<int64>(remaining, maxChunk);
        const int64 oldSize = block.getSize();
        block.reallocate(oldSize + chunk, true);
        if (block.getSize() != oldSize + chunk)
            return false;
        const int64 got = readFully(block.getData() + oldSize, chunk);
        if (got < chunk)
        {
            // The source shrank under us: keep what arrived and stop.
            block.reallocate(oldSize + got, true);
            return false;
        }
    }
    return true;
}

bool InputStream::isValidUTF8()
{
    const int64 start = getPosition();
    const int64 remaining = getTotalLength() - start;
    if (remaining <= 0)
        return true;
    HeapBlock<char> block(remaining);
    if (block.getData() == nullptr)
        return false;
    const int64 got = readFully(block.getData(), remaining);
    // The position is restored before the check, so the result does not affect it.
    setPosition(start);
    return Corvane::isValidUTF8(block.getData(), static_cast<int32>(std::min<int64>(got, INT_MAX)), true);
}
} // namespace Corvane
