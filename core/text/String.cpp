/*
 * Implements String as a counted reference to an immutable buffer plus a cached number of code
 * points. Text from outside is normalised once on entry, except for raw byte ranges; results are
 * then assembled as bytes and wrapped in a new buffer without decoding them again. Searches take
 * and return code-point positions but compare bytes, with byteAddress translating between the two.
 * The text and byteSize helpers present a null String as empty text, so methods test buffer
 * themselves where null must behave differently.
 */
#include "core/text/String.h"

#include "core/text/LowerCaseTable.h"
#include "core/text/NumberText.h"
#include "core/text/Utf16.h"
#include "core/text/Utf8.h"

#include <cstring>
#include <utility>

namespace Corvane
{
namespace
{
int sign(int value) noexcept
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Folds one code point at a time, so the result may differ in byte length: U+0130 takes two bytes,
// its lower-case form "i" one. Decoding a 0 ends the text.
std::string lowerCased(const char* text)
{
    std::string out;
    while (*text != 0)
    {
        uint32 value = 0;
        text = Utf8::decode(text, value);
        if (value == 0)
            break;
        Utf8::appendEncoded(out, LowerCaseTable::toLower(value));
    }
    return out;
}

std::string encoded(uint32 codePoint)
{
    std::string out;
    Utf8::appendEncoded(out, codePoint);
    return out;
}
} // namespace

// Takes the first reference to the buffer, which must not be null because it is used at once.
String::String(UTF8Buffer* newBuffer) noexcept : buffer(newBuffer)
{
    buffer->incReferenceCount();
    numCodePoints = Utf8::countCodePoints(buffer->getText());
}

// Stores the bytes as they are, so callers must pass valid UTF-8.
String String::fromNormalised(const std::string& bytes)
{
    return String(UTF8Buffer::fromBytes(bytes.data(), static_cast<int64>(bytes.size())));
}

String::String(const String& other) noexcept : buffer(other.buffer), numCodePoints(other.numCodePoints)
{
    if (buffer != nullptr)
        buffer->incReferenceCount();
}

// Takes over the source's reference without touching the count and leaves the source a null
// String.
String::String(String&& other) noexcept
    : buffer(std::exchange(other.buffer, nullptr)), numCodePoints(std::exchange(other.numCodePoints, 0))
{
}

String& String::operator=(const String& other) noexcept
{
    if (buffer != other.buffer)
    {
        // The new buffer is retained before the old one is released. When both sides already share
        // a buffer, self-assignment included, the count stays as it is.
        if (other.buffer != nullptr)
            other.buffer->incReferenceCount();
        if (buffer != nullptr)
            buffer->decReferenceCount();
        buffer = other.buffer;
    }
    numCodePoints = other.numCodePoints;
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    // Without this test a self-move would release the buffer and then go on pointing to it.
    if (this != &other)
    {
        if (buffer != nullptr)
            buffer->decReferenceCount();
        buffer = std::exchange(other.buffer, nullptr);
        numCodePoints = std::exchange(other.numCodePoints, 0);
    }
    return *this;
}

String::~String()
{
    if (buffer != nullptr)
        buffer->decReferenceCount();
}

String::String(const char* utf8)
{
    // A null pointer leaves the String null, whereas "" gets a buffer and becomes the empty text.
    if (utf8 != nullptr)
        *this = fromNormalised(Utf8::normalise(utf8));
}

// Going through c_str ends the text at the first zero byte.
String::String(const std::string& utf8) : String(utf8.c_str())
{
}

// An end at or before start gives the empty text, not a null String.
String::String(const char* bytes, int64 start, int64 end)
    : String(UTF8Buffer::fromBytes(bytes + start, end > start ? end - start : 0))
{
}

String::String(int value, const char* format) : String(NumberText::format(format, value).c_str())
{
}

String::String(unsigned int value, const char* format) : String(NumberText::format(format, value).c_str())
{
}

// Zero bypasses the given format, so even "%.2f" yields "0". The temporary string lives until the
// delegated constructor has copied its characters.
String::String(double value, const char* format)
    : String(value == 0.0 ? NumberText::format("%i", 0).c_str() : NumberText::format(format, value).c_str())
{
}

String::String(float value, const char* format) : String(static_cast<double>(value), format)
{
}

String::String(bool value, bool words) : String(words ? (value ? "true" : "false") : (value ? "1" : "0"))
{
}

String String::fromCodePoint(uint32 codePoint)
{
    return fromNormalised(encoded(codePoint));
}

// The start position applies after decoding, so a surrogate pair counts as one. A negative start
// means 0; one past the end gives the empty text, not null.
String String::fromUTF16(const char16_t* utf16, int64 start)
{
    std::u32string codePoints = Utf16::toCodePoints(utf16);
    const auto first = static_cast<std::size_t>(start < 0 ? 0 : start);
    if (first >= codePoints.size())
        return fromNormalised({});
    return fromNormalised(Utf8::fromCodePoints(codePoints.substr(first)));
}

std::string String::toStdString() const
{
    return std::string(text(), static_cast<std::size_t>(byteSize()));
}

std::u16string String::toUTF16() const
{
    return Utf16::fromCodePoints(Utf8::toCodePoints(text()));
}

int64 String::getSizeInBytes(bool includeTerminator) const noexcept
{
    return buffer != nullptr ? buffer->getSizeInBytes(includeTerminator) : 0;
}

uint32 String::getCodePoint(int64 index) const noexcept
{
    return buffer != nullptr ? buffer->getCodePoint(index) : 0;
}

int32 String::getIntValue() const
{
    return NumberText::readInt(text());
}

double String::getDoubleValue() const
{
    return NumberText::readDouble(text());
}

// Walks from the beginning of the text, so the cost grows with the index; loops should step with
// Utf8::next where they can.
const char* String::byteAddress(int64 index) const noexcept
{
    return Utf8::advance(text(), index);
}

// Sharing a buffer settles equality without a byte comparison, but null is ruled out first because
// two null Strings must not be equal.
bool String::operator==(const String& other) const noexcept
{
    if (buffer == nullptr || other.buffer == nullptr)
        return false;
    return buffer == other.buffer || buffer->equals(*other.buffer);
}

bool String::equalsIgnoreCase(const String& other) const
{
    if (buffer == nullptr || other.buffer == nullptr)
        return false;
    return lowerCased(text()) == lowerCased(other.text());
}

// Null counts as empty text here, so two null Strings compare as 0 although equalsIgnoreCase
// returns false for them. Byte order of UTF-8 equals code-point order.
int String::compareIgnoreCase(const String& other) const
{
    return sign(std::strcmp(lowerCased(text()).c_str(), lowerCased(other.text()).c_str()));
}

int String::compareFrom(const String& other, int64 index) const noexcept
{
    return sign(std::strcmp(byteAddress(index), other.text()));
}

bool String::startsWith(const String& other, int64 index) const noexcept
{
    if (buffer == nullptr)
        return false;
    // strncmp stops at the terminator, so a text shorter than other is not read past its end. An
    // empty other matches with 0 bytes compared.
    return std::strncmp(byteAddress(index), other.text(), static_cast<std::size_t>(other.byteSize())) == 0;
}

bool String::startsWith(uint32 codePoint) const
{
    const std::string bytes = encoded(codePoint);
    return buffer != nullptr && ! bytes.empty() && std::strncmp(text(), bytes.c_str(), bytes.size()) == 0;
}

bool String::endsWith(uint32 codePoint) const
{
    const std::string bytes = encoded(codePoint);
    const auto size = static_cast<std::size_t>(byteSize());
    // The size test comes first, as otherwise the address could lie before the start of the text.
    return ! bytes.empty() && bytes.size() <= size && std::memcmp(text() + size - bytes.size(), bytes.data(), bytes.size()) == 0;
}

bool String::endsWith(const String& other) const noexcept
{
    // A longer other would make the start position below negative.
    if (buffer == nullptr || other.numCodePoints > numCodePoints)
        return false;
    // Comparing through the terminator means the whole tail has to match.
    return std::strcmp(byteAddress(numCodePoints - other.numCodePoints), other.text()) == 0;
}

// Slides over the text one code point at a time and returns the first match at or after from. An
// empty or null needle is not found, which also ends the loops in countOccurrencesOf and replace.
int64 String::indexOf(const String& needle, int64 from) const noexcept
{
    if (from < 0)
        from = 0;
    if (from >= numCodePoints || needle.numCodePoints > numCodePoints || needle.numCodePoints <= 0)
        return -1;
    const char* needleText = needle.text();
    const auto needleBytes = static_cast<std::size_t>(needle.byteSize());
    const char* p = byteAddress(from);
    // Stops once the rest is shorter than the needle: with 5 code points and a needle of 2, the
    // last index tried is 3. The first-byte test saves most calls of strncmp.
    for (int64 index = from; numCodePoints - index >= needle.numCodePoints; ++index, p = Utf8::next(p))
        if (*p == *needleText && std::strncmp(p, needleText, needleBytes) == 0)
            return index;
    return -1;
}

int64 String::lastIndexOf(const String& needle) const noexcept
{
    if (buffer == nullptr || needle.buffer == nullptr)
        return -1;
    return buffer->lastIndexOf(*needle.buffer);
}

bool String::containsChar(uint32 codePoint, int64 from) const
{
    return indexOf(fromCodePoint(codePoint), from) >= 0;
}

int32 String::countOccurrencesOf(const String& needle, int64 from) const noexcept
{
    int32 n = 0;
    // Continues behind the whole match, so overlaps are not counted: "aa" in "aaaa" is found at 0
    // and 2, giving 2.
    for (int64 index = indexOf(needle, from); index >= 0; index = indexOf(needle, index + needle.numCodePoints))
        ++n;
    return n;
}

String String::substring(int64 start, int64 end) const
{
    if (buffer == nullptr)
        return {};
    const char* first = byteAddress(start);
    // The distance is measured from 0 when start is negative: substring(-2, 3) advances 3 code
    // points, not 5.
    const char* last = end <= start ? first : Utf8::advance(first, end - (start < 0 ? 0 : start));
    return String(first, 0, last - first);
}

String String::substring(int64 start) const
{
    if (buffer == nullptr)
        return {};
    const char* first = byteAddress(start);
    return String(first, 0, text() + byteSize() - first);
}

String String::upToFirstOccurrenceOf(const String& other, bool includeOther) const
{
    const int64 index = indexOf(other, 0);
    if (index < 0)
        return *this;
    return substring(0, includeOther ? index + other.numCodePoints : index);
}

// Strips whole encoded code points from both ends and shares the buffer if nothing was removed.
String String::trim(uint32 codePoint) const
{
    if (buffer == nullptr)
        return {};
    const std::string bytes = encoded(codePoint);
    if (bytes.empty())
        return *this;
    const char* first = text();
    const char* last = first + byteSize();
    while (static_cast<std::size_t>(last - first) >= bytes.size() && std::memcmp(first, bytes.data(), bytes.size()) == 0)
        first += bytes.size();
    // Comparing the remaining length keeps the two pointers from crossing. For "aaa" trimmed of
    // "a", the first loop consumes everything and this one does not run, leaving the empty text.
    while (static_cast<std::size_t>(last - first) >= bytes.size()
           && std::memcmp(last - bytes.size(), bytes.data(), bytes.size()) == 0)
        last -= bytes.size();
    if (first == text() && last == text() + byteSize())
        return *this;
    return String(first, 0, last - first);
}

String String::toLowerCase() const
{
    if (buffer == nullptr)
        return {};
    return fromNormalised(lowerCased(text()));
}

// Copies the stretches between matches from the original and puts the replacement in place of each
// match: "a-b-c" with "-" replaced by "+-" becomes "a+-b+-c". A null or empty replacement deletes
// the matches.
String String::replace(const String& search, const String& replacement) const
{
    int64 index = indexOf(search, 0);
    if (index < 0 || search == replacement)
        return *this;
    const char* source = text();
    const auto searchBytes = static_cast<std::size_t>(search.byteSize());
    std::string out;
    const char* copiedUpTo = source;
    while (index >= 0)
    {
        const char* match = byteAddress(index);
        out.append(copiedUpTo, static_cast<std::size_t>(match - copiedUpTo));
        out.append(replacement.text(), static_cast<std::size_t>(replacement.byteSize()));
        copiedUpTo = match + searchBytes;
        index = indexOf(search, index + search.numCodePoints);
    }
    // Adds what follows the last match, up to the terminator.
    out.append(copiedUpTo);
    return fromNormalised(out);
}

// Works on single bytes, so both characters must be ASCII to keep the UTF-8 intact. Bytes of
// longer sequences are 0x80 or above and cannot match an ASCII search.
String String::replace(char search, char replacement) const
{
    if (buffer == nullptr || search == replacement || std::memchr(text(), search, static_cast<std::size_t>(byteSize())) == nullptr)
        return *this;
    std::string out = toStdString();
    for (char& c : out)
        if (c == search)
            c = replacement;
    return fromNormalised(out);
}

String& String::operator+=(const String& other)
{
    *this = *this + other;
    return *this;
}

String operator+(const String& left, const String& right)
{
    // Returns left as it is, so a null left stays null when nothing is added.
    if (right.numCodePoints == 0 || right.buffer == nullptr)
        return left;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(left.byteSize() + right.byteSize()));
    bytes.append(left.text(), static_cast<std::size_t>(left.byteSize()));
    bytes.append(right.text(), static_cast<std::size_t>(right.byteSize()));
    return String::fromNormalised(bytes);
}

// A null pointer on the right becomes a null String, and the result then shares the buffer of
// left.
String operator+(const String& left, const char* right)
{
    return left + String(right);
}

String operator+(const char* left, const String& right)
{
    return String(left) + right;
}

String operator+(const String& left, const char16_t* right)
{
    return left + String::fromUTF16(right, 0);
}

bool isNumber(const char* utf8)
{
    return NumberText::isCompleteNumber(utf8);
}
} // namespace Corvane
