/*
 * Covers the value type behind the JSON code: what each type starts as, how values compare, and
 * how members are set and found. The later tests turn to ownership: copies must be independent of
 * their source, and an assignment must work even when the new value lives inside the one being
 * overwritten. The small builders below assemble nested values through the same setMember() and
 * add() calls that are under test, and the comparisons rest on the equality rules checked here.
 */
#include "core/values/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Corvane::Array;
using Corvane::NamedVariant;
using Corvane::String;
using Corvane::Variant;
using Type = Corvane::Variant::Type;

// Uses setMember(), so members keep the order of the list and a repeated name would replace the
// earlier value instead of adding a second member.
Variant makeObject(std::initializer_list<std::pair<const char*, Variant>> members)
{
    Variant object(Type::Object);
    for (const auto& [name, value] : members)
        Corvane::setMember(object.getObjectMembers(), String(name), value);
    return object;
}

Variant makeArray(std::initializer_list<Variant> elements)
{
    Variant array(Type::Array);
    for (const auto& element : elements)
        array.getArrayElements().add(element);
    return array;
}

// Collects the names in stored order, which lets a test compare positions and count in one step.
std::vector<String> memberNames(const Variant& object)
{
    std::vector<String> names;
    for (int i = 0; i < object.getObjectMembers().size(); ++i)
        names.push_back(Corvane::getMemberName(object.getObjectMembers(), i));
    return names;
}

TEST(Variant, TypeCodeConstructorMakesEmptyValues)
{
    EXPECT_TRUE(Variant(Type::Null).isNull());
    EXPECT_TRUE(Variant(Type::Bool).isBool());
    EXPECT_FALSE(Variant(Type::Bool).getBool());
    EXPECT_TRUE(Variant(Type::Int).isInt());
    EXPECT_EQ(Variant(Type::Int).getInt(), 0);
    EXPECT_EQ(Variant(Type::Double).getType(), Type::Double);
    EXPECT_EQ(Variant(Type::Double).getDouble(), 0.0);

    const Variant text(Type::String);
    EXPECT_TRUE(text.isString());
    // The type code alone gives a null String, which is not the same as an empty text: the two do
    // not compare equal.
    EXPECT_TRUE(text.getStringReference().isNull());

    const Variant object(Type::Object);
    EXPECT_TRUE(object.isObject());
    EXPECT_EQ(object.getObjectMembers().size(), 0);

    const Variant array(Type::Array);
    EXPECT_TRUE(array.isArray());
    EXPECT_EQ(array.getArrayElements().size(), 0);
}

TEST(Variant, TypeTestsAndToDouble)
{
    struct Case { const char* name; Variant value; Type type; bool isNumber; double asDouble; };
    const std::vector<Case> cases {
        { "null", Variant(), Type::Null, false, 0.0 },
        { "bool", Variant(true), Type::Bool, false, 0.0 },
        { "int", Variant(1), Type::Int, true, 1.0 },
        { "negative int", Variant(-7), Type::Int, true, -7.0 },
        { "double", Variant(1.0), Type::Double, true, 1.0 },
        { "string", Variant("12"), Type::String, false, 0.0 },
        { "object", Variant(Type::Object), Type::Object, false, 0.0 },
        { "array", Variant(Type::Array), Type::Array, false, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getType(), c.type);
        EXPECT_EQ(c.value.isNumber(), c.isNumber);
        EXPECT_EQ(c.value.toDouble(), c.asDouble);
    }
}

