/*
 * Checks the doubly linked list by comparing its contents with expected vectors after each edit.
 * One helper walks next from the first node and the other walks previous from the last, so a link
 * repaired in only one direction shows up as a mismatch. Each test starts from the list built by
 * abcd().
 */
#include "core/containers/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvane
{
namespace
{
std::vector<char> forward(const LinkedList<char>& list)
{
    std::vector<char> out;
    for (auto* n = list.firstNode(); n != nullptr; n = n->next)
        out.push_back(n->value);
    return out;
}

std::vector<char> backward(const LinkedList<char>& list)
{
    std::vector<char> out;
    // Puts each value in front, so the result reads in list order and can be compared with the
    // same vector as forward.
    for (auto* n = list.lastNode(); n != nullptr; n = n->previous)
        out.insert(out.begin(), n->value);
    return out;
}

LinkedList<char> abcd()
{
    LinkedList<char> list;
    for (char c : { 'a', 'b', 'c', 'd' })
        list.add(c);
    return list;
}

TEST(LinkedList, MovesInsertsAndRemovesKeepBothLinkDirections)
{
    struct Case
    {
        const char* name;
        void (*apply)(LinkedList<char>&);
        std::vector<char> expected;
    };
    // The target index of move counts positions once the value is taken out: moving 0 to 2 leaves
    // b, c, d and then puts a at 2. An insert index equal to the size appends. The lambdas capture
    // nothing, which lets them convert to the plain function pointer in apply.
    const Case cases[] = {
        { "move 0 to 2", [](LinkedList<char>& l) { l.move(0, 2); }, { 'b', 'c', 'a', 'd' } },
        { "move 3 to 0", [](LinkedList<char>& l) { l.move(3, 0); }, { 'd', 'a', 'b', 'c' } },
        { "move in place", [](LinkedList<char>& l) { l.move(1, 1); }, { 'a', 'b', 'c', 'd' } },
        { "insert at count", [](LinkedList<char>& l) { l.insert(4, 'e'); }, { 'a', 'b', 'c', 'd', 'e' } },
        { "insert at 0", [](LinkedList<char>& l) { l.insert(0, 'e'); }, { 'e', 'a', 'b', 'c', 'd' } },
        { "insert inside", [](LinkedList<char>& l) { l.insert(2, 'e'); }, { 'a', 'b', 'e', 'c', 'd' } },
        { "remove first", [](LinkedList<char>& l) { EXPECT_EQ(l.remove(0), 'a'); }, { 'b', 'c', 'd' } },
        { "remove inside", [](LinkedList<char>& l) { EXPECT_EQ(l.remove(2), 'c'); }, { 'a', 'b', 'd' } },
        { "clear", [](LinkedList<char>& l) { l.clear(); }, {} },
    };
    for (const auto& c : cases)
    {
        // Each case edits its own new list, so the rows do not depend on their order.
        LinkedList<char> list = abcd();
        c.apply(list);
        EXPECT_EQ(forward(list), c.expected) << c.name;
        EXPECT_EQ(backward(list), c.expected) << c.name;
        EXPECT_EQ(list.size(), static_cast<int32>(c.expected.size())) << c.name;
        for (int32 i = 0; i < list.size(); ++i)
            EXPECT_EQ(list.get(i), c.expected[static_cast<std::size_t>(i)]) << c.name;
    }
}

TEST(LinkedList, RemovingTheLastNodeMakesItsPreviousTheLast)
{
    LinkedList<char> list = abcd();
    EXPECT_EQ(list.remove(3), 'd');
    ASSERT_NE(list.lastNode(), nullptr);
    EXPECT_EQ(list.lastNode()->value, 'c');
    EXPECT_EQ(list.lastNode()->next, nullptr);
    // Appending shows that c really became the end: z must be reachable from the first node.
    list.add('z');
    EXPECT_EQ(forward(list), (std::vector<char> { 'a', 'b', 'c', 'z' }));
}

TEST(LinkedList, IndexOfAndCopies)
{
    LinkedList<char> list = abcd();
    list.add('b');
    // The list holds b at 1 and 4, and the lower index wins.
    EXPECT_EQ(list.indexOf('b'), 1);
    EXPECT_EQ(list.indexOf('q'), -1);
    LinkedList<char> copy(list);
    list.remove(0);
    EXPECT_EQ(forward(copy), (std::vector<char> { 'a', 'b', 'c', 'd', 'b' }));
    // Assignment replaces the five old values with the four of list.
    copy = list;
    EXPECT_EQ(forward(copy), forward(list));
}
} // namespace
} // namespace Corvane
