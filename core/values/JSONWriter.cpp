#include "core/values/JSONWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Corvane
{

String JSONWriter::write(const Variant& value)
{
    std::string out;
    append(out, value);
    return String(out.data(), 0, static_cast<int>(out.size()));
}

void JSONWriter::append(std::string& out, const Variant& value)
{
    switch (value.getType())
    {
        case Variant::Type::Bool: out += value.getBool() ? "true" : "false"; return;
        case Variant::Type::Int:
        {
            char buffer[16];
            const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value.getInt());
            out.append(buffer, written.ptr);
            return;
        }
        case Variant::Type::Double: appendDouble(out, value.getDouble()); return;
        case Variant::Type::String:
        {
            const String& text = value.getStringReference();
            const char* bytes = text.toUTF8();
            if (bytes == nullptr)
            {
                out += "null";
                return;
            }
            out += '"';
            appendEscapedText(out, bytes, static_cast<std::size_t>(text.getSizeInBytes(false)));
            out += '"';
            return;
        }
        case Variant::Type::Object:
        {
            const auto& members = value.getObjectMembers();
            out += "{ ";
            bool first = true;
            for (int i = 0; i < members.size(); ++i)
            {
                const NamedVariant& member = members.get(i);
                // A member without a name cannot be read back; leave it out rather
                // than write a document that fails to load.
                if (member.name.isNull())
                    continue;
                if (! first)
                    out += ", ";
                first = false;
                appendMemberName(out, member.name);
                out += " : ";
                append(out, member.value);
            }
            out += " }";
            return;
        }
        case Variant::Type::Array:
        {
            const auto& elements = value.getArrayElements();
            out += "[ ";
            for (int i = 0; i < elements.size(); ++i)
            {
                if (i > 0)
                    out += ", ";
                append(out, elements.get(i));
            }
            out += " ]";
            return;
        }
        case Variant::Type::Null:
        default: out += "null"; return;
    }
}

void JSONWriter::appendMemberName(std::string& out, const String& name)
{
    // Names are written unchanged; the reader ends a name at the next double quote, so
    // a quote inside one is written as an escape text that keeps the document readable.
    out += '"';
    const char* bytes = name.toUTF8();
    const auto size = static_cast<std::size_t>(name.getSizeInBytes(false));
    for (std::size_t i = 0; i < size; ++i)
    {
        if (bytes[i] == '"')
            out += "\\u0022";
        else
            out += bytes[i];
    }
    out += '"';
}

void JSONWriter::appendDouble(std::string& out, double value)
{
    if (value == 0.0)
    {
        out += '0';
        return;
    }
    // The C library's text for infinities and NaN cannot be read back.
    if (! std::isfinite(value))
    {
        out += "null";
        return;
    }

    char buffer[400];
    auto written = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    double readBack = 0.0;
    std::from_chars(buffer, written.ptr, readBack);
    if (readBack != value)
    {
        written = std::to_chars(buffer, buffer + sizeof(buffer), value);
        // The reader takes a number without a point or exponent as an int32.
        if (std::memchr(buffer, '.', std::size_t(written.ptr - buffer)) == nullptr
            && std::memchr(buffer, 'e', std::size_t(written.ptr - buffer)) == nullptr)
        {
            *written.ptr++ = '.';
            *written.ptr++ = '0';
        }
    }
    out.append(buffer, written.ptr);
}

void JSONWriter::appendEscapedText(std::string& out, const char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        switch (c)
        {
            case '\n': out += "\\\\n"; break;
            case '\r': out += "\\\\r"; break;
            case '"': out += "\\\""; break;
            case '\\':
                // A backslash before n or r would read back as a line break, so it is
                // written as its \u escape there.
                if (i + 1 < size && (text[i + 1] == 'n' || text[i + 1] == 'r'))
                    out += "\\u005c";
                else
                    out += "\\\\";
                break;
            default: out += c; break;
        }
    }
}

} // namespace Corvane
