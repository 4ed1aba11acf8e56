#pragma once

#include "core/containers/DefaultHashGenerator.h"
#include "core/containers/PointersArray.h"
#include "core/misc/Assert.h"
#include "core/misc/IntTypes.h"

#include <utility>

namespace Corvane
{
// Chained hash map with a power-of-two number of buckets and a load factor of
// 0.75. A new entry goes to the head of its chain; the buckets double when an
// insertion finds the map at its threshold, and the rebuild makes every entry
// anew, so references into the map do not survive an insertion. Four hooks
// let a derived map follow its entries.
template <typename K, typename V, typename HashGenerator = DefaultHashGenerator>
class HashMap
{
public:
    struct Entry
    {
        K key;
        V value;
        Entry* next;
    };

    HashMap() { buckets.setSize(16); }

    // Same buckets and chains in the same order; no hook runs.
    HashMap(const HashMap& other)
        : buckets(other.buckets), numEntries(other.numEntries), threshold(other.threshold), loadFactor(other.loadFactor)
    {
        const int32 n = other.buckets.size();
        for (int32 b = 0; b < n; ++b)
        {
            Entry** tail = &buckets[b];
            *tail = nullptr;
            for (const Entry* e = other.buckets[b]; e != nullptr; e = e->next)
            {
                *tail = new Entry { e->key, e->value, nullptr };
                tail = &(*tail)->next;
            }
        }
    }

    HashMap& operator=(const HashMap& other)
    {
        if (this != &other)
        {
            HashMap copy(other);
            swapTables(copy);
        }
        return *this;
    }

    // Deletes every entry without calling a hook.
    virtual ~HashMap() { deleteEntries(buckets); }

    void set(const K& key, const V& value)
    {
        const int32 n = buckets.size();
        const int32 index = bucketIndex(HashGenerator::generateHash(key), n);
        for (Entry* e = buckets[index]; e != nullptr; e = e->next)
        {
            if (e->key == key)
            {
                e->value = value;
                onEntryUpdated(e);
                return;
            }
        }
        Entry* entry = new Entry { key, value, buckets[index] };
        buckets[index] = entry;
        onEntryAdded(entry);
        if (numEntries++ >= threshold)
            resize(2 * n);
    }

    void putAll(const HashMap& other)
    {
        if (&other == this)
            return;
        for (int32 b = 0; b < other.buckets.size(); ++b)
            for (const Entry* e = other.buckets[b]; e != nullptr; e = e->next)
                set(e->key, e->value);
    }

    // The key must be present (test with containsKey first).
    V& get(const K& key)
    {
        Entry* entry = findEntry(key);
        CORVANE_ASSERT(entry != nullptr);
        onEntryAccessed(entry);
        return entry->value;
    }

    const V& get(const K& key) const
    {
        const Entry* entry = findEntry(key);
        CORVANE_ASSERT(entry != nullptr);
        return entry->value;
    }

    bool containsKey(const K& key) const { return findEntry(key) != nullptr; }

    bool remove(const K& key)
    {
        const int32 index = bucketIndex(HashGenerator::generateHash(key), buckets.size());
        for (Entry** link = &buckets[index]; *link != nullptr; link = &(*link)->next)
        {
            Entry* entry = *link;
            if (entry->key == key)
            {
                *link = entry->next;
                --numEntries;
                onEntryRemoved(entry);
                delete entry;
                return true;
            }
        }
        return false;
    }

    // Keeps the number of buckets and the threshold.
    void clear()
    {
        for (int32 b = 0; b < buckets.size(); ++b)
        {
            Entry* e = buckets[b];
            while (e != nullptr)
            {
                Entry* next = e->next;
                onEntryRemoved(e);
                --numEntries;
                delete e;
                e = next;
            }
            buckets[b] = nullptr;
        }
    }

    int32 size() const noexcept { return numEntries; }
    int32 getNumBuckets() const noexcept { return buckets.size(); }
    int32 getThreshold() const noexcept { return threshold; }
    float getLoadFactor() const noexcept { return loadFactor; }

    // The first entry of a bucket's chain, or null.
    Entry* getBucket(int32 index) const noexcept { return buckets[index]; }

