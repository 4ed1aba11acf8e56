/*
 * Turns typed values and text into bytes for the derived class's write(data, size). Values given
 * to write pass through writeLittleEndian, which fixes their byte order on every machine. Values
 * given to << are formatted as text first and then follow the path of strings: writeString,
 * writeText and one of the two encoders, which also expand line feeds. write(const char*) takes
 * neither path and sends its bytes unchanged.
 */
#include "core/streams/OutputStream.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Corvane
{
namespace
{
template <typename Integer>
std::string decimal(Integer value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
    return std::string(buffer, end);
}

// As printf's "%f", but independent of the process locale; 0 gives "0".
std::string fixedSix(double value)
{
    if (value == 0.0)
        return "0";
    if (! std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters, so 400 are enough.
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
}

// Passes the length explicitly, so the text needs no terminating NUL.
String rawString(const std::string& bytes) { return String(bytes.data(), 0, static_cast<int64>(bytes.size())); }
} // namespace

// Sends the lowest byte first: 0x1234 with numBytes 2 goes out as 34 12. Shifting the value,
// rather than copying its memory, makes the result independent of the machine. numBytes must not
// exceed 8, the size of the array.
bool OutputStream::writeLittleEndian(uint64 bits, int numBytes)
{
    unsigned char bytes[8];
    for (int i = 0; i < numBytes; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return write(static_cast<const void*>(bytes), static_cast<int64>(numBytes));
}

// A null pointer writes nothing and counts as success.
bool OutputStream::write(const char* text)
{
    return text == nullptr || write(static_cast<const void*>(text), static_cast<int64>(std::strlen(text)));
}

bool OutputStream::write(wchar_t value) { return writeLittleEndian(static_cast<uint64>(value) & 0xFFFFu, 2); }
bool OutputStream::write(char value) { return writeLittleEndian(static_cast<unsigned char>(value), 1); }
bool OutputStream::write(unsigned char value) { return writeLittleEndian(value, 1); }

bool OutputStream::write(double value)
{
    uint64 bits;
    // Copies the bit pattern; a cast would convert the number to an integer and lose its fraction.
    std::memcpy(&bits, &value, sizeof(bits));
    return writeLittleEndian(bits, 8);
}

bool OutputStream::write(float value)
{
    uint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return writeLittleEndian(bits, 4);
}

bool OutputStream::write(uint64 value) { return writeLittleEndian(value, 8); }
bool OutputStream::write(int64 value) { return writeLittleEndian(static_cast<uint64>(value), 8); }
bool OutputStream::write(uint32 value) { return writeLittleEndian(value, 4); }
bool OutputStream::write(int32 value) { return writeLittleEndian(static_cast<uint32>(value), 4); }
bool OutputStream::write(uint16 value) { return writeLittleEndian(value, 2); }
bool OutputStream::write(int16 value) { return writeLittleEndian(static_cast<uint16>(value), 2); }
bool OutputStream::write(bool value) { return writeLittleEndian(value ? 1u : 0u, 1); }

bool OutputStream::writeString(const String& text) { return writeText(text, false, false); }

bool OutputStream::writeText(const String& text, bool asUTF16, bool writeByteOrderMark)
{
    // A null string writes nothing, not even a requested byte order mark. An empty string that is
    // not null still gets the mark in UTF-16.
    if (text.isNull())
        return true;
    return asUTF16 ? writeUTF16(text, writeByteOrderMark) : writeUTF8(text);
}

bool OutputStream::writeUTF8(const String& text)
{
    // Runs of bytes between lone line feeds, each of which becomes CR LF.
    const char* bytes = text.toUTF8();
    const int64 size = static_cast<int64>(std::strlen(bytes));
    int64 runStart = 0;
    for (int64 i = 0; i < size; ++i)
    {
        // A line feed that already follows a CR stays inside its run. For "a\nb\r\nc" the writes
        // are "a", then "\r", then "\nb\r\nc", so only the first line end gains a CR.
        if (bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r'))
            continue;
        // The run is empty when the text starts with a line feed, and the write is then skipped.
        if (i > runStart && ! write(static_cast<const void*>(bytes + runStart), i - runStart))
            return false;
        if (! write(static_cast<const void*>("\r"), 1))
            return false;
        // The next run starts at the line feed itself, which therefore goes out right after its
        // CR.
        runStart = i;
    }
    return size <= runStart || write(static_cast<const void*>(bytes + runStart), size - runStart);
}

bool OutputStream::writeUTF16(const String& text, bool writeByteOrderMark)
{
    // Goes out as the bytes FF FE, which tell a reader that the low byte comes first.
    if (writeByteOrderMark && ! writeLittleEndian(0xFEFFu, 2))
        return false;
    const std::u16string units = text.toUTF16();
    std::string bytes;
    bytes.reserve(units.size() * 2 + 16);
    char16_t previous = 0;
    for (char16_t unit : units)
    {
        if (unit == 0)
            break;
        // The explicit length of 2 keeps the zero high byte of the CR, which would otherwise end
        // the literal.
        if (unit == u'\n' && previous != u'\r')
            bytes.append("\r\0", 2);
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
        previous = unit;
    }
    // The text was gathered in memory, so the target receives it in a single write.
    return bytes.empty() || write(static_cast<const void*>(bytes.data()), static_cast<int64>(bytes.size()));
}

// Text operators end here. The result of writeString is dropped so that calls can be chained.
OutputStream& OutputStream::operator<<(const String& text)
{
    writeString(text);
    return *this;
}

OutputStream& OutputStream::operator<<(const char* text) { return *this << String(text != nullptr ? text : ""); }
// Prints the number, not the character: L'A' gives "65".
OutputStream& OutputStream::operator<<(wchar_t value) { return *this << rawString(decimal(static_cast<int64>(value))); }

// The cast keeps bytes above 127 from turning negative where char is signed: the byte E9 becomes
// code point 233, which is C3 A9 in UTF-8.
OutputStream& OutputStream::operator<<(char value) { return *this << static_cast<unsigned char>(value); }

OutputStream& OutputStream::operator<<(unsigned char value)
{
    return *this << String::fromCodePoint(value);
}

// 1.5 gives "1.500000", with a point in any locale.
OutputStream& OutputStream::operator<<(double value) { return *this << rawString(fixedSix(value)); }
OutputStream& OutputStream::operator<<(float value) { return *this << static_cast<double>(value); }
OutputStream& OutputStream::operator<<(uint64 value) { return *this << rawString(decimal(value)); }
OutputStream& OutputStream::operator<<(int64 value) { return *this << rawString(decimal(value)); }
OutputStream& OutputStream::operator<<(uint32 value) { return *this << rawString(decimal(value)); }
OutputStream& OutputStream::operator<<(int32 value) { return *this << rawString(decimal(value)); }
OutputStream& OutputStream::operator<<(uint16 value) { return *this << rawString(decimal(value)); }
OutputStream& OutputStream::operator<<(int16 value) { return *this << rawString(decimal(value)); }
OutputStream& OutputStream::operator<<(bool value) { return *this << String(value ? "true" : "false"); }
} // namespace Corvane
