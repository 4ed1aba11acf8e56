#pragma once

#include "core/text/String.h"
#include "core/values/Variant.h"

#include <string>

namespace Corvane
{

/** Writes the JSON text of a Variant on one line. */
class JSONWriter
{
public:
    static String write(const Variant& value);

    /** A double in the fixed six-decimal form wherever that reads back to the same
        value, else in the shortest form that does. */
    static void appendDouble(std::string& out, double value);

    static void appendEscapedText(std::string& out, const char* text, std::size_t size);

private:
    static void append(std::string& out, const Variant& value);
    static void appendMemberName(std::string& out, const String& name);
};

} // namespace Corvane
