/*
 * Keeps values in separately allocated nodes, while the list itself stores just the last node and
 * a count. Indexed calls go through nodeAt, which works out its steps from numNodes, so the count
 * must match the chain after each change. Searches and copies walk back to index 0 first and then
 * go forward, which keeps the order. Deleting a node does not delete an object that a pointer
 * value refers to.
 */
#pragma once

#include "core/misc/IntTypes.h"

#include <utility>

namespace Corvane
{
// Doubly linked list reached from its last node; appending and removing the
// last node cost nothing, other indices cost a walk back from the end.
// Indices are not checked.
template <typename T>
class LinkedList
{
public:
    struct Node
    {
        T value;
        Node* next;     // toward higher indices
        Node* previous; // toward index 0
    };

    LinkedList() = default;

    LinkedList(const LinkedList& other)
    {
        for (const Node* n = other.firstNode(); n != nullptr; n = n->next)
            add(n->value);
    }

    LinkedList& operator=(const LinkedList& other)
    {
        if (this != &other)
        {
            // The copy is complete before the swap, and the old nodes are freed with it.
            LinkedList copy(other);
            swapWith(copy);
        }
        return *this;
    }

    virtual ~LinkedList()
    {
        while (last != nullptr)
        {
            Node* previous = last->previous;
            delete last;
            last = previous;
        }
        numNodes = 0;
    }

    void add(const T& value)
    {
        Node* node = new Node { value, nullptr, last };
        if (last != nullptr)
            last->next = node;
        last = node;
        ++numNodes;
    }

    void insert(int32 index, const T& value)
    {
        // An index at or past the end appends, so last needs no update below.
        if (index >= numNodes)
        {
            add(value);
            return;
        }
        Node* at = nodeAt(index);
        Node* node = new Node { value, at, at->previous };
        if (at->previous != nullptr)
            at->previous->next = node;
        at->previous = node;
        ++numNodes;
    }

    T remove(int32 index)
    {
        Node* node = nodeAt(index);
        if (node->previous != nullptr)
            node->previous->next = node->next;
        // A node without a next is the last one, so last steps back, to null if the list becomes
        // empty.
        if (node->next != nullptr)
            node->next->previous = node->previous;
        else
            last = node->previous;
        T value(std::move(node->value));
        delete node;
        --numNodes;
        return value;
    }

    T& get(int32 index) noexcept { return nodeAt(index)->value; }
    const T& get(int32 index) const noexcept { return nodeAt(index)->value; }

    int32 indexOf(const T& value) const
    {
        int32 index = 0;
        for (const Node* n = firstNode(); n != nullptr; n = n->next, ++index)
            if (n->value == value)
                return index;
        return -1;
    }

    void move(int32 from, int32 to)
    {
        if (from == to)
            return;
        // The target index counts after the removal: moving 0 to 2 in a, b, c leaves b, c, then
        // appends a.
        T value = remove(from);
        insert(to, value);
    }

    void clear()
    {
        // Removing from the end means nodeAt takes no steps.
        while (numNodes > 0)
            remove(numNodes - 1);
    }

    int32 size() const noexcept { return numNodes; }

    // Index 0, found by walking back from the last node; iteration then
    // follows the next links.
    Node* firstNode() const noexcept
    {
        Node* n = last;
        while (n != nullptr && n->previous != nullptr)
            n = n->previous;
        return n;
    }

    Node* lastNode() const noexcept { return last; }

    void swapWith(LinkedList& other) noexcept
    {
        std::swap(numNodes, other.numNodes);
        std::swap(last, other.last);
    }

private:
    Node* nodeAt(int32 index) const noexcept
    {
        Node* n = last;
        // With 5 nodes, index 3 takes 5 - 1 - 3 = 1 step back.
        for (int32 steps = numNodes - 1 - index; steps > 0; --steps)
            n = n->previous;
        return n;
    }

    int32 numNodes = 0;
    Node* last = nullptr;
};
} // namespace Corvane
