/*
 * Shared shorthand for the JSON tests: builds object and array values from brace lists and
 * converts between std::string and the library's String. Nested calls describe whole documents,
 * and write() gives the text the assertions compare.
 */
#pragma once

#include "core/values/JSON.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace json_test
{

inline Corvane::Variant object(std::initializer_list<std::pair<const char*, Corvane::Variant>> members)
{
    Corvane::Variant result(Corvane::Variant::Type::Object);
    // Goes through setMember(), so a name listed twice keeps its first position and takes the
    // later value.
    for (const auto& [name, value] : members)
        Corvane::setMember(result.getObjectMembers(), Corvane::String(name), value);
    return result;
}

inline Corvane::Variant array(std::initializer_list<Corvane::Variant> elements)
{
    Corvane::Variant result(Corvane::Variant::Type::Array);
    for (const auto& element : elements)
        result.getArrayElements().add(element);
    return result;
}

inline std::string text(const Corvane::String& s)
{
    // The marker keeps a null String apart from an empty one in comparisons.
    return s.isNull() ? std::string("<null>") : std::string(s.toUTF8(), std::size_t(s.getSizeInBytes(false)));
}

inline std::string write(const Corvane::Variant& value) { return text(Corvane::JSON::toString(value)); }

inline Corvane::String bytes(const std::string& s)
{
    return Corvane::String(s.data(), 0, static_cast<int>(s.size()));
}

} // namespace json_test
