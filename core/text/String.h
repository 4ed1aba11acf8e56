#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "core/text/CharPointer.h"

#include <string>

namespace Corvane
{
// The text type of the whole system: immutable UTF-8 in a shared,
// reference-counted buffer, so copies never copy text. Positions and lengths
// count code points. A null String (no buffer) differs from the empty text:
// both are empty, but a null String equals nothing, not even another one.
class String
{
public:
    String() noexcept = default;
    String(const String& other) noexcept;
    String(String&& other) noexcept;
    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;
    ~String();

    // Decodes and encodes again, which normalises the bytes.
    String(const char* utf8);
    explicit String(const std::string& utf8);
    // The raw bytes [start, end), copied without decoding.
    String(const char* bytes, int64 start, int64 end);

    // Numbers through a printf format in the C locale. A double equal to 0
    // (negative zero too) always gives "0".
    String(int value, const char* format);
    String(unsigned int value, const char* format);
    String(double value, const char* format);
    String(float value, const char* format);
    // "true"/"false" with words, else "1"/"0".
    String(bool value, bool words);

    static String fromCodePoint(uint32 codePoint);
    // Decodes UTF-16 up to its 0 unit and keeps the code points from start on.
    static String fromUTF16(const char16_t* utf16, int64 start = 0);

    std::string toStdString() const;
    std::u16string toUTF16() const;
    // Null for a null String.
    const char* toUTF8() const noexcept { return buffer != nullptr ? buffer->getText() : nullptr; }
    int64 getSizeInBytes(bool includeTerminator) const noexcept;
    int64 length() const noexcept { return numCodePoints; }
    uint32 getCodePoint(int64 index) const noexcept;

    int32 getIntValue() const;
    double getDoubleValue() const;

    bool isNull() const noexcept { return buffer == nullptr; }
    bool isEmpty() const noexcept { return numCodePoints <= 0; }
    bool isNullOrEmpty() const noexcept { return buffer == nullptr || numCodePoints == 0; }

    bool operator==(const String& other) const noexcept;
    bool operator!=(const String& other) const noexcept { return ! operator==(other); }
    bool equalsIgnoreCase(const String& other) const;
    int compareIgnoreCase(const String& other) const;
    int compareFrom(const String& other, int64 index = 0) const noexcept;
    bool startsWith(const String& other, int64 index = 0) const noexcept;
    bool startsWith(uint32 codePoint) const;
    bool endsWith(uint32 codePoint) const;
    bool endsWith(const String& other) const noexcept;

    int64 indexOf(const String& needle, int64 from = 0) const noexcept;
    int64 lastIndexOf(const String& needle) const noexcept;
    bool contains(const String& needle, int64 from = 0) const noexcept { return indexOf(needle, from) >= 0; }
    bool containsChar(uint32 codePoint, int64 from = 0) const;
    int32 countOccurrencesOf(const String& needle, int64 from = 0) const noexcept;
    String substring(int64 start, int64 end) const;
    String substring(int64 start) const;
    String upToFirstOccurrenceOf(const String& other, bool includeOther) const;
    String trim(uint32 codePoint) const;

    String toLowerCase() const;
    // Every non-overlapping occurrence, left to right; inserted text is never
    // searched again.
    String replace(const String& search, const String& replacement) const;
    String replace(char search, char replacement) const;

    String& operator+=(const String& other);

    // Orders and matches names with case ignored (bank, preset, block-preset
    // names).
    class CaseInsensitiveComparator : public AbstractComparator<String>,
                                      public Singleton<CaseInsensitiveComparator>,
                                      private Uncopyable
    {
    public:
        ~CaseInsensitiveComparator() override = default;
        int compare(const String& a, const String& b) const override { return a.compareIgnoreCase(b); }
        bool equals(const String& a, const String& b) const override { return a.equalsIgnoreCase(b); }

    private:
        friend class Singleton<CaseInsensitiveComparator>;
        CaseInsensitiveComparator() = default;
    };

    static const String null;
    static const String empty;

private:
    friend String operator+(const String& left, const String& right);

    // Adopts a new buffer (count 0) and counts its code points.
    explicit String(UTF8Buffer* newBuffer) noexcept;
    static String fromNormalised(const std::string& bytes);
    const char* text() const noexcept { return buffer != nullptr ? buffer->getText() : ""; }
    int64 byteSize() const noexcept { return buffer != nullptr ? buffer->getSizeInBytes(false) : 0; }
    const char* byteAddress(int64 index) const noexcept;

    UTF8Buffer* buffer = nullptr;
    int64 numCodePoints = 0;
};

// Concatenation in a new buffer; a right operand without text gives a shared
// copy of the left one.
String operator+(const String& left, const String& right);
String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);
String operator+(const String& left, const char16_t* right);

// True when the whole text reads as one number (leading white space allowed,
// nothing after it).
bool isNumber(const char* utf8);

inline const String String::null;
inline const String String::empty("");
} // namespace Corvane
