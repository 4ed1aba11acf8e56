#pragma once

#include "core/values/Variant.h"

namespace Corvane
{

/** One member of an object Variant: a name and its value. */
class NamedVariant
{
public:
    NamedVariant() = default;
    NamedVariant(const String& memberName, const Variant& memberValue);
    NamedVariant(const String& memberName, Variant&& memberValue);
    NamedVariant(const NamedVariant& other) = default;
    NamedVariant(NamedVariant&& other) noexcept = default;
    ~NamedVariant() = default;

    NamedVariant& operator=(const NamedVariant& other);
    NamedVariant& operator=(NamedVariant&& other) noexcept = default;

    /** False when either name is null; otherwise equal names and equal values. */
    bool operator==(const NamedVariant& other) const;
    bool operator!=(const NamedVariant& other) const { return ! operator==(other); }

    const String& getName() const noexcept { return name; }
    const Variant& getValue() const noexcept { return value; }
    Variant& getValue() noexcept { return value; }

    String name;
    Variant value;
};

} // namespace Corvane
