/*
 * Forwards to the reader and the writer: parsing passes the text's UTF-8 bytes with a memory
 * bound, and writing returns JSONWriter's text.
 */
#include "core/values/JSON.h"

#include "core/values/JSONReader.h"
#include "core/values/JSONWriter.h"

namespace Corvane
{

Result JSON::parse(const String& text, Variant& output)
{
    return parse(text, output, maximumDocumentBytes);
}

Result JSON::parse(const String& text, Variant& output, std::size_t maximumBytes)
{
    const char* bytes = text.toUTF8();
    // Text without bytes becomes an empty range, which reads as null.
    if (bytes == nullptr)
        return JSONReader(nullptr, nullptr, maximumBytes).readDocument(output);
    return JSONReader(bytes, bytes + text.getSizeInBytes(false), maximumBytes).readDocument(output);
}

String JSON::toString(const Variant& value)
{
    return JSONWriter::write(value);
}

} // namespace Corvane
