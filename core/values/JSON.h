#pragma once

#include "core/Result.h"
#include "core/text/String.h"
#include "core/values/Variant.h"

#include <cstddef>

namespace Corvane
{

/** The JSON text form of Variants, the on-disk form of every preset, bank, binding
    and state chunk.

    The writer makes one line with blanks around separators; the reader is lenient
    (trailing commas, text before a colon, text after the root) and accepts only the
    escapes the writer makes, so every file written before still reads back.
*/
class JSON
{
public:
    /** An object that writes itself to and reads itself from a Variant. */
    class Convertible
    {
    public:
        /** Adds the object's members to the given object Variant. */
        virtual void writeTo(Variant& object) const = 0;
        virtual Result readFrom(const Variant& value) = 0;
        virtual ~Convertible() = default;
    };

    /** Documents nested deeper than this are refused rather than read recursively. */
    static constexpr int maximumNestingDepth = 256;

    /** The most memory the values of one document may take, as the reader
        reckons it: a few bytes of text can cost a hundred in values (each ""
        is a string of its own), so the text's size alone bounds nothing. The
        reckoning is high enough that the reader's peak stays within it. */
    static constexpr std::size_t maximumDocumentBytes = std::size_t(256) << 20;

    /** Reads a document into output. The empty text is a document holding null.
        Use output only when the Result is ok. */
    static Result parse(const String& text, Variant& output);
    /** The same within a bound of its own on the values' memory. */
    static Result parse(const String& text, Variant& output, std::size_t maximumBytes);

    /** The JSON text of a value, on one line without a final line feed. */
    static String toString(const Variant& value);

    JSON() = delete;
};

} // namespace Corvane