    // The bucket of a hash among n (a power of two) buckets.
    template <typename Hash>
    static int32 bucketIndex(Hash hash, int32 n) noexcept
    {
        int32 m = static_cast<int32>(hash % static_cast<Hash>(n));
        m ^= (m >> 20) ^ (m >> 12);
        return (m ^ (m >> 7) ^ (m >> 4)) & (n - 1);
    }

    // Walks the buckets from index 0 and each chain from its head.
    class Iterator
    {
    public:
        Iterator(const HashMap* map, int32 bucket, Entry* entry) : map(map), bucket(bucket), entry(entry) {}
        Entry& operator*() const noexcept { return *entry; }
        Entry* operator->() const noexcept { return entry; }
        bool operator==(const Iterator& other) const noexcept { return entry == other.entry; }
        Iterator& operator++() noexcept
        {
            entry = entry->next;
            while (entry == nullptr && ++bucket < map->buckets.size())
                entry = map->buckets[bucket];
            return *this;
        }

    private:
        const HashMap* map;
        int32 bucket;
        Entry* entry;
    };

    Iterator begin() const noexcept
    {
        for (int32 b = 0; b < buckets.size(); ++b)
            if (buckets[b] != nullptr)
                return Iterator(this, b, buckets[b]);
        return end();
    }

    Iterator end() const noexcept { return Iterator(this, buckets.size(), nullptr); }

protected:
    virtual void onEntryAccessed(Entry*) {}
    virtual void onEntryAdded(Entry*) {}
    virtual void onEntryUpdated(Entry*) {}
    virtual void onEntryRemoved(Entry*) {}

    // Rebuilds the table with the smallest power of two of buckets not below
    // the request (at most 2^30), copying every entry in bucket and chain
    // order; no hook runs.
    virtual void resize(int32 requested)
    {
        PointersArray<Entry> fresh(0);
        const int32 n = freshBuckets(fresh, requested);
        for (int32 b = 0; b < buckets.size(); ++b)
            for (const Entry* e = buckets[b]; e != nullptr; e = e->next)
                insertAtHead(fresh, n, new Entry { e->key, e->value, nullptr });
        adoptBuckets(fresh, n);
    }

    Entry* findEntry(const K& key) const
    {
        const int32 index = bucketIndex(HashGenerator::generateHash(key), buckets.size());
        for (Entry* e = buckets[index]; e != nullptr; e = e->next)
            if (e->key == key)
                return e;
        return nullptr;
    }

    static int32 freshBuckets(PointersArray<Entry>& fresh, int32 requested)
    {
        constexpr int32 maxBuckets = 1 << 30;
        const int32 limit = requested < maxBuckets ? requested : maxBuckets;
        int32 n = 1;
        while (n < limit)
            n <<= 1;
        fresh.setSize(n);
        return n;
    }

    static void insertAtHead(PointersArray<Entry>& table, int32 n, Entry* entry)
    {
        const int32 index = bucketIndex(HashGenerator::generateHash(entry->key), n);
        entry->next = table[index];
        table[index] = entry;
    }

    // Frees the current entries and takes the fresh table in their place.
    void adoptBuckets(PointersArray<Entry>& fresh, int32 n)
    {
        deleteEntries(buckets);
        buckets.swapWith(fresh);
        threshold = static_cast<int32>(static_cast<float>(n) * loadFactor);
    }

    static void deleteEntries(PointersArray<Entry>& table)
    {
        for (int32 b = 0; b < table.size(); ++b)
        {
            Entry* e = table[b];
            while (e != nullptr)
            {
                Entry* next = e->next;
                delete e;
                e = next;
            }
            table[b] = nullptr;
        }
    }

    void swapTables(HashMap& other) noexcept
    {
        buckets.swapWith(other.buckets);
        std::swap(numEntries, other.numEntries);
        std::swap(threshold, other.threshold);
        std::swap(loadFactor, other.loadFactor);
    }

    PointersArray<Entry> buckets;
    int32 numEntries = 0;
    int32 threshold = 12;
    float loadFactor = 0.75f;
};
} // namespace Corvane
