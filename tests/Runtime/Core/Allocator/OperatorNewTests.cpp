/*
 * Checks the global operator new and delete, which draw on the allocator behind kMemNewDelete.
 * Delete gets a bare pointer without a label, so it depends on Contains being exact: the tests mix
 * blocks from malloc, the heap and the temp arena to show that only its own are claimed. A failed
 * request goes through the same report as a labelled allocation before it throws or returns null.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
BaseAllocator* NewDeleteAllocator()
{
    return GetMemoryManager().GetAllocator(kMemNewDelete);
}

// Beyond the x86_64 user address space, so the system cannot serve it.
const size_t kImpossibleSize = size_t(1) << 47;
} // namespace

TEST(OperatorNew, ZeroBytesGiveDistinctAlignedBlocksFromNewDelete)
{
    void* a = ::operator new(0);
    void* b = ::operator new[](0);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // Both blocks are alive at this point; C++ requires separate addresses even for requests of
    // zero bytes.
    EXPECT_NE(a, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 16);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 16);
    EXPECT_STREQ("IOS new_delete", NewDeleteAllocator()->GetName());
    EXPECT_TRUE(NewDeleteAllocator()->Contains(a));
    EXPECT_EQ(4u, NewDeleteAllocator()->GetBlockSize(a)) << "zero is taken as 4";
    ::operator delete(a);
    ::operator delete[](b);
}

TEST(OperatorNew, OwnershipIsExactForForeignMemory)
{
    // owned.get() is the string object that the new expression allocated, not its 100 characters,
    // which are stored elsewhere.
    std::unique_ptr<std::string> owned(new std::string(100, 'x'));
    void* fromMalloc = malloc(64);
    void* fromHeap = MallocLabeled(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    void* fromTemp = MallocLabeled(64, 16, kMemDefaultTemp, kAllocateOptionNone, __FILE__, __LINE__);

    EXPECT_TRUE(NewDeleteAllocator()->Contains(owned.get()));
    EXPECT_FALSE(NewDeleteAllocator()->Contains(fromMalloc));
    EXPECT_FALSE(NewDeleteAllocator()->Contains(fromHeap));
    EXPECT_FALSE(NewDeleteAllocator()->Contains(fromTemp));
    // Points 4 bytes into a system block, so it is not the start of any allocation.
    EXPECT_FALSE(NewDeleteAllocator()->Contains(static_cast<char*>(fromMalloc) + 4));
    EXPECT_FALSE(NewDeleteAllocator()->Contains(nullptr));

    FreeLabeled(fromTemp, kMemDefaultTemp);
    FreeLabeled(fromHeap, kMemDefault);
    free(fromMalloc);
}

TEST(OperatorNew, ReallocatedNewDeleteBlocksStayOwned)
{
    char* ptr = static_cast<char*>(MallocLabeled(16, 16, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__));
    ASSERT_NE(nullptr, ptr);
    memset(ptr, 'q', 16);
    // Growing from 16 to 300000 bytes is likely to move the block, and the ownership record has to
    // follow it to the new address. Byte 15 is the last of the old content.
    char* moved = static_cast<char*>(ReallocLabeled(ptr, 300000, 16, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ('q', moved[15]);
    EXPECT_TRUE(NewDeleteAllocator()->Contains(moved));
    EXPECT_EQ(300000u, NewDeleteAllocator()->GetBlockSize(moved));
    ::operator delete(moved);
}

TEST(OperatorNew, DeleteOfForeignMemoryReachesItsOwner)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
    unsigned before = heap->GetNumberOfAllocations();
    // Allocated under a label but released with operator delete, so the owner can be found only
    // from the pointer. The heap's block count returning to its old value proves that it was.
    void* fromHeap = MallocLabeled(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ::operator delete(fromHeap);
    EXPECT_EQ(before, heap->GetNumberOfAllocations());
}

TEST(OperatorNew, FailureReportsThenThrowsOrReturnsNull)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_THROW((void)::operator new(kImpossibleSize), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](kImpossibleSize), std::bad_alloc);
    // The nothrow form also writes its report, hence three log entries for three calls.
    EXPECT_EQ(nullptr, ::operator new(kImpossibleSize, std::nothrow));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(3u, log.Count());
    EXPECT_NE(std::string::npos, log.Entries()[0].message.find("MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New\n"));
    EXPECT_NE(std::string::npos, log.Entries()[1].message.find("Line:0 in Overloaded New[]\n"));
}

TEST(OperatorNew, ManyThreadsNewAndDeleteTogether)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            std::vector<std::unique_ptr<std::string>> strings;
            for (int i = 0; i < 5000; ++i)
            {
                // Lengths run from 16 to 79 characters, so the threads mix block sizes.
                strings.emplace_back(new std::string(16 + (i % 64), (char)('a' + t)));
                // Each thread keeps at most 32 strings and frees the oldest first, so frees
                // interleave with allocations from all eight.
                if (strings.size() > 32)
                    strings.erase(strings.begin());
            }
        });
    // Nothing is compared after the joins: the test fails by crashing or hanging.
    for (std::thread& thread : threads)
        thread.join();
}
