#pragma once

#include "core/Result.h"
#include "core/values/DocumentBudget.h"
#include "core/values/Variant.h"

#include <cstddef>

namespace Corvane
{

/** Reads one JSON document from UTF-8 bytes, stopping at the first error. */
class JSONReader
{
public:
    JSONReader(const char* begin, const char* end, std::size_t maximumBytes) noexcept
        : cursor(begin), end(end), budget(maximumBytes)
    {
    }

    Result readDocument(Variant& output);

private:
    Result readObject(Variant& output, int depth);
    Result readArray(Variant& output, int depth);
    Result readValue(Variant& output, int depth);
    Result readString(Variant& output);
    Result readNumber(Variant& output);
    void readLiteral(const char* word, Variant value, Variant& output);

    bool atEnd() const noexcept { return cursor >= end; }
    void skipWhiteSpace() noexcept;
    // Counts a value's memory against the bound; false once past it.
    bool spend(std::size_t bytes) noexcept { return budget.spend(bytes); }

    const char* cursor;
    const char* const end;
    DocumentBudget budget;
};

} // namespace Corvane
