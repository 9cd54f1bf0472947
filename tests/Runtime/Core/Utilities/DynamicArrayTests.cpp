/*
 * Checks dynamic_array by comparing its size, capacity, data pointer and contents after each step.
 * Two themes run through the tests: how much capacity a growing call takes, and whether the array
 * owns its block or borrows one from the caller. Borrowed memory may be written in place, but
 * growth must move the elements to an owned block first. The final test asks for impossible sizes
 * and checks that the array stays as it was.
 */
#include "Runtime/Core/Utilities/dynamic_array.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(DynamicArrayTest, PushBackGrowsFromOneByDoubling)
{
    dynamic_array<int> a(kMemDefault);
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);

    // Growth happens only when size has reached capacity, so the ninth push finds 8 of 8 used and
    // doubles to 16, while pushes six to eight leave 8 alone.
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i * 10);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    ASSERT_EQ(a.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i * 10);
    // The block after the last growth is checked against a stricter alignment than int itself
    // needs.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 16, 0u);
}

TEST(DynamicArrayTest, PushBackOfOwnElementSurvivesGrowth)
{
    dynamic_array<int> a(kMemDefault);
    a.push_back(7);
    a.push_back(a[0]); // capacity 1 -> 2 moves the block while value refers into it
    // Size and capacity are both 2 here, so this push moves the block as well, 2 -> 4, again with
    // its argument inside the old block.
    a.push_back(a[1]);
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2], 7);
}

TEST(DynamicArrayTest, ResizeDoublesOnlyWhenAskedAndEnough)
{
    // With doubling the result is the larger of twice the old capacity and the new size: 4 gives 8
    // for five elements but 9 for nine. Without it, growth is exact. A size that fits changes
    // nothing.
    struct Case
    {
        const char* name;
        size_t startCapacity;
        size_t newSize;
        bool doubleCapacity;
        size_t expectedCapacity;
    } cases[] = {
        {"exact growth", 4, 5, false, 5},
        {"doubling covers it", 4, 5, true, 8},
        {"doubling too small", 4, 9, true, 9},
        {"fits already", 8, 3, true, 8},
        {"from empty", 0, 3, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<float> a(kMemDefault);
        a.reserve(c.startCapacity);
        a.resize_uninitialized(c.newSize, c.doubleCapacity);
        EXPECT_EQ(a.size(), c.newSize);
        EXPECT_EQ(a.capacity(), c.expectedCapacity);
    }
}

TEST(DynamicArrayTest, ResizeFilledSetsOnlyNewElements)
{
    dynamic_array<int> a(kMemDefault);
    a.push_back(1);
    a.push_back(2);
    // Going from 2 to 5 elements writes 9 to indices 2, 3 and 4 only.
    a.resize_filled(5, 9);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 9, 9, 9}));
    // When shrinking, the fill value has no use: element 0 keeps its 1.
    a.resize_filled(1, 4);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1}));
}

TEST(DynamicArrayTest, BorrowedMemoryIsCopiedOnGrowthAndNeverFreed)
{
    // A stack buffer: freeing or reallocating it would abort the process.
    int borrowed[3] = {1, 2, 3};
    {
        dynamic_array<int> a(borrowed, 3, kMemDefault);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.capacity(), 3u);
        EXPECT_EQ(a.data(), borrowed);

        a[0] = 10; // writes within the borrowed block stay in place
        EXPECT_EQ(borrowed[0], 10);

        a.reserve(2); // enough already: still borrowed
        EXPECT_FALSE(a.owns_data());

        a.push_back(4);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), borrowed);
        // The borrowed capacity is the base for doubling, so 3 becomes 6 although four elements
        // would fit in less.
        EXPECT_EQ(a.capacity(), 6u);
        EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 2, 3, 4}));

        // The array now has its own copy, so this write no longer reaches the stack buffer.
        a[1] = 20;
        EXPECT_EQ(borrowed[1], 2);
    }
    // The array's destructor has run by now, and the buffer still holds its value.
    EXPECT_EQ(borrowed[2], 3);

    // Destroying or clearing an array that still borrows leaves the memory alone.
    {
        dynamic_array<int> a(borrowed, 3, kMemDefault);
        a.clear_and_free();
        EXPECT_EQ(a.capacity(), 0u);
        EXPECT_EQ(a.data(), nullptr);
        a.assign_external(borrowed, borrowed + 2);
        // With no block of its own to trim, the array must keep pointing at the caller's memory.
        a.shrink_to_fit();
        EXPECT_EQ(a.data(), borrowed);
    }
}

TEST(DynamicArrayTest, CopyMoveAndSwapKeepOwnership)
{
    int borrowed[2] = {5, 6};
    dynamic_array<int> wrapped(borrowed, 2, kMemDefault);

    // A copy gets its own block even from a borrowing source, while the move below hands over the
    // borrowed pointer together with its not-owned state and leaves the source empty.
    dynamic_array<int> copy(wrapped);
    EXPECT_TRUE(copy.owns_data());
    EXPECT_NE(copy.data(), borrowed);
    EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), (std::vector<int>{5, 6}));

    dynamic_array<int> moved(std::move(wrapped));
    EXPECT_FALSE(moved.owns_data());
    EXPECT_EQ(moved.data(), borrowed);
    EXPECT_EQ(wrapped.size(), 0u);

    moved.swap(copy);
    EXPECT_TRUE(moved.owns_data());
    EXPECT_FALSE(copy.owns_data());

    // The target borrows at this point and would have room for both elements, yet assignment has
    // to leave it with a block of its own.
    copy = moved;
    EXPECT_TRUE(copy.owns_data());
    EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), (std::vector<int>{5, 6}));
}

TEST(DynamicArrayTest, InsertEraseAndShrink)
{
    dynamic_array<int> a(kMemDefault);
    const int values[] = {1, 2, 3, 4};
    a.assign(values, values + 4);
    // The inserted value is a reference to an element that the insertion itself shifts, so it must
    // still arrive as 4.
    a.insert(a.begin() + 1, a[3]);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 4, 2, 3, 4}));
    a.erase(a.begin(), a.begin() + 2);
    a.erase(a.end() - 1);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{2, 3}));

    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 2u);
    a.clear();
    // With no elements left, shrinking gives up the block altogether and the pointer becomes null.
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(DynamicArrayTest, FailedGrowthKeepsTheOldBlockAndContents)
{
    int external[2] = {7, 8};
    for (bool borrowed : {false, true})
    {
        SCOPED_TRACE(borrowed);
        dynamic_array<int> array(kMemDynamicArray);
        if (borrowed)
            array.assign_external(external, external + 2);
        else
        {
            array.push_back(7);
            array.push_back(8);
        }
        const int* before = array.data();
        LogCapture log;
        // The capture keeps the expected errors off the test output. It has to be ended in each
        // round, because gtest allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        // Dividing by the element size keeps the byte count from wrapping round to a small one, so
        // the request stays huge and the allocation itself fails.
        EXPECT_FALSE(array.reserve(SIZE_MAX / sizeof(int)));
        array.resize_uninitialized(SIZE_MAX / sizeof(int));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(log.Contains("Could not allocate memory"));
        EXPECT_EQ(before, array.data());
        ASSERT_EQ(2u, array.size());
        EXPECT_EQ(7, array[0]);
        EXPECT_EQ(8, array[1]);
    }
}