TEST(Variant, EqualityRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; Variant a; Variant b; bool equal; };
    // Equality is stricter than a plain value comparison. Types must match, so int 1 differs from
    // double 1.0. Null equals nothing, not even another null, and this carries through containers:
    // two objects or arrays that each hold a null differ too. A null String behaves the same way,
    // while empty texts are equal. Order counts for members as well as for elements.
    const std::vector<Case> cases {
        { "two nulls", Variant(), Variant(), false },
        { "int 1 and double 1.0", Variant(1), Variant(1.0), false },
        { "equal ints", Variant(3), Variant(3), true },
        { "equal bools", Variant(false), Variant(false), true },
        { "different bools", Variant(true), Variant(false), false },
        { "NaN", Variant(nan), Variant(nan), false },
        { "equal texts", Variant("abc"), Variant(String("abc")), true },
        { "different texts", Variant("abc"), Variant("abd"), false },
        { "empty texts", Variant(""), Variant(""), true },
        { "two null Strings", Variant(Type::String), Variant(Type::String), false },
        { "null String and empty text", Variant(Type::String), Variant(""), false },
        { "same members", makeObject({ { "a", 1 }, { "b", "x" } }), makeObject({ { "a", 1 }, { "b", "x" } }), true },
        { "member order matters", makeObject({ { "a", 1 }, { "b", 2 } }), makeObject({ { "b", 2 }, { "a", 1 } }), false },
        { "member counts differ", makeObject({ { "a", 1 } }), makeObject({ { "a", 1 }, { "b", 2 } }), false },
        { "object holding a null", makeObject({ { "a", Variant() } }), makeObject({ { "a", Variant() } }), false },
        { "empty objects", Variant(Type::Object), Variant(Type::Object), true },
        { "same elements", makeArray({ 1, "x", true }), makeArray({ 1, "x", true }), true },
        { "element order matters", makeArray({ 1, 2 }), makeArray({ 2, 1 }), false },
        { "array holding a null", makeArray({ Variant() }), makeArray({ Variant() }), false },
        { "nested equal", makeObject({ { "a", makeArray({ makeObject({ { "b", 2.5 } }) }) } }),
          makeObject({ { "a", makeArray({ makeObject({ { "b", 2.5 } }) }) } }), true },
        { "nested different", makeObject({ { "a", makeArray({ makeObject({ { "b", 2.5 } }) }) } }),
          makeObject({ { "a", makeArray({ makeObject({ { "b", 2.0 } }) }) } }), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Since != is the exact opposite of ==, two nulls are unequal by both operators.
        EXPECT_EQ(c.a != c.b, ! c.equal);
        // Swapping the sides must not change the answer, which matters for pairs of different
        // types or different lengths.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(Variant, SelfComparison)
{
    const Variant null;
    EXPECT_FALSE(null == null);
    // Identity does not help here: even the very same null is unequal to itself, so isNull() is
    // the way to test for null.
    EXPECT_TRUE(null != null);

    // The same member array is equal even when it holds a null; an array has no such shortcut.
    const Variant object = makeObject({ { "a", Variant() } });
    EXPECT_TRUE(object == object);
    const Variant array = makeArray({ Variant() });
    EXPECT_FALSE(array == array);
}

TEST(Variant, SetMemberKeepsPositionsAndAppendsNewNames)
{
    Variant object = makeObject({ { "a", 1 }, { "b", 2 }, { "c", 3 } });
    // Replaces the value in place, even with another type: "b" goes from an int to a text and
    // stays between "a" and "c".
    Corvane::setMember(object.getObjectMembers(), String("b"), Variant("again"));
    EXPECT_EQ(memberNames(object), (std::vector<String> { String("a"), String("b"), String("c") }));
    EXPECT_EQ(*Corvane::getMember(object.getObjectMembers(), String("b")), Variant("again"));

    // An unknown name goes to the end, so the new member is found at index 3.
    Corvane::setMember(object.getObjectMembers(), String("d"), Variant(4));
    EXPECT_EQ(memberNames(object), (std::vector<String> { String("a"), String("b"), String("c"), String("d") }));
    EXPECT_EQ(Corvane::getMemberValue(object.getObjectMembers(), 3), Variant(4));
}

TEST(Variant, MissingMembersAndNullNamesFindTheSharedNull)
{
    Variant object = makeObject({ { "a", 1 } });
    // Added directly to put a null name into the array. The lookups below must still not find it,
    // even when they ask for a null name.
    object.getObjectMembers().add(NamedVariant(String(), Variant(2)));

    // A failed lookup gives the address of the one shared null and not a null pointer, so the
    // result can be read without a check. It also means that only the address, or hasMember(),
    // tells a missing member from one that holds null.
    EXPECT_EQ(Corvane::getMember(object.getObjectMembers(), String("zz")), &Variant::null);
    EXPECT_EQ(Corvane::getMember(object.getObjectMembers(), String()), &Variant::null);
    EXPECT_FALSE(Corvane::hasMember(object.getObjectMembers(), String()));
    EXPECT_TRUE(Corvane::hasMember(object.getObjectMembers(), String("a")));
    // The shared null has to stay null, because every failed lookup hands out this same object.
    EXPECT_TRUE(Variant::null.isNull());
}

TEST(Variant, CopiesAreDeepButShareTextBuffers)
{
    const Variant source = makeObject({ { "a", makeArray({ 1, 2 }) }, { "t", "text" } });
    Variant copy(source);
    // Replaces the array by a number and adds a member in the copy only; the source must still
    // have two members and its own [1, 2].
    Corvane::setMember(copy.getObjectMembers(), String("a"), Variant(0));
    Corvane::setMember(copy.getObjectMembers(), String("new"), Variant(true));

    EXPECT_EQ(source.getObjectMembers().size(), 2);
    EXPECT_EQ(*Corvane::getMember(source.getObjectMembers(), String("a")), makeArray({ 1, 2 }));

    const Variant text("shared");
    const Variant textCopy(text);
    // Compares the addresses of the buffers and not the characters: copying a text value does not
    // duplicate its bytes.
    EXPECT_EQ(text.getStringReference().toUTF8(), textCopy.getStringReference().toUTF8());

    Variant assigned;
    assigned = source;
    EXPECT_EQ(assigned, source);
    // Equal contents in separate arrays: after an assignment the two objects can be changed
    // independently.
    EXPECT_NE(&assigned.getObjectMembers(), &source.getObjectMembers());
}

TEST(Variant, AssignmentChangesTypeAndKeepsHolders)
{
    // One variable goes through object, double, int, text and bool, so each assignment has to
    // release what the previous type held before the value is used under the new one.
    Variant v(Type::Object);
    v = 2.5;
    EXPECT_EQ(v.getType(), Type::Double);
    v = 3;
    EXPECT_EQ(v.getType(), Type::Int);
    v = "text";
    EXPECT_EQ(v, Variant("text"));
    v = String("other");
    EXPECT_EQ(v, Variant("other"));
    v = true;
    EXPECT_EQ(v, Variant(true));

    Array<Variant> elements;
    elements.add(Variant(1));
    v = elements;
    EXPECT_EQ(v, makeArray({ 1 }));

    Array<NamedVariant> members;
    members.add(NamedVariant(String("m"), Variant(1)));
    // v is an array at this point, so taking the members turns it into an object.
    v = members;
    EXPECT_EQ(v, makeObject({ { "m", 1 } }));
    // An object keeps its own member array and takes the members.
    const auto* holder = &v.getObjectMembers();
    // Changes only the separate array. The next assignment has to refill the member array v
    // already owns and not swap in another, so that a pointer or reference taken earlier stays
    // good.
    members.add(NamedVariant(String("n"), Variant(2)));
    v = members;
    EXPECT_EQ(&v.getObjectMembers(), holder);
    EXPECT_EQ(v, makeObject({ { "m", 1 }, { "n", 2 } }));
}

TEST(Variant, AssigningAValueThatLivesInsideItself)
{
    Variant object = makeObject({ { "inner", makeObject({ { "x", makeArray({ 1, "deep" }) } }) } });
    // The right side is a part of the object being overwritten. Dropping the old members first
    // would destroy the source before it was copied, so the assignment has to secure the new
    // contents before it lets go of the old ones.
    object = *Corvane::getMember(object.getObjectMembers(), String("inner"));
    EXPECT_EQ(object, makeObject({ { "x", makeArray({ 1, "deep" }) } }));

    Variant array = makeArray({ makeArray({ "a", "b" }), 2 });
    // The same hazard for arrays: the first element replaces the array that contains it.
    array = array.getArrayElements().get(0);
    EXPECT_EQ(array, makeArray({ "a", "b" }));

    Variant holder = makeObject({ { "members", makeObject({ { "k", 1 } }) } });
    // Here the source is a bare member array and not a Variant, so a different assignment is used.
    // It would normally refill the array in place, but that array owns the source.
    holder = Corvane::getMember(holder.getObjectMembers(), String("members"))->getObjectMembers();
    EXPECT_EQ(holder, makeObject({ { "k", 1 } }));

    Variant textOwner = makeObject({ { "t", "kept" } });
    // The text belongs to a member that disappears when textOwner turns from an object into a
    // text.
    textOwner = Corvane::getMember(textOwner.getObjectMembers(), String("t"))->getStringReference();
    EXPECT_EQ(textOwner, Variant("kept"));

    Variant self = makeArray({ 1 });
    // The detour through a reference makes this a plain self-assignment without writing it so that
    // a compiler warns about it. The contents must survive.
    const Variant& sameObject = self;
    self = sameObject;
    EXPECT_EQ(self, makeArray({ 1 }));
}

TEST(NamedVariant, EqualityNeedsNamesAndEqualValues)
{
    EXPECT_TRUE(NamedVariant(String("a"), Variant(1)) == NamedVariant(String("a"), Variant(1)));
    EXPECT_FALSE(NamedVariant(String("a"), Variant(1)) == NamedVariant(String("a"), Variant(2)));
    EXPECT_FALSE(NamedVariant(String("a"), Variant(1)) == NamedVariant(String("b"), Variant(1)));
    // A null name does not match another null name, so these members differ although their values
    // are equal.
    EXPECT_FALSE(NamedVariant(String(), Variant(1)) == NamedVariant(String(), Variant(1)));
}

TEST(NamedVariant, AssignmentFromOwnNestedMember)
{
    NamedVariant outer(String("outer"), makeObject({ { "inner", makeArray({ 7 }) } }));
    // This reference points into outer's own value. It is not used after the assignment, because
    // outer.value is then an array and no longer the object that held it.
    const NamedVariant& inner = outer.value.getObjectMembers().get(0);
    // Both parts come from inside outer.value, so the name and the value have to be taken before
    // the old value is released. Overwriting the value first would leave nothing to read the name
    // from.
    outer = inner;
    EXPECT_EQ(outer.name, String("inner"));
    EXPECT_EQ(outer.value, makeArray({ 7 }));
}

} // namespace
