/*
 * Formats through vsnprintf under a temporary per-thread C locale, and parses through string
 * streams that carry the classic locale, so neither direction depends on the process locale.
 */
#include "core/text/NumberText.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <locale>
#include <sstream>
#include <vector>

namespace Corvane
{
namespace
{
// Created on first use and kept for the life of the process, so every scope shares one locale
// object.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Switches the calling thread to the C locale for one scope.
class ScopedCLocale
{
public:
    // uselocale affects just the calling thread and returns the locale that was in force, which
    // the destructor puts back.
    ScopedCLocale() : previous(uselocale(cLocale())) {}
    ~ScopedCLocale() { uselocale(previous); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous;
};

std::istringstream classicStream(const char* text)
{
    std::istringstream stream { std::string(text) };
    stream.imbue(std::locale::classic());
    return stream;
}
} // namespace

std::string NumberText::format(const char* format, ...)
{
    const ScopedCLocale cScope;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up args, so the printing pass needs its own copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // A negative length reports a formatting error; it gives an empty string, as does a length of
    // 0.
    if (length > 0)
    {
        std::vector<char> bytes(static_cast<std::size_t>(length) + 1, 0);
        std::vsnprintf(bytes.data(), bytes.size(), format, copy);
        out.assign(bytes.data(), static_cast<std::size_t>(length));
    }
    va_end(copy);
    return out;
}

int32 NumberText::readInt(const char* text)
{
    auto stream = classicStream(text);
    int32 value = 0;
    stream >> value;
    return value;
}

double NumberText::readDouble(const char* text)
{
    auto stream = classicStream(text);
    double value = 0.0;
    stream >> value;
    return value;
}

bool NumberText::isCompleteNumber(const char* text)
{
    auto stream = classicStream(text);
    double value = 0.0;
    stream >> value;
    // eof is set when reading ran into the end of the text: "1.5" passes, while "1.5 " stops at
    // the space and does not.
    return ! stream.fail() && stream.eof();
}
} // namespace Corvane
