#pragma once

#include "core/Result.h"
#include "core/misc/IntTypes.h"
#include "core/text/String.h"

namespace Corvane
{
// Writes raw values and text to some target. Typed values go out
// little-endian; text goes out as UTF-8 (or UTF-16LE) with CR LF line ends,
// so the files match those of the product on every platform. The status is
// "OK" until a write to the target fails, and then keeps that failure.
class OutputStream
{
public:
    OutputStream() : status(true, "OK", 0) {}
    virtual ~OutputStream() = default;

    virtual bool write(const char* text);
    // The low 16 bits: one UTF-16 unit.
    virtual bool write(wchar_t value);
    virtual bool write(char value);
    virtual bool write(unsigned char value);
    virtual bool write(double value);
    virtual bool write(float value);
    virtual bool write(uint64 value);
    virtual bool write(int64 value);
    virtual bool write(uint32 value);
    virtual bool write(int32 value);
    virtual bool write(uint16 value);
    virtual bool write(int16 value);
    virtual bool write(bool value);
    virtual bool writeString(const String& text);
    virtual bool writeText(const String& text, bool asUTF16, bool writeByteOrderMark);
    // The raw block; every other write ends here.
    virtual bool write(const void* data, int64 size) = 0;
    virtual void flush() = 0;
    virtual int64 getPosition() = 0;
    virtual bool setPosition(int64 position) = 0;
    virtual void close() { flush(); }

    // Text forms; the outcome of the write is dropped (use writeString for it).
    virtual OutputStream& operator<<(const String& text);
    virtual OutputStream& operator<<(const char* text);
    virtual OutputStream& operator<<(wchar_t value);
    // The byte taken as a code point from 0 to 255, in UTF-8.
    virtual OutputStream& operator<<(char value);
    virtual OutputStream& operator<<(unsigned char value);
    // Six decimals; 0 gives "0".
    virtual OutputStream& operator<<(double value);
    virtual OutputStream& operator<<(float value);
    virtual OutputStream& operator<<(uint64 value);
    virtual OutputStream& operator<<(int64 value);
    virtual OutputStream& operator<<(uint32 value);
    virtual OutputStream& operator<<(int32 value);
    virtual OutputStream& operator<<(uint16 value);
    virtual OutputStream& operator<<(int16 value);
    virtual OutputStream& operator<<(bool value);

    Result status;

private:
    bool writeLittleEndian(uint64 bits, int numBytes);
    bool writeUTF8(const String& text);
    bool writeUTF16(const String& text, bool writeByteOrderMark);
};
} // namespace Corvane
