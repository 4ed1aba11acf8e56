#pragma once

#include "core/containers/Array.h"
#include "core/text/String.h"

#include <cstdint>

namespace Corvane
{

class NamedVariant;

/** A tagged value: null, bool, int32, double, String, object or array.

    Behind every JSON document and every metadata value. An object is an ordered list
    of named members, so member order survives a read and a write. Copies are deep:
    a copy shares nothing with its source but the immutable text buffers of Strings.
*/
class Variant
{
public:
    enum class Type : std::int32_t
    {
        Null = 0,
        Bool = 1,
        Int = 2,
        Double = 3,
        String = 4,
        Object = 5,
        Array = 6
    };

    constexpr Variant() noexcept = default;
    Variant(bool value) noexcept;
    Variant(int value) noexcept;
    Variant(double value) noexcept;
    Variant(const char* utf8);
    Variant(const String& text);
    Variant(const Array<NamedVariant>& members);
    Variant(const Array<Variant>& elements);

    /** An empty value of the type: false, 0, 0.0, a null String, an object without
        members, or an array with room for 16 elements. */
    explicit Variant(Type emptyValueType);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    ~Variant();

    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    Variant& operator=(bool value);
    Variant& operator=(int value);
    Variant& operator=(double value);
    Variant& operator=(const char* utf8);
    Variant& operator=(const String& text);
    Variant& operator=(const Array<NamedVariant>& members);
    Variant& operator=(const Array<Variant>& elements);

    Type getType() const noexcept { return type; }
    bool isNull() const noexcept { return type == Type::Null; }
    bool isBool() const noexcept { return type == Type::Bool; }
    bool isInt() const noexcept { return type == Type::Int; }
    bool isDouble() const noexcept { return type == Type::Double; }
    bool isNumber() const noexcept { return type == Type::Int || type == Type::Double; }
    bool isString() const noexcept { return type == Type::String; }
    bool isObject() const noexcept { return type == Type::Object; }
    bool isArray() const noexcept { return type == Type::Array; }

    // The payload read as that type without a type test: call them after one.
    // A null Variant reads as false and 0.
    bool getBool() const noexcept { return payload.boolValue; }
    int getInt() const noexcept { return payload.intValue; }
    double getDouble() const noexcept { return payload.doubleValue; }

    /** An int32 as double, a double unchanged, 0 for every other type. Numbers read from
        JSON are int32 when their text has no decimal point or exponent. */
    double toDouble() const noexcept;

    String getString() const;
    Array<NamedVariant> getObject() const;
    Array<Variant> getArray() const;

    // The held String, member array or element array itself (after a type test).
    String& getStringReference() noexcept;
    const String& getStringReference() const noexcept;
    Array<NamedVariant>& getObjectMembers() noexcept;
    const Array<NamedVariant>& getObjectMembers() const noexcept;
    Array<Variant>& getArrayElements() noexcept;
    const Array<Variant>& getArrayElements() const noexcept;

    /** Types must match; two nulls are never equal, NaN never equals, two null Strings
        never equal, objects compare member by member in order. */
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return ! operator==(other); }

    /** The shared null value that lookups return when they find nothing. */
    static const Variant null;

private:
    union Payload
    {
        bool boolValue;
        std::int32_t intValue;
        double doubleValue;
        String* stringValue;
        Array<NamedVariant>* objectValue;
        Array<Variant>* arrayValue;
        std::uint64_t raw;
    };

    void release() noexcept;
    void swap(Variant& other) noexcept;

    Type type = Type::Null;
    Payload payload { .raw = 0 };
};

/** Address of the value of the first member with that name, or of Variant::null. */
const Variant* getMember(const Array<NamedVariant>& members, const String& name);

bool hasMember(const Array<NamedVariant>& members, const String& name);

/** Replaces the value of the member with that name where it stands, or appends a new member. */
void setMember(Array<NamedVariant>& members, const String& name, const Variant& value);
void setMember(Array<NamedVariant>& members, const String& name, Variant&& value);

/** True when arrays and objects nest in value more than levels deep (a scalar
    is 0 deep, [] is 1). Looks no deeper than levels + 1. */
bool isNestedDeeperThan(const Variant& value, int levels);

const String& getMemberName(const Array<NamedVariant>& members, int index);
const Variant& getMemberValue(const Array<NamedVariant>& members, int index);
Variant& getMemberValue(Array<NamedVariant>& members, int index);

} // namespace Corvane

#include "core/values/NamedVariant.h"
