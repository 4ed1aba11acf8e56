#pragma once

#include "core/containers/HashMap.h"
#include "core/containers/LinkedList.h"

namespace Corvane
{
// A hash map that also keeps its entries in insertion order, also across
// rebuilds. Storing a key again keeps its place; removing it and storing it
// again moves it to the end.
template <typename K, typename V, typename HashGenerator = DefaultHashGenerator>
class LinkedHashMap : public HashMap<K, V, HashGenerator>
{
    using Base = HashMap<K, V, HashGenerator>;

public:
    using Entry = typename Base::Entry;

    LinkedHashMap() = default;

    LinkedHashMap(const LinkedHashMap& other) : Base(other)
    {
        for (const auto* n = other.order.firstNode(); n != nullptr; n = n->next)
            order.add(this->findEntry(n->value->key));
    }

    LinkedHashMap& operator=(const LinkedHashMap& other)
    {
        if (this != &other)
        {
            LinkedHashMap copy(other);
            this->swapTables(copy);
            order.swapWith(copy.order);
        }
        return *this;
    }

    ~LinkedHashMap() override { order.clear(); }

    // Walks the entries oldest first.
    class Iterator
    {
    public:
        explicit Iterator(typename LinkedList<Entry*>::Node* node) : node(node) {}
        Entry& operator*() const noexcept { return *node->value; }
        Entry* operator->() const noexcept { return node->value; }
        bool operator==(const Iterator& other) const noexcept { return node == other.node; }
        Iterator& operator++() noexcept
        {
            node = node->next;
            return *this;
        }

    private:
        typename LinkedList<Entry*>::Node* node;
    };

    Iterator begin() const noexcept { return Iterator(order.firstNode()); }
    Iterator end() const noexcept { return Iterator(nullptr); }

    // The entry at an insertion-order index.
    Entry* getEntryAt(int32 index) const noexcept { return order.get(index); }

protected:
    void onEntryAdded(Entry* entry) override { order.add(entry); }
    void onEntryUpdated(Entry* entry) override { this->onEntryAccessed(entry); }

    void onEntryRemoved(Entry* entry) override
    {
        const int32 index = order.indexOf(entry);
        if (index >= 0)
            order.remove(index);
    }

    // As the plain rebuild, but entries go in oldest first so the fresh order
    // list repeats the old one.
    void resize(int32 requested) override
    {
        PointersArray<Entry> fresh(0);
        const int32 n = Base::freshBuckets(fresh, requested);
        LinkedList<Entry*> freshOrder;
        for (const auto* node = order.firstNode(); node != nullptr; node = node->next)
        {
            auto* copy = new Entry { node->value->key, node->value->value, nullptr };
            Base::insertAtHead(fresh, n, copy);
            freshOrder.add(copy);
        }
        this->adoptBuckets(fresh, n);
        order.swapWith(freshOrder);
    }

private:
    LinkedList<Entry*> order;
};
} // namespace Corvane
