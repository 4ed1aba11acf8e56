/*
 * Implements a list with access at both ends, removal by value and sorting, on one HeapBlock and a
 * count. add(), push(), insertFirst() and addIfNotAlreadyThere() lead to insert(), which shifts
 * the tail and constructs the element; removals by index or value lead to removeSlots(), which
 * closes the gap. Slots past the count are kept zeroed, because resize() turns them into elements
 * as they are. The sorts meet in sortRange() and exchange elements through swap(). Growth can
 * replace the storage, so pointers, references and iterators must not be kept across calls that
 * add elements.
 */
#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/containers/HeapBlock.h"
#include "core/misc/IntTypes.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Corvane
{
// Growable array of values, held contiguously in zero-filled storage. All zero
// bytes are the empty value of every element type the system stores (null
// pointer, null String, null Variant), so raising the count exposes empty
// elements without running a constructor, and gaps open and close by raw byte
// moves: an element type must allow relocation by byte copy. Indices are not
// checked; callers keep them within the count.
template <typename T>
class Array
{
public:
    explicit Array(int32 initialCapacity = 16) { storage.allocate(initialCapacity); }

    // Takes over the source's capacity, not just its count.
    Array(const Array& other)
    {
        storage.allocate(other.storage.getSize());
        for (int32 i = 0; i < other.numUsed; ++i)
            new (slot(i)) T(other.data()[i]);
        numUsed = other.numUsed;
    }

    Array& operator=(const Array& other)
    {
        // Without this test destroyAll() would wipe the source before it is copied.
        if (this == &other)
            return *this;
        // Old elements are destroyed and zeroed first, so the constructions below never cover a
        // live one and slots past a shorter source stay empty.
        destroyAll();
        numUsed = 0;
        ensureCapacity(other.numUsed);
        for (int32 i = 0; i < other.numUsed; ++i)
            new (slot(i)) T(other.data()[i]);
        numUsed = other.numUsed;
        return *this;
    }

    virtual ~Array()
    {
        destroyAll();
        numUsed = 0;
    }

    T& get(int32 index) noexcept { return data()[index]; }
    const T& get(int32 index) const noexcept { return data()[index]; }
    T& operator[](int32 index) noexcept { return data()[index]; }
    const T& operator[](int32 index) const noexcept { return data()[index]; }

    int32 size() const noexcept { return numUsed; }
    int64 getCapacity() const noexcept { return storage.getSize(); }

    // Exchanges contents without copying an element.
    void swapWith(Array& other) noexcept
    {
        storage.swapWith(other.storage);
        std::swap(numUsed, other.numUsed);
    }

    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + numUsed; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + numUsed; }

    // Index of the first element equal to value, or -1.
    int32 indexOf(const T& value) const
    {
        for (int32 i = 0; i < numUsed; ++i)
            if (elementsEqual(data()[i], value))
                return i;
        return -1;
    }

    bool contains(const T& value) const { return indexOf(value) >= 0; }

    void sort(const AbstractComparator<T>& comparator, bool ascending = true)
    {
        if (numUsed > 1)
            quickSort(comparator, 0, numUsed - 1, ascending);
    }

    // Sorts lo..hi (both included). Not stable; the scans rely on the
    // comparator ranking an element equal to a copy of itself.
    void quickSort(const AbstractComparator<T>& comparator, int32 lo, int32 hi, bool ascending)
    {
        sortRange(lo, hi, ascending, [&comparator](const T& a, const T& b) { return comparator.compare(a, b); });
    }

    // Natural order of arithmetic elements.
    void sort(bool ascending = true) requires std::is_arithmetic_v<T>
    {
        if (numUsed > 1)
            quickSort(0, numUsed - 1, ascending);
    }

    // Comparing instead of subtracting avoids overflow between integers that lie far apart.
    void quickSort(int32 lo, int32 hi, bool ascending) requires std::is_arithmetic_v<T>
    {
        sortRange(lo, hi, ascending, [](const T& a, const T& b) { return a < b ? -1 : (a > b ? 1 : 0); });
    }

    // With an element type that lacks ==, two arrays are equal only when both are empty.
    virtual bool equals(const Array& other) const
    {
        if (numUsed != other.numUsed)
            return false;
        for (int32 i = 0; i < numUsed; ++i)
            if (! elementsEqual(data()[i], other.data()[i]))
                return false;
        return true;
    }

    // Assigns over a live element, so index must be below the count.
    virtual bool set(int32 index, const T& value)
    {
        data()[index] = value;
        return true;
    }

    virtual void removeAll(const Array& other)
    {
        for (int32 i = 0; i < other.numUsed; ++i)
        {
            const T value(other.data()[i]);
            removeAllOccurrences(value);
        }
    }

    // After a removal i stays put, because the next element has moved into its place. Keeping [1,
    // 3] from [1, 2, 2, 3], both 2s go at i = 1, and i = 1 then looks at the 3.
    virtual void retainAll(const Array& other)
    {
        int32 i = 0;
        while (i < numUsed)
        {
            if (other.indexOf(data()[i]) < 0)
            {
                const T value(data()[i]);
                removeAllOccurrences(value);
            }
            else
            {
                ++i;
            }
        }
    }

    // Unlike resize(0), this also gives up the storage. The count is reset after destroyAll(),
    // which loops up to it.
    virtual void clear()
    {
        destroyAll();
        numUsed = 0;
        storage.release();
    }

    // Count and capacity stay as they are; each element becomes the empty value.
    virtual void destroyElements() { destroyAll(); }

    // With a.insert(0, a[2]) the shift or a reallocation would change what value refers to, so an
    // element of this array is copied first.
    virtual bool insert(int32 index, const T& value)
    {
        if (isInStorage(&value))
        {
            const T copy(value);
            return insertValue(index, copy);
        }
        return insertValue(index, value);
    }

    virtual bool insertFirst(const T& value) { return insert(0, value); }
    virtual bool add(const T& value) { return insert(numUsed, value); }

    // Opens one gap for the whole block: putting 3 elements at index 2 of 5 moves slots 2..4 to
    // 5..7 and constructs 2..4. An override of insert() does not see these elements. An empty
    // other gives true here but false in addAll().
    virtual bool insertAll(int32 index, const Array& other)
    {
        if (&other == this)
        {
            const Array copy(other);
            return insertAll(index, copy);
        }
        const int32 n = other.numUsed;
        if (n == 0)
            return true;
        ensureCapacity(numUsed + n);
        moveBytes(index + n, index, numUsed - index);
        for (int32 i = 0; i < n; ++i)
            new (slot(index + i)) T(other.data()[i]);
        numUsed += n;
        return true;
    }

    // Copies the element out before its slot is destroyed. The index must name a live element, so
    // removeFirst() and removeLast() need a non-empty array.
    virtual T remove(int32 index)
    {
        T removed(data()[index]);
        removeSlots(index, index + 1);
        return removed;
    }

    // From 2 to 4 removes three elements when inclusive, otherwise two. An empty range changes
    // nothing.
    virtual void removeRange(int32 from, int32 to, bool inclusive) { removeSlots(from, inclusive ? to + 1 : to); }

    // Dropped slots are destroyed and zeroed, so growing again shows empty elements, not old ones.
    // Capacity never shrinks here, and newCount must not be negative.
    virtual void resize(int32 newCount)
    {
        for (int32 i = newCount; i < numUsed; ++i)
            destroyAt(i);
        ensureCapacity(newCount);
        numUsed = newCount;
    }

    virtual bool removeFirstOccurrence(const T& value)
    {
        if (isInStorage(&value))
        {
            const T copy(value);
            return removeFirstOccurrence(copy);
        }
        const int32 index = indexOf(value);
        if (index < 0)
            return false;
        remove(index);
        return true;
    }

    virtual bool removeLastOccurrence(const T& value)
    {
        if (isInStorage(&value))
        {
            const T copy(value);
            return removeLastOccurrence(copy);
        }
        for (int32 i = numUsed - 1; i >= 0; --i)
        {
            if (elementsEqual(data()[i], value))
            {
                remove(i);
                return true;
            }
        }
        return false;
    }

    // Each round searches again from the start and closes one gap. Because value is compared again
    // after elements have shifted, one that lies in the storage is copied first.
    virtual bool removeAllOccurrences(const T& value)
    {
        if (isInStorage(&value))
        {
            const T copy(value);
            return removeAllOccurrences(copy);
        }
        bool removedAny = false;
        for (int32 index = indexOf(value); index >= 0; index = indexOf(value))
        {
            remove(index);
            removedAny = true;
        }
        return removedAny;
    }

    virtual T removeFirst() { return remove(0); }
    virtual T removeLast() { return remove(numUsed - 1); }

    virtual bool push(const T& value) { return add(value); }

    virtual bool addIfNotAlreadyThere(const T& value)
    {
        if (indexOf(value) >= 0)
            return false;
        return push(value);
    }

    // Adding an array to itself needs no copy: n is fixed beforehand, data() is read again after
    // growth and the first n elements keep their indices, so [1, 2] becomes [1, 2, 1, 2].
    virtual bool addAll(const Array& other)
    {
        const int32 n = other.numUsed;
        if (n == 0)
            return false;
        ensureCapacity(numUsed + n);
        for (int32 i = 0; i < n; ++i)
            new (slot(numUsed + i)) T(other.data()[i]);
        numUsed += n;
        return true;
    }

    // to is the final index, and the elements between shift one place: moving 1 to 3 in [a, b, c,
    // d] gives [a, c, d, b].
    virtual void move(int32 from, int32 to)
    {
        if (from == to)
            return;
        if constexpr (std::is_pointer_v<T>)
        {
            T moving = data()[from];
            if (from < to)
                moveBytes(from, from + 1, to - from);
            else
                moveBytes(to + 1, to, from - to);
            data()[to] = moving;
        }
        else
        {
            const T moving(data()[from]);
            const int32 step = from < to ? 1 : -1;
            for (int32 i = from; i != to; i += step)
                data()[i] = data()[i + step];
            data()[to] = moving;
        }
    }

    virtual void swap(int32 i, int32 j)
    {
        // memcpy does not allow overlapping ranges, so a slot is never copied onto itself.
        if (i == j)
            return;
        // Elements relocate by bytes, so an exchange needs no copy.
        alignas(T) unsigned char temp[sizeof(T)];
        std::memcpy(temp, static_cast<const void*>(slot(i)), sizeof(T));
        std::memcpy(static_cast<void*>(slot(i)), static_cast<const void*>(slot(j)), sizeof(T));
        std::memcpy(static_cast<void*>(slot(j)), temp, sizeof(T));
    }

    virtual int32 count(const T& value) const
    {
        int32 n = 0;
        for (int32 i = 0; i < numUsed; ++i)
            if (elementsEqual(data()[i], value))
                ++n;
        return n;
    }

protected:
    T* data() const noexcept { return storage.getData(); }
    T* slot(int32 index) const noexcept { return storage.getData() + index; }

    // Element types without == are never equal to anything.
    static bool elementsEqual(const T& a, const T& b)
    {
        if constexpr (requires { { a == b } -> std::convertible_to<bool>; })
            return a == b;
        else
            return false;
    }

    // Capacity becomes needed * 3 / 2 + 1 whenever it is below needed.
    void ensureCapacity(int32 needed)
    {
        // Needing 17 slots with 16 present gives 17 * 3 / 2 + 1 = 26; the spare room saves a
        // reallocation on each add.
        if (storage.getSize() < needed)
            storage.reallocate(needed * 3 / 2 + 1, true);
    }

    // Zeroing makes the slot an empty value, so a later destructor run, as after
    // destroyElements(), has nothing to release.
    void destroyAt(int32 index)
    {
        data()[index].~T();
        zeroSlots(index, 1);
    }

    void destroyAll()
    {
        for (int32 i = 0; i < numUsed; ++i)
            destroyAt(i);
    }

    void zeroSlots(int32 index, int32 n) noexcept
    {
        if (n > 0)
            std::memset(static_cast<void*>(slot(index)), 0, static_cast<std::size_t>(n) * sizeof(T));
    }

    // The ranges can overlap, hence memmove. Source slots left uncovered keep stale bytes, which
    // the caller must fill or zero without destroying them.
    void moveBytes(int32 destination, int32 source, int32 n) noexcept
    {
        if (n > 0)
            std::memmove(static_cast<void*>(slot(destination)), static_cast<const void*>(slot(source)),
                         static_cast<std::size_t>(n) * sizeof(T));
    }

    bool isInStorage(const T* p) const noexcept
    {
        return data() != nullptr && p >= data() && p < data() + storage.getSize();
    }

    // Destroys the elements from..end-1 and closes the gap.
    void removeSlots(int32 from, int32 end)
    {
        const int32 n = end - from;
        if (n <= 0)
            return;
        for (int32 i = from; i < end; ++i)
            data()[i].~T();
        // Removing 1..2 from 6 elements moves 3..5 down to 1..3 and zeroes slots 4 and 5. Those
        // are not destroyed, because their contents now live lower down and would be released
        // twice.
        moveBytes(from, end, numUsed - end);
        zeroSlots(numUsed - n, n);
        numUsed -= n;
    }

    // value must lie outside the storage, which insert() ensures. The gap holds stale bytes, so
    // the element is constructed there, not assigned.
    bool insertValue(int32 index, const T& value)
    {
        ensureCapacity(numUsed + 1);
        moveBytes(index + 1, index, numUsed - index);
        new (slot(index)) T(value);
        ++numUsed;
        return true;
    }

    HeapBlock<T, StandardAllocator> storage;
    int32 numUsed = 0;

private:
    // Introsort: quicksort that recurses into the smaller part and loops on the
    // larger, so the stack stays logarithmic, and that hands a range to heapsort
    // once its partitions have gone badly often enough to risk quadratic time.
    template <typename Compare>
    void sortRange(int32 lo, int32 hi, bool ascending, const Compare& compare)
    {
        if (lo >= hi)
            return;
        // The test is strict in both directions: equal elements are not before each other, which
        // lets the partition scans stop at the pivot.
        const auto before = [&compare, ascending](const T& a, const T& b)
        {
            const int c = compare(a, b);
            return ascending ? c < 0 : c > 0;
        };
        // Allows two partitions per halving: 1000 halves nine times before reaching 1, so the
        // budget is 18. The 64-bit count keeps hi - lo + 1 from overflowing.
        int depthBudget = 0;
        for (int64 n = int64(hi) - lo + 1; n > 1; n >>= 1)
            depthBudget += 2;
        introSort(lo, hi, depthBudget, before);
    }

    static constexpr int32 insertionSortLimit = 16;

    template <typename Before>
    void introSort(int32 lo, int32 hi, int depthBudget, const Before& before)
    {
        // Ranges of 16 elements or fewer go to the insertion sort below.
        while (hi - lo >= insertionSortLimit)
        {
            if (depthBudget-- <= 0)
            {
                heapSort(lo, hi, before);
                return;
            }
            // A copy, because the swaps may move the pivot's own slot. The middle element splits
            // sorted input evenly.
            const T pivot(data()[lo + (hi - lo) / 2]);
            int32 i = lo;
            int32 j = hi;
            while (i <= j)
            {
                // Both scans also stop on elements equal to the pivot, so equal runs split in
                // half: 20 equal elements end with i = 10 and j = 9.
                while (before(data()[i], pivot))
                    ++i;
                while (before(pivot, data()[j]))
                    --j;
                if (i <= j)
                {
                    swap(i, j);
                    ++i;
                    --j;
                }
            }
            // Nothing in lo..j sorts after the pivot and nothing in i..hi before it; an element
            // left between them is already in place.
            if (j - lo < hi - i)
            {
                introSort(lo, j, depthBudget, before);
                lo = i;
            }
            else
            {
                introSort(i, hi, depthBudget, before);
                hi = j;
            }
        }
        for (int32 k = lo + 1; k <= hi; ++k)
            for (int32 m = k; m > lo && before(data()[m], data()[m - 1]); --m)
                swap(m, m - 1);
    }

    template <typename Before>
    void heapSort(int32 lo, int32 hi, const Before& before)
    {
        // Heap positions count from lo. The first loop starts at the last parent, index 4 for n =
        // 10, and brings the element that sorts last to the root; the second swaps the root to the
        // end and repairs the smaller heap.
        const int32 n = hi - lo + 1;
        for (int32 root = n / 2 - 1; root >= 0; --root)
            siftDown(lo, root, n, before);
        for (int32 end = n - 1; end > 0; --end)
        {
            swap(lo, lo + end);
            siftDown(lo, 0, end, before);
        }
    }

    template <typename Before>
    void siftDown(int32 lo, int32 root, int32 n, const Before& before)
    {
        for (;;)
        {
            int32 child = 2 * root + 1;
            if (child >= n)
                return;
            // Takes the child that sorts later, so that once swapped up it may stand above its
            // sibling.
            if (child + 1 < n && before(data()[lo + child], data()[lo + child + 1]))
                ++child;
            if (! before(data()[lo + root], data()[lo + child]))
                return;
            swap(lo + root, lo + child);
            root = child;
        }
    }
};
} // namespace Corvane
