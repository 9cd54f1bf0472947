/*
 * Tests a circular intrusive list, whose links sit inside the Items and meet at a sentinel. Values
 * reads a list through its iterators, while ExpectWellFormed follows the raw links both ways, so a
 * broken back link shows up even when the forward order is right. The tests move nodes between
 * lists by pushing, inserting, appending and swapping. The Items belong to the tests, not to the
 * lists.
 */
#include "Runtime/Core/Utilities/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The node is given the address of its Item and GetData returns it, so an Item must stay where it
// is while linked. The swap test keeps pointers in its vector, whose growth then moves no Item.
struct Item
{
    explicit Item(int v) : value(v), node(this) {}
    int value;
    ListNode<Item> node;
};

std::vector<int> Values(List<Item>& list)
{
    std::vector<int> values;
    for (List<Item>::iterator it = list.begin(); it != list.end(); ++it)
        values.push_back(it->GetData()->value);
    return values;
}

// Both directions agree and the ends point back to the sentinel.
void ExpectWellFormed(List<Item>& list)
{
    // The end iterator stands on the sentinel. In an empty list it links to itself, so both loops
    // run zero times.
    ListNode<Item>* sentinel = list.end().GetNode();
    size_t forward = 0;
    for (ListNode<Item>* node = sentinel->GetNext(); node != sentinel; node = node->GetNext())
    {
        ASSERT_EQ(node->GetNext()->GetPrev(), node);
        ASSERT_EQ(node->GetPrev()->GetNext(), node);
        ++forward;
    }
    size_t backward = 0;
    for (ListNode<Item>* node = sentinel->GetPrev(); node != sentinel; node = node->GetPrev())
        ++backward;
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(list.size(), forward);
    EXPECT_EQ(list.empty(), forward == 0);
}
} // namespace

TEST(LinkedListTest, PushRemoveAndMoveBetweenLists)
{
    Item a(1), b(2), c(3);
    List<Item> first, second;
    first.push_back(a.node);
    first.push_back(b.node);
    first.push_back(c.node);
    EXPECT_EQ(Values(first), (std::vector<int>{1, 2, 3}));

    b.node.RemoveFromList();
    // Removing a node that is in no list does nothing.
    b.node.RemoveFromList();
    EXPECT_FALSE(b.node.IsInList());
    EXPECT_EQ(b.node.GetNext(), nullptr);
    EXPECT_EQ(Values(first), (std::vector<int>{1, 3}));

    // Pushing a node that is still linked elsewhere takes it out of its old list first.
    second.push_back(c.node);
    EXPECT_EQ(Values(first), (std::vector<int>{1}));
    EXPECT_EQ(Values(second), (std::vector<int>{3}));

    first.push_back(a.node); // already last: stays, once
    EXPECT_EQ(Values(first), (std::vector<int>{1}));
    ExpectWellFormed(first);
    ExpectWellFormed(second);
}

TEST(LinkedListTest, InsertAppendAndClear)
{
    Item a(1), b(2), c(3), d(4);
    List<Item> list, other;
    list.push_back(a.node);
    list.push_back(c.node);
    // Insertion goes in front of the iterator, so b lands between a and c.
    list.insert(List<Item>::iterator(&c.node), b.node);
    list.insert(List<Item>::iterator(&b.node), b.node); // same node: nothing
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));

    other.push_back(d.node);
    other.insert(other.begin(), c.node); // moves c out of list
    // At this point list holds 1, 2 and other holds 3, 4. Append moves the nodes over, in order,
    // and leaves other empty.
    list.append(other);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
    ExpectWellFormed(list);
    ExpectWellFormed(other);

    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(a.node.IsInList());
    // Clearing also unlinks d, which came in through append.
    EXPECT_FALSE(d.node.IsInList());
}

TEST(LinkedListTest, SwapKeepsBothListsWellFormed)
{
    // Nodes at either end link to their sentinel, and an empty list has only the sentinel itself,
    // so each mix of empty and filled needs its own relinking.
    struct Case
    {
        const char* name;
        int leftCount;
        int rightCount;
    } cases[] = {
        {"empty with non-empty", 0, 2},
        {"non-empty with empty", 3, 0},
        {"both empty", 0, 0},
        {"both non-empty", 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Item*> items;
        List<Item> left, right;
        std::vector<int> leftValues, rightValues;
        for (int i = 0; i < c.leftCount; ++i)
        {
            items.push_back(new Item(10 + i));
            left.push_back(items.back()->node);
            leftValues.push_back(10 + i);
        }
        for (int i = 0; i < c.rightCount; ++i)
        {
            items.push_back(new Item(20 + i));
            right.push_back(items.back()->node);
            rightValues.push_back(20 + i);
        }
        left.swap(right);
        EXPECT_EQ(Values(left), rightValues);
        EXPECT_EQ(Values(right), leftValues);
        ExpectWellFormed(left);
        ExpectWellFormed(right);
        // Unlinking through the nodes must update the new owners.
        for (Item* item : items)
            item->node.RemoveFromList();
        EXPECT_TRUE(left.empty());
        EXPECT_TRUE(right.empty());
        // The Items are deleted only after they have been unlinked and both lists checked.
        for (Item* item : items)
            delete item;
    }
}

TEST(LinkedListTest, DestroyedNodeLeavesItsList)
{
    List<Item> list;
    Item a(1);
    {
        // At the closing brace b is destroyed while linked, and its node has to take itself out of
        // the list.
        Item b(2);
        list.push_back(a.node);
        list.push_back(b.node);
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
    ExpectWellFormed(list);
}
