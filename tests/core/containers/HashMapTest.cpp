/*
 * Pins down the bucket layout, growth, hooks and iteration order of HashMap, and the insertion
 * order that LinkedHashMap adds. HookedMap turns the hooks into a log of strings and
 * keysInIterationOrder turns a map into a vector, so both can be compared as whole sequences. The
 * expected results are exact. They rest on two rules: a new entry goes to the head of its bucket's
 * chain, and the buckets double once a new key exceeds three quarters of their number. Changing
 * either rule breaks tests here.
 */
#include "core/containers/HashMap.h"
#include "core/containers/LinkedHashMap.h"
#include "core/text/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvane
{
namespace
{
// Records the hooks so that tests see when each one runs.
class HookedMap : public HashMap<int32, int32>
{
public:
    // Keeps the calls in the order they ran. Tests clear it after their setup so that only the
    // operations under test are compared.
    std::vector<std::string> calls;

    // Makes resize callable from a test. The count is a request, not the result: 100 ends as 128
    // buckets with a threshold of 96.
    void rebuild(int32 n) { resize(n); }

protected:
    void onEntryAccessed(Entry* e) override { calls.push_back("accessed " + std::to_string(e->key)); }
    void onEntryAdded(Entry* e) override { calls.push_back("added " + std::to_string(e->key)); }
    void onEntryUpdated(Entry* e) override { calls.push_back("updated " + std::to_string(e->key)); }
    void onEntryRemoved(Entry* e) override { calls.push_back("removed " + std::to_string(e->key)); }
};

template <typename Map>
std::vector<int32> keysInIterationOrder(const Map& map)
{
    std::vector<int32> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key);
    return keys;
}

TEST(HashMapBuckets, IndexMixesTheRemainder)
{
    struct Case
    {
        int64 hash;
        int32 buckets;
        int32 index;
    };
    // Negative hashes still give an index in range: -17 over 16 buckets gives 15, not -1. The
    // upper bits of the remainder r are then mixed in, and the expected values fit r ^ (r >> 4):
    // 63 becomes 63 ^ 3 = 60 and 16 becomes 16 ^ 1 = 17. Remainders below 16 stay as they are, so
    // a map of 16 buckets uses the plain remainder.
    const Case cases[] = {
        { -1, 16, 15 }, { -17, 16, 15 }, { -16, 16, 0 }, { 5, 16, 5 }, { 63, 64, 60 }, { 16, 64, 17 }, { 96354, 16, 2 },
    };
    for (const auto& c : cases)
    {
        using Map = HashMap<int32, int32>;
        EXPECT_EQ(Map::bucketIndex(static_cast<int32>(c.hash), c.buckets), c.index) << c.hash;
        EXPECT_EQ(Map::bucketIndex(c.hash, c.buckets), c.index) << c.hash << " as a pointer hash";
    }
    EXPECT_EQ(DefaultHashGenerator::generateHash(int32(-5)), 5);
    // The magnitude of INT32_MIN does not fit in an int32, so this hash stays negative and
    // bucketIndex has to cope with negative input.
    EXPECT_EQ(DefaultHashGenerator::generateHash(INT32_MIN), INT32_MIN);
    EXPECT_EQ(DefaultHashGenerator::generateHash(uint8(200)), 200);

    HashMap<int32, int32> map;
    // Both keys hash to 5 and so share bucket 5. The later one, -5, becomes the head and 5 follows
    // it.
    map.set(5, 50);
    map.set(-5, -50);
    EXPECT_EQ(map.getBucket(5)->key, -5);
    EXPECT_EQ(map.getBucket(5)->next->key, 5);

    HashMap<String, int32> names;
    // "abc" hashes to 97 * 961 + 98 * 31 + 99 = 96354, which leaves 2 over 16 buckets, as in the
    // last row of the table.
    names.set(String("abc"), 1);
    ASSERT_NE(names.getBucket(2), nullptr);
    EXPECT_TRUE(names.getBucket(2)->key == String("abc"));
}

TEST(HashMapBuckets, DoublesAtTheThreshold)
{
    HashMap<int32, int32> map;
    EXPECT_EQ(map.getNumBuckets(), 16);
    EXPECT_EQ(map.getThreshold(), 12);
    struct Step
    {
        int32 keys;
        int32 buckets;
        int32 threshold;
    };
    // Key 12 still fits 16 buckets, while key 13 doubles them to 32 and moves the threshold to 24.
    // The rows must ascend, because the loop below only adds keys.
    const Step steps[] = { { 12, 16, 12 }, { 13, 32, 24 }, { 24, 32, 24 }, { 25, 64, 48 } };
    int32 stored = 0;
    for (const auto& s : steps)
    {
        while (stored < s.keys)
        {
            map.set(stored * 7 + 1, stored);
            ++stored;
        }
        EXPECT_EQ(map.size(), s.keys);
        EXPECT_EQ(map.getNumBuckets(), s.buckets) << s.keys << " keys";
        EXPECT_EQ(map.getThreshold(), s.threshold) << s.keys << " keys";
    }
    for (int32 i = 0; i < stored; ++i)
        EXPECT_EQ(map.get(i * 7 + 1), i);

    HookedMap hooked;
    hooked.rebuild(100);
    EXPECT_EQ(hooked.getNumBuckets(), 128);
    EXPECT_EQ(hooked.getThreshold(), 96);
}

TEST(HashMapHooks, EachOperationCallsItsHook)
{
    HookedMap map;
    for (int32 k = 0; k < 12; ++k)
        map.set(k, k);
    map.calls.clear();

    // At the threshold, but storing an existing key never rebuilds.
    map.set(3, 30);
    EXPECT_EQ(map.calls, std::vector<std::string> { "updated 3" });
    EXPECT_EQ(map.getNumBuckets(), 16);
    EXPECT_EQ(map.get(3), 30);
    EXPECT_EQ(map.calls.back(), "accessed 3");

    map.calls.clear();
    // containsKey and a remove that finds nothing leave the log empty, unlike get, which logged an
    // access above.
    EXPECT_TRUE(map.containsKey(4));
    EXPECT_FALSE(map.remove(99));
    EXPECT_TRUE(map.calls.empty());
    EXPECT_TRUE(map.remove(4));
    EXPECT_EQ(map.calls, std::vector<std::string> { "removed 4" });
    EXPECT_FALSE(map.containsKey(4));
    EXPECT_EQ(map.size(), 11);

    // The rebuild itself calls no hook.
    map.set(100, 1);
    // Key 100 brings the size from 11 back to 12, so it is key 101, the thirteenth entry, that
    // causes the rebuild.
    map.set(101, 1);
    EXPECT_EQ(map.getNumBuckets(), 32);
    EXPECT_EQ(map.calls, (std::vector<std::string> { "removed 4", "added 100", "added 101" }));
}

TEST(HashMapHooks, ClearKeepsTheBucketsAndTheThreshold)
{
    HookedMap map;
    for (int32 k = 0; k < 13; ++k)
        map.set(k, k);
    map.calls.clear();
    // Clearing 13 entries makes 13 hook calls but does not shrink the map. With the threshold
    // still at 24, the next 24 keys fit and only the 25th doubles the buckets.
    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(map.calls.size(), 13u);
    EXPECT_EQ(map.getNumBuckets(), 32);
    for (int32 k = 0; k < 24; ++k)
        map.set(k, k);
    EXPECT_EQ(map.getNumBuckets(), 32);
    map.set(24, 24);
    EXPECT_EQ(map.getNumBuckets(), 64);
}

TEST(HashMapOrder, RebuildReversesEntriesSharingABucket)
{
    // 1, 17 and 33 share bucket 1 of 16; after the rebuild to 32 buckets, 1
    // and 33 share bucket 1 again, now in the reverse of their chain order.
    HashMap<int32, int32> map;
    for (int32 k : { 1, 17, 33 })
        map.set(k, k);
    EXPECT_EQ(keysInIterationOrder(map), (std::vector<int32> { 33, 17, 1 }));
    // The filler keys, 6402 and up, leave 2 over both 16 and 32 buckets, so they force the rebuild
    // without joining bucket 1.
    for (int32 k = 100; map.getNumBuckets() == 16; ++k)
        map.set(k * 64 + 2, k);
    const auto* chain = map.getBucket(HashMap<int32, int32>::bucketIndex(1, 32));
    std::vector<int32> order;
    for (; chain != nullptr; chain = chain->next)
        if (chain->key == 1 || chain->key == 33)
            order.push_back(chain->key);
    EXPECT_EQ(order, (std::vector<int32> { 1, 33 }));
}

TEST(HashMapCopy, CopyIteratesInTheSameOrder)
{
    HashMap<String, int32> map;
    for (int32 i = 0; i < 40; ++i)
        map.set(String(i, "key%d"), i);
    const HashMap<String, int32> copy(map);
    std::vector<std::string> a, b;
    for (const auto& e : map)
        a.push_back(e.key.toStdString());
    for (const auto& e : copy)
        b.push_back(e.key.toStdString());
    // Entries that share a bucket must keep their chain order. Replaying them through set in
    // iteration order would reverse such chains, since set puts new entries at the head.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 40u);
    EXPECT_EQ(copy.getNumBuckets(), map.getNumBuckets());

    HashMap<String, int32> merged;
    merged.set(String("key1"), -1);
    // key1 is in both maps, so its -1 is overwritten with 1 and the size ends at 40, not 41.
    merged.putAll(map);
    EXPECT_EQ(merged.size(), 40);
    EXPECT_EQ(merged.get(String("key1")), 1);

    HashMap<String, int32> assigned;
    assigned = map;
    EXPECT_EQ(assigned.get(String("key39")), 39);
}

TEST(HashMapKeys, PointerAndNullStringKeys)
{
    int a = 0, b = 0;
    HashMap<int*, int32> byAddress;
    byAddress.set(&a, 1);
    byAddress.set(&b, 2);
    EXPECT_EQ(byAddress.get(&a), 1);
    EXPECT_EQ(byAddress.get(&b), 2);

    HashMap<String, int32> names;
    names.set(String("x"), 1);
    EXPECT_FALSE(names.containsKey(String()));
    EXPECT_TRUE(names.containsKey(String("x")));
}

TEST(LinkedHashMapOrder, InsertionOrderSurvivesRebuilds)
{
    LinkedHashMap<int32, int32> map;
    std::vector<int32> expected;
    for (int32 i = 0; i < 30; ++i)
    {
        // 101 is prime, so the 30 keys are all different, starting -50, -13, 24, -40. A repeated
        // key would update an entry instead of appending one, and expected would no longer match.
        const int32 key = (i * 37) % 101 - 50;
        map.set(key, i);
        expected.push_back(key);
    }
    EXPECT_EQ(map.getNumBuckets(), 64);
    EXPECT_EQ(keysInIterationOrder(map), expected);

    // Storing an existing key changes its value but not its place.
    map.set(expected[0], 1000);
    EXPECT_EQ(keysInIterationOrder(map), expected);
    EXPECT_EQ(map.get(expected[0]), 1000);

    // Removing a key gives up its place, so storing it again puts it at the end. The expected
    // vector is changed in the same way.
    EXPECT_TRUE(map.remove(expected[3]));
    map.set(expected[3], 3);
    const int32 moved = expected[3];
    expected.erase(expected.begin() + 3);
    expected.push_back(moved);
    EXPECT_EQ(keysInIterationOrder(map), expected);
    EXPECT_EQ(map.getEntryAt(0)->key, expected[0]);

    const LinkedHashMap<int32, int32> copy(map);
    EXPECT_EQ(keysInIterationOrder(copy), expected);
    // The copy must own its entries: clearing the source leaves it whole, and it can then refill
    // the source in the same order.
    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_TRUE(keysInIterationOrder(map).empty());
    EXPECT_EQ(keysInIterationOrder(copy), expected);
    map = copy;
    EXPECT_EQ(keysInIterationOrder(map), expected);
}
} // namespace
} // namespace Corvane
