#pragma once

#include "core/Result.h"
#include "core/values/Variant.h"

namespace Corvane
{

/** Reads one JSON document from UTF-8 bytes, stopping at the first error. */
class JSONReader
{
public:
    JSONReader(const char* begin, const char* end) noexcept : cursor(begin), end(end) {}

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

    const char* cursor;
    const char* const end;
};

} // namespace Corvane
