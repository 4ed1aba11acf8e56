#include "core/values/NamedVariant.h"

#include <utility>

namespace Corvane
{

NamedVariant::NamedVariant(const String& memberName, const Variant& memberValue)
    : name(memberName), value(memberValue)
{
}

NamedVariant::NamedVariant(const String& memberName, Variant&& memberValue)
    : name(memberName), value(std::move(memberValue))
{
}

NamedVariant& NamedVariant::operator=(const NamedVariant& other)
{
    // Copy the name first: the value's assignment may free other when it lives inside this value.
    String otherName(other.name);
    value = other.value;
    name = otherName;
    return *this;
}

bool NamedVariant::operator==(const NamedVariant& other) const
{
    if (name.isNull() || other.name.isNull())
        return false;
    return name == other.name && value == other.value;
}

} // namespace Corvane
