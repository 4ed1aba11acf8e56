/*
 * Pins down the behaviour of the array and set containers: growth, element moves, removal by
 * equality, sorting, duplicate refusal and ownership. Small helpers turn lists into arrays and
 * arrays back into vectors, so that most checks compare whole contents. The sort tests plug in
 * comparators that count calls or invent the worst order while the sort runs. The ownership tests
 * store objects that count live instances, and their fixture demands a count of zero once a test's
 * containers are gone.
 */
#include "core/containers/Array.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/containers/OwnedPointersSet.h"
#include "core/containers/PointersArray.h"
#include "core/containers/PointersSet.h"
#include "core/containers/Set.h"
#include "core/text/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <pthread.h>
#include <string>
#include <vector>

namespace Corvane
{
namespace
{
// Elements go in one by one through add, so the capacity follows the growth rule from the default
// and not the length of the list.
template <typename T>
Array<T> arrayOf(std::initializer_list<T> values)
{
    Array<T> a;
    for (const T& v : values)
        a.add(v);
    return a;
}

template <typename T>
std::vector<T> contents(const Array<T>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

// Counts live instances so that tests see every construction and deletion.
struct Tracked
{
    // The count goes up here alone. A copy would lower it on destruction without having raised it,
    // so the tests create these with new and pass pointers.
    explicit Tracked(int id) : id(id) { ++alive; }
    virtual ~Tracked() { --alive; }
    int id;
    static int alive;
};
int Tracked::alive = 0;

// A test's local containers are destroyed before TearDown runs, so their destructors are part of
// what the zero count checks. A positive count means a leak, a negative one a double delete. SetUp
// resets the counter so that one failing test does not fail the next.
class OwnedContainers : public ::testing::Test
{
protected:
    void SetUp() override { Tracked::alive = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::alive, 0) << "objects leaked or deleted twice"; }
};

// When the needed size exceeds the capacity, the new capacity is needed * 3 / 2 + 1 in integer
// arithmetic. The 17th element on 16 slots gives 17 * 3 / 2 + 1 = 26, and the first element on 0
// slots gives 1 * 3 / 2 + 1 = 2.
TEST(ArrayGrowth, CapacityRunsByHalfPlusOne)
{
    Array<int> fromDefault;
    std::vector<int64> capacities;
    for (int i = 0; i < 64; ++i)
    {
        fromDefault.add(i);
        // Records a capacity only when it changes. The loop ends with exactly 64 elements in 64
        // slots, which must not trigger another growth.
        if (capacities.empty() || capacities.back() != fromDefault.getCapacity())
            capacities.push_back(fromDefault.getCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int64> { 16, 26, 41, 64 }));

    Array<int> fromZero(0);
    EXPECT_EQ(fromZero.getCapacity(), 0);
    capacities.clear();
    for (int i = 0; i < 28; ++i)
    {
        fromZero.add(i);
        if (capacities.empty() || capacities.back() != fromZero.getCapacity())
            capacities.push_back(fromZero.getCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int64> { 2, 5, 10, 17, 28 }));

    Array<int> bulk(4);
    // Bulk calls grow once, from the final size: 5 elements give 7 + 1 = 8, and 20 give 30 + 1 =
    // 31.
    bulk.addAll(arrayOf({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(bulk.getCapacity(), 8);
    bulk.resize(20);
    EXPECT_EQ(bulk.getCapacity(), 31);
    // For a plain Array clear also gives up the storage; the owning array tested further down
    // keeps its capacity.
    bulk.clear();
    EXPECT_EQ(bulk.getCapacity(), 0);
    EXPECT_EQ(bulk.size(), 0);
}

TEST(ArrayGrowth, SlotsOpenedAfterRemovalAreEmpty)
{
    Array<String> a;
    for (const char* s : { "a", "b", "c", "d" })
        a.add(String(s));
    // Leaves b and c in the first two slots. The resize then reopens slots that held other strings
    // before, and these must read as null Strings, not as old values.
    a.removeLast();
    a.remove(0);
    a.resize(4);
    ASSERT_EQ(a.size(), 4);
    EXPECT_EQ(a[0].toStdString(), "b");
    EXPECT_EQ(a[1].toStdString(), "c");
    EXPECT_TRUE(a[2].isNull());
    EXPECT_TRUE(a[3].isNull());

    Array<int> numbers = arrayOf({ 5, 6, 7 });
    // Shrinking drops 6 and 7; growing again must show zeros in their slots.
    numbers.resize(1);
    numbers.resize(3);
    EXPECT_EQ(contents(numbers), (std::vector<int> { 5, 0, 0 }));
}

TEST(ArrayElements, InsertRemoveAndMove)
{
    Array<int> a = arrayOf({ 1, 2, 3 });
    EXPECT_TRUE(a.insert(1, 9));
    EXPECT_TRUE(a.insertFirst(0));
    EXPECT_EQ(contents(a), (std::vector<int> { 0, 1, 9, 2, 3 }));
    EXPECT_EQ(a.remove(2), 9);
    EXPECT_EQ(a.removeFirst(), 0);
    EXPECT_EQ(a.removeLast(), 3);
    EXPECT_EQ(contents(a), (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(a.insertAll(1, arrayOf({ 7, 8 })));
    EXPECT_TRUE(a.insertAll(0, Array<int>()));
    EXPECT_EQ(contents(a), (std::vector<int> { 1, 7, 8, 2 }));
    // The array is its own source, so the inserted elements must be those from before the call,
    // although the insertion shifts them: 1 7 8 2 at index 2 gives 1 7, then 1 7 8 2, then 8 2.
    a.insertAll(2, a);
    EXPECT_EQ(contents(a), (std::vector<int> { 1, 7, 1, 7, 8, 2, 8, 2 }));
    // The flag tells whether the end index is included: (1, 3, false) removes indices 1 and 2,
    // while (3, 5, true) removes 3, 4 and 5.
    a.removeRange(1, 3, false);
    EXPECT_EQ(contents(a), (std::vector<int> { 1, 7, 8, 2, 8, 2 }));
    a.removeRange(3, 5, true);
    EXPECT_EQ(contents(a), (std::vector<int> { 1, 7, 8 }));
    a.set(0, 4);
    a.swap(0, 2);
    EXPECT_EQ(contents(a), (std::vector<int> { 8, 7, 4 }));
    // Looks one slot past the size, if the capacity has one, to check that removed elements were
    // cleared from the storage.
    EXPECT_EQ(a.getCapacity() > a.size() ? a.begin()[a.size()] : 0, 0);
}

TEST(ArrayElements, MoveShiftsTheElementsBetween)
{
    struct Case
    {
        // Index of the element before the move; to is its index afterwards, as 0 -> 3 on a b c d e
        // gives b c d a e.
        int from;
        int to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { 0, 3, { "b", "c", "d", "a", "e" } },
        { 3, 0, { "d", "a", "b", "c", "e" } },
        { 2, 2, { "a", "b", "c", "d", "e" } },
        { 4, 0, { "e", "a", "b", "c", "d" } },
    };
    for (const auto& c : cases)
    {
        Array<String> values;
        std::vector<std::string> names { "a", "b", "c", "d", "e" };
        for (const auto& n : names)
            values.add(String(n));
        values.move(c.from, c.to);

        PointersArray<std::string> pointers;
        for (auto& n : names)
            pointers.add(&n);
        // The three calls add up to one move. For 0 -> 3 the order runs b c d a e, then c d a b e,
        // and the move back from 3 to 0 restores b c d a e.
        pointers.move(c.from, c.to);
        pointers.move(c.from, c.to, true);
        // The second move has no hole to use, so it is a plain move again.
        pointers.move(c.to, c.from);

        std::vector<std::string> gotValues, gotPointers;
        for (int i = 0; i < 5; ++i)
        {
            gotValues.push_back(values[i].toStdString());
            gotPointers.push_back(*pointers[i]);
        }
        EXPECT_EQ(gotValues, c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(gotPointers, c.expected) << c.from << "->" << c.to;
    }
}

TEST(PointersArrayMove, NullSlotsAbsorbTheShift)
{
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    struct Case
    {
        std::vector<int*> start;
        int from;
        int to;
        std::vector<int*> expected;
    };
    // With the flag set, the shift stops at the first null slot on the way and the source slot
    // becomes null. In the first case d goes to index 1, b fills the hole at 2, c stays, and index
    // 4 is left null. In the second the target itself is the hole, so nothing else moves.
    const Case cases[] = {
        { { &a, &b, nullptr, &c, &d }, 4, 1, { &a, &d, &b, &c, nullptr } },
        { { &a, &b, &c, nullptr, &e }, 1, 3, { &a, nullptr, &c, &b, &e } },
        { { &a, nullptr, &c, &d, &e }, 0, 3, { nullptr, &c, &d, &a, &e } },
        // The source slot is not a hole for the search.
        { { &a, &b, &c, &d, &e }, 3, 1, { &a, &d, &b, &c, &e } },
        // A hole beyond the target range is ignored.
        { { &a, &b, &c, &d, nullptr }, 0, 2, { &b, &c, &a, &d, nullptr } },
    };
    for (const auto& k : cases)
    {
        PointersArray<int> p;
        for (int* x : k.start)
            p.add(x);
        p.move(k.from, k.to, true);
        EXPECT_EQ(contents<int*>(p), k.expected) << k.from << "->" << k.to;
    }
}

TEST(ArrayOccurrences, EqualityDrivenRemoval)
{
    Array<char> a = arrayOf({ 'a', 'b', 'a', 'a' });
    EXPECT_EQ(a.count('a'), 3);
    EXPECT_TRUE(a.removeAllOccurrences('a'));
    EXPECT_EQ(contents(a), (std::vector<char> { 'b' }));
    EXPECT_FALSE(a.removeAllOccurrences('z'));

    // Removing from a single-element array leaves it empty, and a further removal reports false.
    Array<char> one = arrayOf({ 'x' });
    EXPECT_TRUE(one.removeLastOccurrence('x'));
    EXPECT_EQ(one.size(), 0);
    EXPECT_FALSE(one.removeLastOccurrence('x'));

    Array<char> b = arrayOf({ 'a', 'b', 'a', 'c' });
    EXPECT_TRUE(b.removeFirstOccurrence('a'));
    EXPECT_EQ(contents(b), (std::vector<char> { 'b', 'a', 'c' }));
    EXPECT_TRUE(b.removeLastOccurrence('c'));
    EXPECT_FALSE(b.removeFirstOccurrence('q'));

    Array<char> c = arrayOf({ 'a', 'b', 'c', 'b', 'd' });
    // Removes each element equal to one in the argument, repeats included, so both b go. retainAll
    // is the reverse and also keeps repeats; with an empty argument it empties the array.
    c.removeAll(arrayOf({ 'b', 'd' }));
    EXPECT_EQ(contents(c), (std::vector<char> { 'a', 'c' }));
    Array<char> r = arrayOf({ 'a', 'b', 'c', 'a', 'b' });
    r.retainAll(arrayOf({ 'b' }));
    EXPECT_EQ(contents(r), (std::vector<char> { 'b', 'b' }));
    r.retainAll(Array<char>());
    EXPECT_EQ(r.size(), 0);

    Array<char> u = arrayOf({ 'a' });
    EXPECT_FALSE(u.addIfNotAlreadyThere('a'));
    EXPECT_TRUE(u.addIfNotAlreadyThere('b'));
    // Unlike addIfNotAlreadyThere, push on a plain Array accepts a duplicate, so the size reaches
    // 3.
    EXPECT_TRUE(u.push('a'));
    EXPECT_EQ(u.size(), 3);
}

TEST(ArrayOccurrences, RemovingAStringElementByItsOwnReference)
{
    Array<String> a;
    for (const char* s : { "x", "y", "x" })
        a.add(String(s));
    // The argument refers to a slot that the removal itself rewrites. Once the first x is gone,
    // slot 0 holds y, so comparing against the live reference would match the wrong string; the
    // value must stay x for the whole call.
    EXPECT_TRUE(a.removeAllOccurrences(a[0]));
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].toStdString(), "y");
}

TEST(ArrayEquality, OrderAndCountMatter)
{
    // Capacity plays no part in equality: a default array and one with zero slots are equal when
    // both are empty.
    EXPECT_TRUE(Array<int>().equals(Array<int>(0)));
    EXPECT_TRUE(arrayOf({ 1, 2 }).equals(arrayOf({ 1, 2 })));
    EXPECT_FALSE(arrayOf({ 1, 2 }).equals(arrayOf({ 2, 1 })));
    EXPECT_FALSE(arrayOf({ 1, 2 }).equals(arrayOf({ 1, 2, 3 })));
    Set<int> s1, s2;
    s1.add(1);
    s1.add(2);
    s2.add(2);
    s2.add(1);
    // Sets compare by position too, so the same members added in another order are not equal.
    EXPECT_FALSE(s1.equals(s2));
}

TEST(ArrayCopy, CopiesAreIndependent)
{
    Array<String> source;
    source.add(String("one"));
    source.add(String("two"));
    Array<String> copy(source);
    // Copy construction takes over the capacity, while the assignment below grows the target by
    // its own rule: 2 * 3 / 2 + 1 = 4.
    EXPECT_EQ(copy.getCapacity(), source.getCapacity());
    copy.set(0, String("changed"));
    EXPECT_EQ(source[0].toStdString(), "one");

    Array<String> assigned(0);
    assigned = source;
    EXPECT_EQ(assigned.getCapacity(), 4);
    EXPECT_TRUE(assigned.equals(source));
    const auto& sameArray = assigned;
    // Self-assignment through a second name: clearing the target before reading the source would
    // lose the elements.
    assigned = sameArray;
    EXPECT_TRUE(assigned.equals(source));
}

TEST(ArrayCopy, DestroyElementsKeepsCountAndEmptiesSlots)
{
    Array<String> a;
    a.add(String("one"));
    a.add(String("two"));
    a.destroyElements();
    EXPECT_EQ(a.size(), 2);
    EXPECT_TRUE(a[0].isNull());
    EXPECT_TRUE(a[1].isNull());
}

// The counter is mutable because compare is const; equals does not count.
struct CountingComparator : AbstractComparator<int>
{
    int compare(const int& a, const int& b) const override
    {
        ++calls;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    bool equals(const int& a, const int& b) const override { return a == b; }
    mutable int calls = 0;
};

TEST(ArraySort, AscendingDescendingAndTrivialRanges)
{
    CountingComparator comparator;
    Array<int> single = arrayOf({ 5 });
    single.sort(comparator);
    EXPECT_EQ(comparator.calls, 0);

    const std::vector<int> input { 9, 3, 7, 1, 8, 2, 6, 4, 5, 0, 3, 7 };
    Array<int> asc, desc, natural;
    for (int v : input)
    {
        asc.add(v);
        desc.add(v);
        natural.add(v);
    }
    asc.sort(comparator, true);
    desc.sort(comparator, false);
    // Without a comparator the flag alone picks the direction, here descending by the natural
    // order.
    natural.sort(false);
    std::vector<int> expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents(asc), expected);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(contents(desc), expected);
    EXPECT_EQ(contents(natural), expected);

    Array<int> part = arrayOf({ 4, 3, 2, 1, 0 });
    // Both bounds are inclusive: indices 1 to 3 are sorted, and the 4 and 0 outside them stay put.
    part.quickSort(comparator, 1, 3, true);
    EXPECT_EQ(contents(part), (std::vector<int> { 4, 1, 2, 3, 0 }));

    Array<String> names;
    for (const char* s : { "beta", "Alpha", "gamma", "ALPHA2" })
        names.add(String(s));
    names.sort(String::CaseInsensitiveComparator::getInstance());
    // Ignoring case, Alpha is a prefix of ALPHA2 and comes first; by character code the capital L
    // would put ALPHA2 ahead.
    EXPECT_EQ(names[0].toStdString(), "Alpha");
    EXPECT_EQ(names[1].toStdString(), "ALPHA2");
    EXPECT_EQ(names[3].toStdString(), "gamma");
}

// McIlroy's adversary: values are fixed only as the sort asks about them, always
// in the way that makes the current pivot candidate the worst choice, so any
// quicksort without a fallback is driven to quadratic time and linear depth.
struct AdversaryComparator : AbstractComparator<int>
{
    // Items are indices into values, so the array to sort must hold numbers from 0 to n - 1. An
    // item still equal to gas is undecided; n is above any value that solid hands out, so
    // undecided items compare as the largest.
    explicit AdversaryComparator(int n) : values(static_cast<std::size_t>(n), n) , gas(n) {}

    int compare(const int& a, const int& b) const override
    {
        ++calls;
        const std::size_t x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(b);
        // When both items are undecided one must be fixed: a if it is the candidate, otherwise b.
        // Each fixed value is larger than the earlier ones and below gas, so past answers stay
        // true. For example, compare(0, 1) at the start fixes item 0 at value 0, makes 1 the
        // candidate and returns -1; compare(1, 2) then fixes item 1 at value 1.
        if (values[x] == gas && values[y] == gas)
            values[a == candidate ? x : y] = solid++;
        if (values[x] == gas)
            candidate = a;
        else if (values[y] == gas)
            candidate = b;
        return values[x] < values[y] ? -1 : (values[x] > values[y] ? 1 : 0);
    }
    // Goes through compare, so it adds to calls and can fix a value as well.
    bool equals(const int& a, const int& b) const override { return compare(a, b) == 0; }

    mutable std::vector<int> values;
    const int gas;
    mutable int solid = 0;
    // The item most recently left undecided in a comparison, taken as the likely pivot.
    mutable int candidate = 0;
    mutable long long calls = 0;
};

// Runs work on a thread with a 1 MB stack, the size a host may give a loader.
void runOnSmallStack(std::function<void()> work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    pthread_t thread;
    // Captures nothing, because only such a lambda converts to the function pointer that
    // pthread_create takes; the work travels through the void pointer.
    const auto entry = [](void* p) -> void*
    {
        (*static_cast<std::function<void()>*>(p))();
        return nullptr;
    };
    // The thread gets a pointer to this function's own parameter, so the join below must come
    // before the return.
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(ArraySort, AdversarialOrderSortsInLogLinearComparisonsOnASmallStack)
{
    // Recursion as deep as n would leave about 10 bytes of the 1 MB stack per level, so linear
    // depth overflows it.
    constexpr int n = 100000;
    for (const bool ascending : { true, false })
    {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        AdversaryComparator adversary(n);
        Array<int> items;
        for (int i = 0; i < n; ++i)
            items.add(i);
        runOnSmallStack([&] { items.sort(adversary, ascending); });

        // A log-linear sort stays within a few n log2 n comparisons; the
        // adversary pushes a plain quicksort to about n * n / 4.
        const double bound = 4.0 * n * std::log2(double(n));
        // The limit is about 6.6 million calls against some 2.5 billion for n * n / 4. It is
        // checked before the order loop because compare counts the calls made there too.
        EXPECT_LT(double(adversary.calls), bound);
        for (int i = 1; i < n; ++i)
        {
            const int order = adversary.compare(items[i - 1], items[i]);
            ASSERT_TRUE(ascending ? order <= 0 : order >= 0) << "out of order at " << i;
        }
    }
}

TEST(ArraySort, MatchesTheStandardSortOnAwkwardInputs)
{
    struct Case
    {
        const char* name;
        std::function<int(int)> value;
    };
    constexpr int n = 5000;
    // The formulas use the constant n, not the size under test, so at 17 elements the organ pipe
    // is just an ascending run; it turns back at the full size. The pseudo-random product is
    // unsigned, so its wrap-around is well defined, and the shift keeps the result non-negative as
    // an int.
    const Case cases[] = {
        { "sorted", [](int i) { return i; } },
        { "reversed", [](int i) { return n - i; } },
        { "all equal", [](int) { return 7; } },
        { "few distinct", [](int i) { return (i * 7919) % 3; } },
        { "organ pipe", [](int i) { return i < n / 2 ? i : n - i; } },
        { "pseudo-random", [](int i) { return int((unsigned(i) * 2654435761u) >> 7) % 1000; } },
    };
    for (const Case& c : cases)
    {
        for (const int size : { 2, 15, 16, 17, n })
        {
            SCOPED_TRACE(std::string(c.name) + " x " + std::to_string(size));
            Array<int> asc, desc;
            std::vector<int> expected;
            for (int i = 0; i < size; ++i)
            {
                asc.add(c.value(i));
                desc.add(c.value(i));
                expected.push_back(c.value(i));
            }
            asc.sort(true);
            desc.sort(false);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(contents(asc), expected);
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(contents(desc), expected);
        }
    }
}

TEST(SetRules, SecondEqualElementIsRefused)
{
    Set<int> s;
    EXPECT_TRUE(s.add(1));
    EXPECT_FALSE(s.add(1));
    EXPECT_FALSE(s.push(1));
    EXPECT_FALSE(s.insertFirst(1));
    EXPECT_FALSE(s.addIfNotAlreadyThere(1));
    // Replacing and inserting a group by index are refused even for values the set does not hold,
    // such as 5 and 7.
    EXPECT_FALSE(s.set(0, 5));
    EXPECT_FALSE(s.insertAll(0, arrayOf({ 7 })));
    EXPECT_EQ(contents<int>(s), (std::vector<int> { 1 }));
    EXPECT_TRUE(s.addAll(Array<int>()));
    // False means that at least one element was refused, not that nothing changed: 2 still went
    // in.
    EXPECT_FALSE(s.addAll(arrayOf({ 2, 1 })));
    EXPECT_EQ(contents<int>(s), (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(s.addAll(arrayOf({ 3, 4 })));
    // On an empty argument a plain Array reports false, where the Set above reports true.
    EXPECT_FALSE(Array<int>().addAll(Array<int>()));

    // Null Strings equal nothing, so a set takes them again and again.
    Set<String> names;
    EXPECT_TRUE(names.add(String()));
    EXPECT_TRUE(names.add(String()));
    EXPECT_TRUE(names.add(String("a")));
    EXPECT_FALSE(names.add(String("a")));
    EXPECT_EQ(names.size(), 3);

    int x = 0;
    PointersSet<int> ps;
    EXPECT_TRUE(ps.add(&x));
    EXPECT_FALSE(ps.add(&x));
}

TEST_F(OwnedContainers, ArrayDeletesWhatLeavesIt)
{
    OwnedPointersArray<Tracked> owned;
    for (int i = 0; i < 5; ++i)
        owned.add(new Tracked(i));
    // The object is deleted on removal, so the call returns null and not a dangling pointer.
    EXPECT_EQ(owned.remove(4), nullptr);
    EXPECT_EQ(Tracked::alive, 4);
    owned.add(new Tracked(4));

    // resize does not lengthen an owning array, so the size stays 5, whereas setSize fills up with
    // null slots. Both delete what they cut off.
    owned.resize(7);
    EXPECT_EQ(owned.size(), 5);
    owned.resize(2);
    EXPECT_EQ(owned.size(), 2);
    EXPECT_EQ(Tracked::alive, 2);
    owned.setSize(7);
    EXPECT_EQ(owned.size(), 7);
    EXPECT_EQ(owned[6], nullptr);
    owned.setSize(1);
    EXPECT_EQ(Tracked::alive, 1);

    Tracked* kept = owned[0];
    // Storing the pointer that is already in the slot must not delete it; a different pointer
    // deletes the old object, so the count stays at 1.
    EXPECT_FALSE(owned.set(0, kept));
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_TRUE(owned.set(0, new Tracked(10)));
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(owned[0]->id, 10);

    EXPECT_TRUE(owned.addAll(PointersArray<Tracked>()));
    owned.add(new Tracked(11));
    owned.add(new Tracked(12));
    owned.removeRange(1, 2, true);
    EXPECT_EQ(Tracked::alive, 1);
    owned.clear();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(owned.size(), 0);
    EXPECT_GT(owned.getCapacity(), 0);
    // Left in place on purpose: the destructor must delete this object and cope with the null slot
    // after it.
    owned.add(new Tracked(20));
    owned.add(nullptr);
}

TEST_F(OwnedContainers, ArrayRemoveAllRetainAllAndLettingGo)
{
    OwnedPointersArray<Tracked> owned;
    Tracked* t[4];
    for (int i = 0; i < 4; ++i)
        owned.add(t[i] = new Tracked(i));
    // This array does not own its pointers, so clearing it deletes nothing. After removeAll, t[1]
    // points to a deleted object and must not be used.
    PointersArray<Tracked> pick;
    pick.add(t[1]);
    owned.removeAll(pick);
    EXPECT_EQ(Tracked::alive, 3);
    pick.clear();
    pick.add(t[2]);
    owned.retainAll(pick);
    EXPECT_EQ(Tracked::alive, 1);
    ASSERT_EQ(owned.size(), 1);
    EXPECT_EQ(owned[0], t[2]);

    // Here the owning array lets go without deleting: the slot turns null, the object lives on,
    // and the test must delete it.
    owned.destroyElements();
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(owned[0], nullptr);
    delete t[2];
}

TEST_F(OwnedContainers, SetDeletesAndRefusesDuplicates)
{
    {
        OwnedPointersSet<Tracked> owned;
        auto* a = new Tracked(1);
        EXPECT_TRUE(owned.add(a));
        // The refused pointer is the one the set already owns, so refusing must not delete it.
        EXPECT_FALSE(owned.add(a));
        EXPECT_FALSE(owned.insertAll(0, PointersArray<Tracked>()));
        owned.add(new Tracked(2));
        owned.add(new Tracked(3));
        EXPECT_EQ(owned.remove(0), nullptr);
        EXPECT_EQ(Tracked::alive, 2);
        // Unlike the plain Set, an owning set allows replacement by index and deletes the old
        // object.
        EXPECT_TRUE(owned.set(0, new Tracked(4)));
        EXPECT_EQ(Tracked::alive, 2);

        // Fetched before the resize, which drops the pointer without deleting the object. This
        // differs from the owning array, whose resize deletes, so the test frees the object
        // itself.
        Tracked* let = owned[1];
        owned.resize(1);
        EXPECT_EQ(Tracked::alive, 2);
        delete let;
        owned.clear();
        EXPECT_EQ(Tracked::alive, 0);
        owned.add(new Tracked(5));
        owned.add(new Tracked(6));
        // A fresh object goes in without the duplicate scan; the set still owns it.
        EXPECT_TRUE(owned.addDistinct(new Tracked(7)));
        ASSERT_EQ(owned.size(), 3);
        EXPECT_EQ(owned[2]->id, 7);
        // The end of this scope destroys the set, which must delete the three objects for the
        // fixture's count to reach zero.
        EXPECT_EQ(Tracked::alive, 3);
    }
}
} // namespace
} // namespace Corvane
