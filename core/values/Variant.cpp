/*
 * Holds one value as a type tag and a payload, where strings, arrays and objects are heap blocks
 * owned by the Variant. The tag decides how the payload is read, copied and freed, so the two must
 * change together. Copying duplicates the block, moving hands it over and leaves a null behind,
 * and assignment builds on these with swap or release. The free functions at the end treat an
 * array of NamedVariants as an ordered list of members and look names up by linear search.
 */
#include "core/values/Variant.h"

#include <utility>

namespace Corvane
{

const Variant Variant::null;

Variant::Variant(bool value) noexcept : type(Type::Bool) { payload.boolValue = value; }
Variant::Variant(int value) noexcept : type(Type::Int) { payload.intValue = value; }
Variant::Variant(double value) noexcept : type(Type::Double) { payload.doubleValue = value; }

Variant::Variant(const char* utf8) : type(Type::String) { payload.stringValue = new String(utf8); }
Variant::Variant(const String& text) : type(Type::String) { payload.stringValue = new String(text); }

Variant::Variant(const Array<NamedVariant>& members) : type(Type::Object)
{
    payload.objectValue = new Array<NamedVariant>(members);
}

Variant::Variant(const Array<Variant>& elements) : type(Type::Array)
{
    payload.arrayValue = new Array<Variant>(elements);
}

Variant::Variant(Type emptyValueType) : type(emptyValueType)
{
    switch (emptyValueType)
    {
        case Type::String: payload.stringValue = new String(); break;
        case Type::Object: payload.objectValue = new Array<NamedVariant>(0); break;
        // Parsed documents may hold millions of empty containers: they start with no storage.
        case Type::Array: payload.arrayValue = new Array<Variant>(0); break;
        case Type::Null:
        case Type::Bool:
        case Type::Int:
        case Type::Double: break;
        // An unknown type value becomes null, so that the tag never promises a block that was not
        // allocated.
        default: type = Type::Null; break;
    }
}

// Strings and containers get a block of their own, so two Variants never free the same one. The
// default branch covers null, bool, int and double, whose payload is the value itself.
Variant::Variant(const Variant& other) : type(other.type)
{
    switch (other.type)
    {
        case Type::String: payload.stringValue = new String(*other.payload.stringValue); break;
        case Type::Object: payload.objectValue = new Array<NamedVariant>(*other.payload.objectValue); break;
        case Type::Array: payload.arrayValue = new Array<Variant>(*other.payload.arrayValue); break;
        default: payload.raw = other.payload.raw; break;
    }
}

Variant::Variant(Variant&& other) noexcept : type(other.type), payload(other.payload)
{
    // The source must give up its claim to the block, or both destructors would delete it.
    other.type = Type::Null;
    other.payload.raw = 0;
}

Variant::~Variant() { release(); }

// Deleting a container also destroys the Variants inside it, which release their own blocks in
// turn. The Variant is left null, so a second call frees nothing.
void Variant::release() noexcept
{
    switch (type)
    {
        case Type::String: delete payload.stringValue; break;
        case Type::Object: delete payload.objectValue; break;
        case Type::Array: delete payload.arrayValue; break;
        default: break;
    }
    type = Type::Null;
    payload.raw = 0;
}

void Variant::swap(Variant& other) noexcept
{
    std::swap(type, other.type);
    std::swap(payload, other.payload);
}

// Every assignment builds the new value before the old one is freed, so a value that
// lives inside this Variant (one of its own members, say) is still intact when copied.
Variant& Variant::operator=(const Variant& other)
{
    if (this != &other)
    {
        // After the swap, copy holds the old value and frees it at the end of the block. If
        // copying throws, this Variant is still unchanged.
        Variant copy(other);
        swap(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other)
    {
        // Detaches the new value from other first, so other may be an element of this Variant's
        // own array, which is freed only when taken goes.
        Variant taken(std::move(other));
        swap(taken);
    }
    return *this;
}

Variant& Variant::operator=(bool value)
{
    // Releasing first is possible here because value is passed by value and cannot lie in the
    // freed block. The same holds for int and double below.
    release();
    type = Type::Bool;
    payload.boolValue = value;
    return *this;
}

Variant& Variant::operator=(int value)
{
    release();
    type = Type::Int;
    payload.intValue = value;
    return *this;
}

Variant& Variant::operator=(double value)
{
    release();
    type = Type::Double;
    payload.doubleValue = value;
    return *this;
}

Variant& Variant::operator=(const char* utf8) { return operator=(String(utf8)); }

Variant& Variant::operator=(const String& text)
{
    // An existing String is assigned in place, so references from getStringReference stay valid. A
    // change of type replaces the payload and ends references into the old one.
    if (type == Type::String)
    {
        *payload.stringValue = text;
        return *this;
    }
    Variant replacement(text);
    swap(replacement);
    return *this;
}

Variant& Variant::operator=(const Array<NamedVariant>& members)
{
    if (type == Type::Object)
    {
        // Assigning the object's own member array to itself changes nothing, so the copy is
        // skipped.
        if (&members != payload.objectValue)
        {
            // Copy first: the source may be a member array nested inside this object.
            Array<NamedVariant> copy(members);
            *payload.objectValue = copy;
        }
        return *this;
    }
    // The replacement is complete before the old payload goes, since members may lie somewhere
    // inside this Variant.
    Variant replacement(members);
    swap(replacement);
    return *this;
}

Variant& Variant::operator=(const Array<Variant>& elements)
{
    if (type == Type::Array)
    {
        if (&elements != payload.arrayValue)
        {
            // The source may be an array nested in this one, which the assignment below could
            // destroy while reading it.
            Array<Variant> copy(elements);
            *payload.arrayValue = copy;
        }
        return *this;
    }
    Variant replacement(elements);
    swap(replacement);
    return *this;
}

// Converts only the two number types. A bool or a numeric string gives 0.0, which cannot be told
// from a real zero.
double Variant::toDouble() const noexcept
{
    if (type == Type::Int)
        return payload.intValue;
    if (type == Type::Double)
        return payload.doubleValue;
    return 0.0;
}

// The payload is read with no look at the tag, here and in the reference getters below, so the
// caller must have tested the type first. These three return copies.
String Variant::getString() const { return *payload.stringValue; }
Array<NamedVariant> Variant::getObject() const { return *payload.objectValue; }
Array<Variant> Variant::getArray() const { return *payload.arrayValue; }

// The reference points into the block this Variant owns and ends when that block is released or
// handed over.
String& Variant::getStringReference() noexcept { return *payload.stringValue; }
const String& Variant::getStringReference() const noexcept { return *payload.stringValue; }
Array<NamedVariant>& Variant::getObjectMembers() noexcept { return *payload.objectValue; }
const Array<NamedVariant>& Variant::getObjectMembers() const noexcept { return *payload.objectValue; }
Array<Variant>& Variant::getArrayElements() noexcept { return *payload.arrayValue; }
const Array<Variant>& Variant::getArrayElements() const noexcept { return *payload.arrayValue; }

// Types are compared without conversion, so int 1 and double 1.0 differ. Null equals nothing, not
// even another null, and containers holding nulls inherit that.
bool Variant::operator==(const Variant& other) const
{
    if (type != other.type)
        return false;

    switch (type)
    {
        case Type::Bool: return payload.boolValue == other.payload.boolValue;
        case Type::Int: return payload.intValue == other.payload.intValue;
        case Type::Double: return payload.doubleValue == other.payload.doubleValue;
        case Type::String: return *payload.stringValue == *other.payload.stringValue;
        case Type::Object:
        {
            // An object compared with itself is equal at once, even if it holds a null, which
            // would fail the member-by-member comparison.
            if (payload.objectValue == other.payload.objectValue)
                return true;
            const auto& mine = *payload.objectValue;
            const auto& theirs = *other.payload.objectValue;
            if (mine.size() != theirs.size())
                return false;
            // Members are compared by position, so the same names and values in another order are
            // not equal.
            for (int i = 0; i < mine.size(); ++i)
                if (! (mine.get(i) == theirs.get(i)))
                    return false;
            return true;
        }
        case Type::Array:
        {
            const auto& mine = *payload.arrayValue;
            const auto& theirs = *other.payload.arrayValue;
            if (mine.size() != theirs.size())
                return false;
            for (int i = 0; i < mine.size(); ++i)
                if (! (mine.get(i) == theirs.get(i)))
                    return false;
            return true;
        }
        case Type::Null:
        default: return false;
    }
}

namespace
{
// A null name never equals anything, so it finds nothing.
int indexOfMember(const Array<NamedVariant>& members, const String& name)
{
    if (name.isNull())
        return -1;
    for (int i = 0; i < members.size(); ++i)
        if (members.get(i).name == name)
            return i;
    return -1;
}
} // namespace

// Never returns a null pointer. A missing name and a member holding null both give a null Variant;
// hasMember tells them apart.
const Variant* getMember(const Array<NamedVariant>& members, const String& name)
{
    const int index = indexOfMember(members, name);
    return index < 0 ? &Variant::null : &members.get(index).value;
}

bool hasMember(const Array<NamedVariant>& members, const String& name)
{
    return indexOfMember(members, name) >= 0;
}

void setMember(Array<NamedVariant>& members, const String& name, const Variant& value)
{
    // The copy is made before the list is touched, so value may belong to one of the list's own
    // members.
    setMember(members, name, Variant(value));
}

// Replaces in place, keeping the member's position, or appends at the end. A null name matches
// nothing, so it appends on every call.
void setMember(Array<NamedVariant>& members, const String& name, Variant&& value)
{
    const int index = indexOfMember(members, name);
    if (index >= 0)
    {
        members.get(index).value = std::move(value);
        return;
    }
    // Append an empty member and move the value in, so nested values are not copied twice.
    members.add(NamedVariant(name, Variant()));
    // The member just added is the last one, so its index is the size less one.
    members.get(members.size() - 1).value = std::move(value);
}

// levels is how many nested containers are still allowed, counting value itself: [[1]] is deeper
// than 1 but not deeper than 2. A plain value is never too deep. The recursion stops at the first
// container over the limit, so its own depth is bounded by levels.
bool isNestedDeeperThan(const Variant& value, int levels)
{
    if (value.isArray())
    {
        if (levels <= 0)
            return true;
        for (const Variant& element : value.getArrayElements())
            if (isNestedDeeperThan(element, levels - 1))
                return true;
    }
    else if (value.isObject())
    {
        if (levels <= 0)
            return true;
        for (const NamedVariant& member : value.getObjectMembers())
            if (isNestedDeeperThan(member.value, levels - 1))
                return true;
    }
    return false;
}

const String& getMemberName(const Array<NamedVariant>& members, int index) { return members.get(index).name; }
const Variant& getMemberValue(const Array<NamedVariant>& members, int index) { return members.get(index).value; }
// Lets a caller change a member's value in place, without a search by name.
Variant& getMemberValue(Array<NamedVariant>& members, int index) { return members.get(index).value; }

} // namespace Corvane
